// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/cataloguelocator.h"
#include "support/eventloopwait.h"
#include "support/windowsession.h"
#include "support/windowsessiontest.h"

#include "support/testfiles.h"
#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <algorithm>

namespace
{

// Drives the application's main window end to end against a simulated device and checks the
// widgets, the stored measurements and the commands the simulator received. A test builds its own
// WindowSession, starts it with options for the simulator, and waits in the event loop for a
// condition before comparing. Modal boxes come to answerModal, which sorts them by icon, by
// opening words and by flags the test has set, and dismisses those it records. These flags and
// lists belong to the one test object, so init clears them before a test or data row runs.
constexpr int answerTimeoutMs = 20000;
// answerModal knows the box about a lost line by these opening words; a box worded otherwise is
// not recorded as one.
const QString lostPrefix = QStringLiteral("The connection on ");

// Searches by the alias in column 1 and gives the value cell in column 2. The first matching row
// wins. The result is null when no row has the alias, and also when the row has no item in column
// 2 yet. The table keeps ownership of the item.
QTableWidgetItem *configurationCell(const QTableWidget *editor, const QString &alias)
{
    for (int row = 0; row < editor->rowCount(); ++row) {
        const QTableWidgetItem *aliasItem = editor->item(row, 1);
        if (aliasItem && aliasItem->text() == alias)
            return editor->item(row, 2);
    }
    return nullptr;
}

// An absent row and an empty cell both give an empty string, so a test can wait on this before the
// table has been filled.
QString configurationValue(const QTableWidget *editor, const QString &alias)
{
    const QTableWidgetItem *cell = configurationCell(editor, alias);
    return cell ? cell->text() : QString();
}

// Runs SQL on the session's database through a connection of its own, as another program would.
bool runOnDatabase(const QString &path, const QString &sql)
{
    // Declared outside the block because the result has to outlive the connection objects in it.
    bool ok = false;
    {
        // The block ends the life of the handle and of the temporary query before removeDatabase
        // is called; Qt warns of a connection still in use if one is left.
        QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", "other program");
        database.setDatabaseName(path);
        // A file that does not open and a statement that fails both give false; the statement is
        // not tried unless the open succeeded.
        ok = database.open() && QSqlQuery(database).exec(sql);
    }
    QSqlDatabase::removeDatabase("other program");
    return ok;
}

// The catalogue of the work folder replaced for one test.
class ReplacedCatalogue
{
public:
    // The old content is read in the initialiser, before the body overwrites or removes the file.
    // A null array removes the file, while an empty but non-null one would write an empty file.
    explicit ReplacedCatalogue(const QByteArray &content)
        : original(TestFiles::readAll("settings.xml"))
    {
        if (content.isNull())
            QFile::remove("settings.xml");
        else
            TestFiles::writeFile("settings.xml", content);
    }
    // Runs also when a failed QVERIFY or QCOMPARE returns early from the test, so the next data
    // row starts with the former catalogue.
    ~ReplacedCatalogue() { TestFiles::writeFile("settings.xml", original); }
    // A copy would write the file back a second time, at the end of its own life.
    ReplacedCatalogue(const ReplacedCatalogue &) = delete;
    ReplacedCatalogue &operator=(const ReplacedCatalogue &) = delete;

    const QByteArray original;
};

} // namespace

// QtTest runs the private slots as tests, calling init before each one and once more for each row
// that a slot ending in _data supplies. All of them share this one object.
class tst_MainWindowSession : public WindowSessionTest
{
    Q_OBJECT

protected:
    // True means the box was recorded and accepted here; false leaves it to the caller.
    bool answerModal(QWidget *modal) override;

private slots:
    void init();
    void showsAndStoresTheDevice();
    void disconnectClosesPortAMomentLater();
    void lostLineShowsDisconnected();
    void reconnectsWhenPortReturns();
    void sendsOnlyTheOperatorsEdits();
    void toldWhilePollsCannotBeStored();
    void holdsPollsWhileAnotherProgramLocks();
    void showsDeviceTextAsPlainText();
    void boundsInventedMeasurementNames();
    void typedPathConnectsFromMenu();
    void typedPathIsFirstAfterRestart_data();
    void typedPathIsFirstAfterRestart();
    void silentDeviceEndsConnecting();
    void portThatDoesNotOpenIsNamed_data();
    void portThatDoesNotOpenIsNamed();
    void catalogueFailureIsNamed_data();
    void catalogueFailureIsNamed();
    void ppbPollutantInBothUnits();
    void floatEditorSendsWhatWasTyped_data();
    void floatEditorSendsWhatWasTyped();

private:
    // The session whose lost line may be told of in a box, which it must not be.
    const WindowSession *losingLine = nullptr;
    // Filled while losingLine is set; the tests that lose a line expect it to stay empty.
    QStringList lostLineMessages;
    // Set by tests that expect no warning: a box that opens all the same is closed and kept in
    // warnings, so the test fails on a comparison and does not hang on the box.
    bool collectWarnings = false;
    QStringList warnings;
    // Text and text format of the boxes about an unsupported device; the format tells whether
    // markup in the text would be rendered.
    QVector<QPair<QString, Qt::TextFormat>> criticals;
};

// losingLine may still point to a session that ended with the previous test, so it has to be null
// before any box is judged. The base class's init is called by name because this one takes its
// place.
void tst_MainWindowSession::init()
{
    losingLine = nullptr;
    lostLineMessages.clear();
    collectWarnings = false;
    warnings.clear();
    criticals.clear();
    WindowSessionTest::init();
}

// The branches are tried in order and the first match takes the box. A modal that is no
// QMessageBox makes the cast null, fails every branch and is left to the caller.
bool tst_MainWindowSession::answerModal(QWidget *modal)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (collectWarnings && box && box->icon() == QMessageBox::Warning) {
        warnings << box->text();
        box->accept();
        return true;
    }
    // Holds back while collectMessages is set, so that a test which gathers messages, such as
    // catalogueFailureIsNamed, finds the "Device ..." text in messages and not in criticals.
    if (!collectMessages && box && box->icon() == QMessageBox::Critical
        && box->text().startsWith("Device ")) {
        criticals.append({ box->text(), box->textFormat() });
        box->accept();
        return true;
    }
    // Without losingLine a box about a lost line is not taken here, so only a test that provokes
    // the loss gathers these texts.
    if (!losingLine || !box || box->icon() != QMessageBox::Critical || !box->text().startsWith(lostPrefix))
        return false;
    lostLineMessages << box->text();
    box->accept();
    return true;
}

// Follows one connection through to storage: identity fields, configuration, clock and first poll
// are compared on screen, then the same device and poll are read back from the database.
void tst_MainWindowSession::showsAndStoresTheDevice()
{
    WindowSession s;
    QVERIFY(s.start());
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));

    QCOMPARE(s.field("modelNumber"), QString("ZT-500"));
    QCOMPARE(s.field("swVersion"), QString("2.4.1"));
    QCOMPARE(s.field("hwVersion"), QString("1.2"));
    // The serial number varies, so its form is checked: Z5 and six digits, as in Z5012345, with
    // nothing before or after.
    QVERIFY2(QRegExp("Z5\\d{6}").exactMatch(s.field("serialNumber")), qPrintable(s.field("serialNumber")));
    QCOMPARE(s.field("deviceHealth"), QString("98%"));

    const auto *editor = s.window.findChild<QTableWidget *>("configuration");
    // The letters outside ASCII show that the device's bytes are decoded with the right encoding
    // on their way to the table.
    QCOMPARE(configurationValue(editor, "site"), QString("J\u00e4rvenp\u00e4\u00e4"));
    QCOMPARE(configurationValue(editor, "meas_interval"), QString("60"));

    const QDateTime clock = s.window.findChild<QDateTimeEdit *>("deviceClockDateTimeEdit")->dateTime();
    const QDateTime now = QDateTime::currentDateTime();
    QCOMPARE(clock.date().year(), now.date().year());
    // Ten minutes to either side are allowed, since secsTo is negative when the device clock is
    // ahead.
    QVERIFY2(qAbs(clock.secsTo(now)) < 600, qPrintable(clock.toString(Qt::ISODate)));

    // The first poll is queued when the synchronisation ends.
    const auto *table = s.window.findChild<QTableWidget *>("measurements");
    // The rows are there as soon as the device is connected; their values come with the first
    // poll, hence the wait that follows.
    QVERIFY(table->rowCount() > 0);
    // The item is tested for null first, as a row can exist before its value cell does.
    QVERIFY(EventLoopWait::until([&] { return table->item(0, 1) && !table->item(0, 1)->text().isEmpty(); },
                                 answerTimeoutMs));
    for (int row = 0; row < table->rowCount(); ++row)
        QVERIFY2(!table->item(row, 1)->text().isEmpty(), qPrintable(table->item(row, 0)->text()));

    const QVector<StoredDevice> devices = s.storage.loadDevices();
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.at(0).serial, s.field("serialNumber"));
    QCOMPARE(devices.at(0).model, QString("ZT-500"));
    // A day to each side of now, in UTC, so the poll just stored lies well inside the range.
    const QVector<MeasurementRecord> records
        = s.storage.loadMeasurements(QDateTime::currentDateTimeUtc().addDays(-1),
                                     QDateTime::currentDateTimeUtc().addDays(1), devices.at(0).id);
    // One poll makes one record, holding as many readings as the table has rows.
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).readings.size(), table->rowCount());
    QCOMPARE(records.at(0).state, MeasurementState(MeasurementState::Ready));
}

// Disconnecting takes effect in two steps: the window and the polling stop at once, and the port
// closes a moment later from the event loop. The checks up to the wait must therefore run without
// letting events through.
void tst_MainWindowSession::disconnectClosesPortAMomentLater()
{
    WindowSession s;
    QVERIFY(s.start());
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    // A shared pointer of the test's own, so the port can still be asked after the disconnect and
    // compared with the one used later.
    const QSharedPointer<SerialPortInterface> port = s.queue->serialPort();
    QVERIFY(port && port->isOpen());

    s.button("disconnectButton")->click();
    QVERIFY(!s.connected());
    QVERIFY(s.button("connectButton")->isVisible());
    // Not before the delayed close, which would close a new connection.
    QVERIFY(!s.button("connectButton")->isEnabled());
    QVERIFY(!s.controller.findChild<QTimer *>("measurementTimer")->isActive());
    // Still open straight after the click, which shows that the close really is delayed.
    QVERIFY(port->isOpen());
    QVERIFY(EventLoopWait::until([&] { return !port->isOpen(); }));
    // Connect has to be available by the time the port is seen closed, with no further wait.
    QVERIFY(s.button("connectButton")->isEnabled());

    // Connecting again reuses the transport and synchronises once more.
    s.button("connectButton")->click();
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    QCOMPARE(s.queue->serialPort(), port);
    QVERIFY(port->isOpen());
}

// Stops the simulator under a live connection and checks that the loss is told in the status bar
// alone, then connects again by hand over the same transport.
void tst_MainWindowSession::lostLineShowsDisconnected()
{
    WindowSession s;
    // A fixed name for the line, as an adapter plugged in again keeps it.
    const QString line = s.dir.filePath("ttyZeltra");
    // The link option makes the simulator offer its terminal under this name; the second argument
    // is the path the window connects to.
    QVERIFY(s.start({ "--link", line }, line));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    const QSharedPointer<SerialPortInterface> port = s.queue->serialPort();
    const auto *measurement = s.controller.findChild<QTimer *>("measurementTimer");
    QVERIFY(measurement->isActive());

    losingLine = &s;
    // In place before the simulator stops, so the first error signal cannot be missed.
    QSignalSpy portErrors(port.data(), &SerialPortInterface::error);
    QVERIFY(s.simulator.stop());
    const auto *link = s.window.findChild<QLabel *>("linkStatus");
    QVERIFY(EventLoopWait::until([&] { return link->text().startsWith(line + ": connection lost"); },
                                 answerTimeoutMs));
    // One loss must give one signal; its argument is the reason used in the comparison below.
    QCOMPARE(portErrors.count(), 1);
    // The system's reason, when it gives one, in the status bar's line and in no box.
    const QString reason = portErrors.at(0).at(0).toString();
    // With the reason "gone" the line ends in "connection lost (gone); connecting again once it is
    // back"; with an empty reason the brackets are left out altogether.
    QCOMPARE(link->text(),
             line + ": connection lost" + (reason.isEmpty() ? "" : " (" + reason + ")")
                 + "; connecting again once it is back");
    QVERIFY(lostLineMessages.isEmpty());
    QVERIFY(!s.connected());
    QVERIFY(!port->isOpen());
    QVERIFY(!measurement->isActive());
    // No timer may go on using a port that is closed.
    QVERIFY(!s.controller.findChild<QTimer *>("availabilityTimer")->isActive());
    QVERIFY(s.button("connectButton")->isVisible());
    // The button comes back after a delay, as it does after a disconnect, so this is waited for
    // and not checked at once.
    QVERIFY(EventLoopWait::until([&] { return s.button("connectButton")->isEnabled(); }));

    // The line back under its name: Connect opens the same transport again and synchronises.
    QVERIFY(s.simulator.start({ "--link", line }));
    s.button("connectButton")->click();
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    QCOMPARE(s.queue->serialPort(), port);
    QVERIFY(port->isOpen());
    QVERIFY(measurement->isActive());
    QCOMPARE(link->text(), line + ": connected");
    QVERIFY(lostLineMessages.isEmpty());
}

// The same loss as in lostLineShowsDisconnected, but nobody clicks Connect: the reconnect timer
// has to find the line again and synchronise.
void tst_MainWindowSession::reconnectsWhenPortReturns()
{
    WindowSession s;
    // An adapter keeps its name when it is plugged in again.
    const QString line = s.dir.filePath("ttyZeltra");
    QVERIFY(s.start({ "--link", line }, line));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    const auto *editor = s.window.findChild<QTableWidget *>("configuration");
    // Waits until a value has been read in the first connection, so the later reading is truly a
    // second one.
    QVERIFY(
        EventLoopWait::until([&] { return !configurationValue(editor, "site").isEmpty(); }, answerTimeoutMs));

    losingLine = &s;
    QVERIFY(s.simulator.stop());
    const auto *link = s.window.findChild<QLabel *>("linkStatus");
    QVERIFY(EventLoopWait::until([&] { return link->text().startsWith(line + ": connection lost"); },
                                 answerTimeoutMs));
    QVERIFY(!s.connected());
    // Greyed while there is no device, not cleared.
    QVERIFY(!s.window.findChild<QWidget *>("serialNumber")->isEnabled());
    QVERIFY(!s.field("serialNumber").isEmpty());
    // This timer brings the connection back once the simulator offers the name again.
    QVERIFY(s.controller.findChild<QTimer *>("reconnectTimer")->isActive());

    QVERIFY(s.simulator.start({ "--link", line }));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    QCOMPARE(s.window.findChild<QLabel *>("resultStatus")->text(),
             "Connected to " + line + " again and synchronised");
    QVERIFY(s.window.findChild<QWidget *>("serialNumber")->isEnabled());
    QVERIFY(s.controller.findChild<QTimer *>("measurementTimer")->isActive());
    // The line went by itself, and no box was left over the window that connected again.
    QCOMPARE(link->text(), line + ": connected");
    QVERIFY(lostLineMessages.isEmpty());
    // Resynchronised: the values were read from the device again.
    QCOMPARE(s.simulator.received().count("show site"), 1);
}

// A value that changed on the device must not be mistaken for an edit and sent back. Three
// readings show averaging as 65, 125 and 185, each 60 above the last, and no set command for it
// may follow until the operator types one.
void tst_MainWindowSession::sendsOnlyTheOperatorsEdits()
{
    WindowSession s;
    // Every value read back differs from the one shown, as when it is changed on the device itself.
    QVERIFY(s.start({ "--drift" }));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    auto *editor = s.window.findChild<QTableWidget *>("configuration");
    QCOMPARE(configurationValue(editor, "averaging"), QString("65"));

    s.button("synchronizeButton")->click();
    // The result of the wait is not checked, so that after a timeout the comparison below reports
    // the value actually shown.
    EventLoopWait::until([&] { return configurationValue(editor, "averaging") == QString("125"); },
                         answerTimeoutMs);
    QCOMPARE(configurationValue(editor, "averaging"), QString("125"));
    // Reads everything back once more, then sets the clock and commits.
    s.button("syncClockButton")->click();
    // The commit is the last command of the clock synchronisation; once it has arrived, any set
    // command sent before it is in the list as well.
    QVERIFY(EventLoopWait::until([&] { return s.simulator.received().contains("write --really"); },
                                 answerTimeoutMs));
    QCOMPARE(configurationValue(editor, "averaging"), QString("185"));
    // The exact list is compared: averaging has changed twice by now and still must not appear in
    // it.
    QCOMPARE(s.simulator.setCommands(), QStringList { "set debug=0" });

    // The operator's own edit is sent.
    editor->editItem(configurationCell(editor, "averaging"));
    auto *field = editor->viewport()->findChild<QLineEdit *>();
    QVERIFY(field);
    field->setText("7");
    // Return commits the editor's text to the cell, as an operator's key press would.
    QTest::keyClick(field, Qt::Key_Return);
    EventLoopWait::until(
        [&] {
            return s.simulator.setCommands() == QStringList { "set debug=0", "set averaging=7" };
        },
        answerTimeoutMs);
    QCOMPARE(s.simulator.setCommands(), (QStringList { "set debug=0", "set averaging=7" }));
}

// Makes the database refuse two polls and then accept one, and checks that the loss is told in a
// status label while it lasts and summed up once it is over.
void tst_MainWindowSession::toldWhilePollsCannotBeStored()
{
    WindowSession s;
    // Watches from before the start, so the first poll counts as 1 and the loop below can go on
    // with 2.
    QSignalSpy polls(&s.handler, &SerialPortHandlerInterface::measurementsRead);
    QVERIFY(s.start());
    EventLoopWait::until([&] { return polls.count() == 1; }, answerTimeoutMs);
    QCOMPARE(polls.count(), 1);
    const auto *status = s.window.findChild<QLabel *>("storageStatus");
    QVERIFY(status);
    QVERIFY(!status->isVisible());

    // As a full disk does: every poll fails to be written.
    const QString database = s.dir.filePath("measurements.db");
    // The trigger aborts each insert into this table with the given text, so storing fails while
    // the database can still be opened and read.
    QVERIFY(runOnDatabase(database,
                          "create trigger full before insert on measurement_metadata begin "
                          "select raise(abort, 'database or disk is full'); end"));
    collectWarnings = true;
    for (int poll = 2; poll <= 3; ++poll) {
        // Calls the timer's slot directly, so the test need not wait out the measurement interval.
        s.controller.onMeasurementTimer();
        EventLoopWait::until([&] { return polls.count() == poll; }, answerTimeoutMs);
        QCOMPARE(polls.count(), poll);
    }
    // No box waits for an answer: the line tells it, and goes by itself.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(" | ")));
    QVERIFY(status->isVisible());
    QVERIFY2(status->text().startsWith("Measurements are not being stored in "
                                       + QDir::toNativeSeparators(database)
                                       + " (is the disk full, or the file read-only?): 2 polls lost since "),
             qPrintable(status->text()));
    // The device's state stays beside it.
    QCOMPARE(s.window.statusBar()->currentMessage(), QString("Device is ready for measurements"));

    // With the trigger gone the next insert succeeds, and the fourth poll ends the fault.
    QVERIFY(runOnDatabase(database, "drop trigger full"));
    s.controller.onMeasurementTimer();
    EventLoopWait::until([&] { return polls.count() == 4; }, answerTimeoutMs);
    QCOMPARE(polls.count(), 4);
    QVERIFY(warnings.isEmpty());
    // The line goes with the fault; what it cost is told as an outcome.
    QVERIFY(!status->isVisible());
    QCOMPARE(s.window.findChild<QLabel *>("resultStatus")->text(),
             QString("Measurements are stored again; 2 polls were lost"));
    const QVector<StoredDevice> devices = s.storage.loadDevices();
    QCOMPARE(devices.size(), 1);
    // Four polls were read; the second and third were refused, which leaves the first and the
    // fourth.
    QCOMPARE(s.storage
                 .loadMeasurements(QDateTime::currentDateTimeUtc().addDays(-1),
                                   QDateTime::currentDateTimeUtc().addDays(1), devices.at(0).id)
                 .size(),
             2);
}

// The polls another program's write lock holds back are kept, told beside the device state, and stored
// in order once it lets go; nothing is said lost and no box waits for an answer.
void tst_MainWindowSession::holdsPollsWhileAnotherProgramLocks()
{
    WindowSession s;
    QSignalSpy polls(&s.handler, &SerialPortHandlerInterface::measurementsRead);
    QVERIFY(s.start());
    EventLoopWait::until([&] { return polls.count() == 1; }, answerTimeoutMs);
    QCOMPARE(polls.count(), 1);
    // Without a busy wait SQLite reports the lock at once; otherwise each poll would first block
    // for that time.
    s.storage.setBusyWait(0);
    const auto *status = s.window.findChild<QLabel *>("storageStatus");
    QVERIFY(status);

    const QString database = s.dir.filePath("measurements.db");
    {
        // This connection stays open across the polls, which runOnDatabase cannot do, as it closes
        // its own before returning.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "locking program");
        other.setDatabaseName(database);
        QVERIFY(other.open());
        // BEGIN IMMEDIATE takes the write lock straight away, without waiting for a first write,
        // so the polls below meet it.
        QVERIFY(QSqlQuery(other).exec("BEGIN IMMEDIATE"));
        collectWarnings = true;
        for (int poll = 2; poll <= 3; ++poll) {
            s.controller.onMeasurementTimer();
            EventLoopWait::until([&] { return polls.count() == poll; }, answerTimeoutMs);
            QCOMPARE(polls.count(), poll);
        }
        QVERIFY(warnings.isEmpty());
        QVERIFY(status->isVisible());
        QVERIFY2(status->text().startsWith("2 polls held back: " + database + ": database is locked"),
                 qPrintable(status->text()));
        // Quitting would lose them: the question answers No to Enter, and the window stays.
        collectMessages = true;
        // A refused close returns false. collectMessages is on just around this call, so the
        // question is the one message counted.
        QVERIFY(!s.window.close());
        QVERIFY(s.window.isVisible());
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith("2 polls are held back by another program's lock"),
                 qPrintable(messages.first()));
        collectMessages = false;
        // Releases the write lock; the held polls can be stored from here on.
        QVERIFY(QSqlQuery(other).exec("COMMIT"));
    }
    QSqlDatabase::removeDatabase("locking program");

    // Calls the slot directly, so the retry happens now and the checks that follow need no wait.
    s.controller.onHeldPollsTimer();
    QVERIFY(!status->isVisible());
    QCOMPARE(s.window.findChild<QLabel *>("resultStatus")->text(), QString("2 held polls stored late"));
    const QVector<StoredDevice> devices = s.storage.loadDevices();
    const QVector<MeasurementRecord> stored
        = s.storage.loadMeasurements(QDateTime::currentDateTimeUtc().addDays(-1),
                                     QDateTime::currentDateTimeUtc().addDays(1), devices.at(0).id);
    // The first poll, stored before the lock, and the two that were held.
    QCOMPARE(stored.size(), 3);
    // Fails if a record is earlier than the one before it; equal timestamps pass.
    QVERIFY(std::is_sorted(
        stored.cbegin(), stored.cend(),
        [](const MeasurementRecord &a, const MeasurementRecord &b) { return a.timestamp < b.timestamp; }));
    QVERIFY(warnings.isEmpty());
}

// A model name from the device is foreign text: it must appear with its tags as characters and be
// cut to a bounded length.
void tst_MainWindowSession::showsDeviceTextAsPlainText()
{
    // 36 characters of markup and 300 times M, 336 in all. The box keeps the first 67 (the markup
    // and 31 M), one ellipsis and the last 49, so 117 are left.
    const QString model = "<b>Evil</b><font size=40>HUGE</font>" + QString(300, 'M');
    WindowSession s;
    QVERIFY(s.start({ "--model", model }));
    // collectMessages is off here, so answerModal puts the box in criticals, together with its
    // text format.
    EventLoopWait::until([&] { return criticals.size() == 1; }, answerTimeoutMs);
    QCOMPARE(criticals.size(), 1);
    QCOMPARE(criticals.first().second, Qt::PlainText);
    QCOMPARE(criticals.first().first,
             "Device <b>Evil</b><font size=40>HUGE</font>" + QString(31, 'M') + QChar(0x2026)
                 + QString(49, 'M') + " not supported. Please update Zelto Tool.");
}

// A device that keeps reporting new names must not fill the storage: the names outside the
// catalogue are stored up to a limit, and the status label tells of the rest.
void tst_MainWindowSession::boundsInventedMeasurementNames()
{
    WindowSession s;
    QSignalSpy polls(&s.handler, &SerialPortHandlerInterface::measurementsRead);
    // No box: one would hold up unattended work, a screenshot's or a night's polls.
    QVERIFY(s.start({ "--invent-names", "100" }));
    EventLoopWait::until([&] { return polls.count() == 1; }, answerTimeoutMs);
    QCOMPARE(polls.count(), 1);
    // A second poll, to show that the limit holds over the device's stored names and does not
    // start afresh with each poll.
    s.controller.onMeasurementTimer();
    EventLoopWait::until([&] { return polls.count() == 2; }, answerTimeoutMs);
    QCOMPARE(polls.count(), 2);

    const auto *status = s.window.findChild<QLabel *>("storageStatus");
    QCOMPARE(
        status->text(),
        QString(
            "Over 64 measurement names unknown to the catalogue: the further ones are shown, not stored"));
    QVERIFY(!status->isHidden());
    const QVector<StoredDevice> devices = s.storage.loadDevices();
    QCOMPARE(devices.size(), 1);
    const QStringList names = s.storage.loadMeasurementTypes(devices.at(0).id).values();
    // The invented names are x and a number; exactly as many as the limit allows were stored,
    // neither fewer nor more.
    QCOMPARE(names.filter(QRegExp("^x\\d+$")).size(), LocalStorageHandler::maxOtherNames);
    const QVector<MeasurementRecord> records
        = s.storage.loadMeasurements(QDateTime::currentDateTimeUtc().addDays(-1),
                                     QDateTime::currentDateTimeUtc().addDays(1), devices.at(0).id);
    QCOMPARE(records.size(), 2);
    // The catalogue's names are all still stored.
    QCOMPARE(records.at(1).readings.size(), names.size() - LocalStorageHandler::maxOtherNames);
}

// A pseudo-terminal the system never lists, typed by hand; opening the list in between keeps it.
void tst_MainWindowSession::typedPathConnectsFromMenu()
{
    WindowSession s;
    // The session is put together by hand here, so that the port comes from the keys typed below
    // and not from the start call.
    s.settings.setValue("local storage path", s.dir.path());
    QVERIFY(s.simulator.start({}));
    QVERIFY(s.controller.initialize());
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    auto *ports = s.window.findChild<QComboBox *>("serialPorts");
    // Keys are inserted into the text already there, so without this the path would be joined to
    // the port shown.
    ports->clearEditText();
    QTest::keyClicks(ports->lineEdit(), s.simulator.portPath());
    ports->showPopup();
    ports->hidePopup();

    s.window.findChild<QAction *>("actionConnect")->trigger();
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    QCOMPARE(s.field("modelNumber"), QString("ZT-500"));
    // A connection made through a typed path is remembered like any other.
    QCOMPARE(s.settings.value("serial port").toString(), s.simulator.portPath());
}

// The port opens but nothing replies, so the attempt has to end by itself, with one message, a
// closed port and Connect on offer again.
void tst_MainWindowSession::silentDeviceEndsConnecting()
{
    WindowSession s;
    collectMessages = true;
    // True means that the session was started, not that the device answered; the connecting state
    // is checked right after it.
    QVERIFY(s.start({ "--silent" }));
    const QString port = s.simulator.portPath();

    QCOMPARE(s.window.statusBar()->currentMessage(), "Connecting to " + port + "...");
    // While connecting, the same button serves to cancel; its text goes back to Connect when the
    // attempt ends.
    QCOMPARE(s.button("connectButton")->text(), QString("Cancel"));
    EventLoopWait::until([&] { return messages.size() == 1; }, answerTimeoutMs);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).startsWith("No device answered on " + port + ". Check that the cable"),
             qPrintable(messages.at(0)));
    QVERIFY(messages.at(0).contains("baud rate of 115200"));
    QVERIFY(!s.connected());
    QVERIFY(s.button("connectButton")->isEnabled());
    QCOMPARE(s.button("connectButton")->text(), QString("Connect"));
    QVERIFY(s.window.statusBar()->currentMessage().isEmpty());
    QVERIFY(!s.queue->serialPort()->isOpen());
}

void tst_MainWindowSession::portThatDoesNotOpenIsNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // The reasons are the system's own error texts: this one for a path that does not exist.
    QTest::newRow("no such device") << "ttyGone"
                                    << "No such file or directory";
    // An ordinary file can be opened, but it refuses the terminal settings, which gives another
    // error text.
    QTest::newRow("not a serial port") << "plain-file"
                                       << "Inappropriate ioctl for device";
}

void tst_MainWindowSession::portThatDoesNotOpenIsNamed()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    WindowSession s;
    collectMessages = true;
    const QString port = s.dir.filePath(name);
    // The other row's path is left without a file, and that is its case.
    if (name == "plain-file")
        QVERIFY(TestFiles::writeFile(port, "not a port"));
    QVERIFY(s.start({}, port));

    // No wait is needed: the open fails within the start call, so the message is already there.
    // The whole list is compared, so a second box would fail the test too.
    QCOMPARE(messages, QStringList { "Unable to open port " + port + ": " + reason + "." });
    QVERIFY(!s.connected());
    QVERIFY(s.button("connectButton")->isEnabled());
}

// An empty reason stands for the row without a catalogue, whose message is put together in the
// test from the places searched.
void tst_MainWindowSession::catalogueFailureIsNamed_data()
{
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QString>("reason");
    // Nothing anywhere: the message lists where the catalogue was looked for.
    QTest::newRow("missing") << QByteArray() << QString();
    QTest::newRow("malformed") << QByteArray("<?xml version=\"1.0\"?>\n<ZeltraConfig>\n  <Devices>\n")
                               << "Catalogue is not well-formed at line 4: Premature end of document.";
    const QByteArray unknownUnit = "<ZeltraConfig><Devices><Device name=\"ZT-500\">\n<Measurements>\n"
                                   "<Measurement name=\"P\" type=\"air pressure\" unit=\"hpa\"/>\n"
                                   "</Measurements></Device></Devices></ZeltraConfig>\n";
    QTest::newRow("unknown unit") << unknownUnit << "Unable to parse unit \"hpa\" at line 3";
}

void tst_MainWindowSession::catalogueFailureIsNamed()
{
    QFETCH(QByteArray, catalogue);
    QFETCH(QString, reason);
    // Declared before the session, so the replaced catalogue is in place when the window is made
    // and is put back only after the session has been destroyed.
    const ReplacedCatalogue replaced(catalogue);
    WindowSession s;
    collectMessages = true;
    QVERIFY(s.start());
    // Two boxes are expected in this order: the catalogue's failure, then the device that cannot
    // be shown because of it.
    EventLoopWait::until([&] { return messages.size() == 2; }, answerTimeoutMs);
    QCOMPARE(messages.size(), 2);
    // A device the window cannot show is not left connected, polled and stored.
    QVERIFY(!s.connected());
    QVERIFY(s.field("serialNumber").isEmpty());

    const QString failure = reason.isEmpty()
        ? "No device catalogue found. Looked for:\n" + CatalogueLocator::searchedPlaces().join('\n')
        : "Failed to load configuration from file " + QFileInfo("settings.xml").absoluteFilePath() + ": "
            + reason;
    QCOMPARE(messages.at(0), failure);
    // The device is not the fault: the catalogue is.
    QCOMPARE(messages.at(1), "Device ZT-500 cannot be shown: there is no device catalogue. " + failure);
}

void tst_MainWindowSession::ppbPollutantInBothUnits()
{
    WindowSession s;
    QVERIFY(s.start());
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    const auto *table = s.window.findChild<QTableWidget *>("measurements");
    const int row = s.shownLiveRow("NO2", answerTimeoutMs);
    QVERIFY(row >= 0);
    // The value as the device reported it, in ppb.
    const double ppb = s.storedValue("NO2");
    QVERIFY(ppb > 0);
    QCOMPARE(table->item(row, 1)->text(), QString("%1 ppm").arg(ppb / 1000));
    // Changing the unit must convert the value already shown, so the text is compared at once,
    // without waiting for another poll.
    s.window.findChild<QComboBox *>("unit")->setCurrentIndex(1);
    QCOMPARE(table->item(row, 1)->text(), QString("%1 \u00b5g/m\u00b3").arg(ppb * 1.88));
}

void tst_MainWindowSession::floatEditorSendsWhatWasTyped_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("typed");
    // An empty text here means that the value is refused and no command may be sent.
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("limits");
    // 1.234 lies within 0.5 to 2 and must reach the device with all three decimals.
    QTest::newRow("gain with three decimals") << "co2_gain"
                                              << "1.234"
                                              << "1.234"
                                              << "Allowed: from 0.5 to 2";
    // Kept as typed, shown as refused and not sent.
    QTest::newRow("offset beyond its limits") << "temp_offset"
                                              << "-12.345" << QString() << "Allowed: from -10 to 10";
}

// Types a value into the cell's editor and follows it to its end: a value within the limits goes
// out as a set command, one beyond them stays in the cell with the limits in its tooltip.
void tst_MainWindowSession::floatEditorSendsWhatWasTyped()
{
    QFETCH(QString, alias);
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QFETCH(QString, limits);
    WindowSession s;
    QVERIFY(s.start({ "--float-decimals", "3" }));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    auto *editor = s.window.findChild<QTableWidget *>("configuration");
    const int row = WindowSession::rowOf(editor, 1, alias);
    QVERIFY(row >= 0);
    // The device's value has to be in the cell before the editing starts.
    QVERIFY(EventLoopWait::until([&] { return !editor->item(row, 2)->text().isEmpty(); }, answerTimeoutMs));

    editor->setCurrentItem(editor->item(row, 2));
    editor->editItem(editor->item(row, 2));
    auto *field = editor->findChild<QLineEdit *>();
    QVERIFY(field);
    QCOMPARE(field->toolTip(), limits);
    // The typed keys then replace the old value and are not added to it.
    field->selectAll();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);

    EventLoopWait::until([&] { return editor->item(row, 2)->text() == typed; });
    QCOMPARE(editor->item(row, 2)->text(), typed);
    if (sent.isEmpty()) {
        // Looks at the queue as well as at the traffic, since a command could be waiting and not
        // yet sent.
        QVERIFY(!s.queue->hasJob(JobSetValue));
        // The leading line break ties the match to the start of a command, so the same words
        // inside other text do not count.
        QVERIFY(!s.simulator.received().contains(("\r\nset " + alias).toUtf8()));
        QVERIFY2(editor->item(row, 2)->toolTip().contains(limits),
                 qPrintable(editor->item(row, 2)->toolTip()));
        return;
    }
    // The closing line break makes the match exact: 1.2340 would not pass for 1.234.
    QVERIFY(EventLoopWait::until(
        [&] { return s.simulator.received().contains(("\r\nset " + alias + "=" + sent + "\r\n").toUtf8()); },
        answerTimeoutMs));
}

void tst_MainWindowSession::typedPathIsFirstAfterRestart_data()
{
    QTest::addColumn<bool>("answering");
    QTest::newRow("connected") << true;
    QTest::newRow("not there") << false;
}

// Typed by hand, then the program closed and started again on the same preferences.
void tst_MainWindowSession::typedPathIsFirstAfterRestart()
{
    QFETCH(bool, answering);
    WindowSession s;
    s.settings.setValue("local storage path", s.dir.path());
    s.window.setPreferences(&s.settings);
    QVERIFY(s.simulator.start({}));
    QVERIFY(s.controller.initialize());
    s.window.show();
    // In the second row the path leads to nothing, so connecting fails, yet the typed path still
    // has to be remembered.
    const QString typed = answering ? s.simulator.portPath() : s.dir.filePath("ttyGone");
    // A box is expected only in the failing row; in the other one it would be unexpected and is
    // not gathered.
    collectMessages = !answering;
    auto *ports = s.window.findChild<QComboBox *>("serialPorts");
    ports->clearEditText();
    QTest::keyClicks(ports->lineEdit(), typed);
    s.button("connectButton")->click();
    if (answering) {
        QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    } else {
        EventLoopWait::until([&] { return messages.size() == 1; }, answerTimeoutMs);
        QCOMPARE(messages.size(), 1);
    }

    // As the controller starts it, on the port it last connected to.
    MainWindow again;
    // A second window on the same preferences stands in for the restart; what it knows of the
    // typed path has to come from them.
    again.setPreferences(&s.settings);
    again.refreshPortList(s.settings.value("serial port").toString());

    auto *list = again.findChild<QComboBox *>("serialPorts");
    // The path is compared with the entry's data, not with the text shown for it.
    QCOMPARE(list->itemData(0).toString(), typed);
    QCOMPARE(list->findData(typed, Qt::UserRole), 0);
    // After a failed connection the typed path need not be the selected one; it is enough that
    // some entry is, as the index would be -1 with none.
    if (answering)
        QCOMPARE(again.selectedPortName(), typed);
    else
        QVERIFY(list->currentIndex() >= 0);
    // Opening the list keeps it first.
    list->showPopup();
    list->hidePopup();
    QCOMPARE(list->itemData(0).toString(), typed);
}

// Supplies main with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_MainWindowSession)
#include "tst_mainwindowsession.moc"
