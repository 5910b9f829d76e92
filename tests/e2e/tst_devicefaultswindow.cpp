// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/eventloopwait.h"
#include "support/windowsession.h"
#include "support/windowsessiontest.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

namespace
{

// Upper limit in milliseconds for one wait. QSignalSpy::wait returns as soon as its signal
// arrives, so the full 20 seconds pass only when it does not.
constexpr int answerTimeoutMs = 20000;

// Gives one entry per row, so an index in the list is the table row. A cell that has no item
// counts as an empty string.
QStringList columnTexts(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

// Looks at column 1, where the measurements table holds its values. The match is not anchored by
// itself: the expression passed in has to say where in the text it applies.
int agedValues(const QTableWidget *table, const QRegularExpression &aged)
{
    const QStringList texts = columnTexts(table, 1);
    return int(std::count_if(texts.cbegin(), texts.cend(),
                             [&](const QString &text) { return aged.match(text).hasMatch(); }));
}

// Also true for an empty list, so a table without rows passes.
bool allEmpty(const QStringList &texts)
{
    return std::all_of(texts.cbegin(), texts.cend(), [](const QString &text) { return text.isEmpty(); });
}

// Adds up the measurements of every stored device from a day before now to a day after. Because no
// device is singled out, a poll stored under an unexpected serial number changes the sum as well.
int storedPolls(WindowSession &s)
{
    int polls = 0;
    for (const StoredDevice &device : s.storage.loadDevices())
        polls += s.storage
                     .loadMeasurements(QDateTime::currentDateTimeUtc().addDays(-1),
                                       QDateTime::currentDateTimeUtc().addDays(1), device.id)
                     .size();
    return polls;
}

// Connected, synchronised and with its first poll shown.
bool startSynchronised(WindowSession &s, const QStringList &options = {})
{
    // The spy has to exist before start(), because the first poll may arrive while start() is
    // still running. wait() notices only signals emitted after it begins, hence the look at
    // count() first.
    QSignalSpy polls(&s.handler, &SerialPortHandlerInterface::measurementsRead);
    return s.start(options) && (polls.count() > 0 || polls.wait(answerTimeoutMs)) && s.connected();
}

} // namespace

// What the window shows when the device on the port is not the healthy one it expects.
class tst_DeviceFaultsWindow : public WindowSessionTest
{
    Q_OBJECT

private slots:
    void silentDeviceIsShownAndSynchronisedAgain();
    void silentAgainWhileSynchronisedAgain();
    void unsupportedDeviceLeavesNothingBehind();
    void refusedEditStaysAtItsValue();
    void connectingIsCancelled_data();
    void connectingIsCancelled();
    void connectingEndsByItself_data();
    void connectingEndsByItself();
};

void tst_DeviceFaultsWindow::silentDeviceIsShownAndSynchronisedAgain()
{
    WindowSession s;
    QVERIFY(startSynchronised(s));
    const QString serial = s.field("serialNumber");
    const QString port = s.simulator.portPath();
    collectMessages = true;
    yesToQuestions = true;

    // Records both changes of this test: entry 0 is the device falling silent, entry 1 its return
    // after the power cycle.
    QSignalSpy answering(&s.handler, &SerialPortHandlerInterface::answeringChanged);
    // No poll comes before the wait gives up: only the heartbeat between polls can find the hang.
    s.controller.findChild<QTimer *>("measurementTimer")->setInterval(3600000);
    QVERIFY(s.simulator.hang());
    QVERIFY(answering.wait(answerTimeoutMs));
    QCOMPARE(answering.at(0).at(0).toBool(), false);

    const QString warning = s.window.statusBar()->currentMessage();
    // Serial and port are escaped so that a character such as a dot in the port path is matched
    // literally. exactMatch() covers the whole string, so nothing may follow the time.
    QVERIFY2(QRegExp(QRegExp::escape("No answer from " + serial + " on " + port + " since ")
                     + "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")
                 .exactMatch(warning),
             qPrintable(warning));
    for (const char *name : { "serialNumber", "modelNumber", "swVersion", "deviceClockDateTimeEdit", "measurements" })
        QVERIFY2(!s.window.findChild<QWidget *>(name)->isEnabled(), name);
    QVERIFY(!s.window.findChild<QTimer *>("deviceClockTimer")->isActive());
    // Each greyed live value tells its age.
    const auto *values = s.window.findChild<QTableWidget *>("measurements");
    // Matches a value such as "21.5 (12 s ago)" or "21.5 (3 min ago)". The closing $ requires the
    // age to be the last thing in the cell.
    const QRegularExpression aged(" \\(\\d+ (s|min) ago\\)$");
    QCOMPARE(agedValues(values, aged), values->rowCount());
    // Without rows the comparison above would hold as 0 == 0 and prove nothing.
    QVERIFY(values->rowCount() > 0);
    // Still connected: the polls go on and find out when it answers again.
    QVERIFY(s.connected());

    // Nothing that would only wait for the silent device can be started meanwhile.
    for (const char *name : { "readLogButton", "eraseLogButton", "syncClockButton", "writeToEepromButton" })
        QVERIFY2(!s.button(name)->isEnabled(), name);
    QVERIFY(!s.window.findChild<QWidget *>("configuration")->isEnabled());
    // The hang is told in the status bar alone, beside the port.
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(" | ")));
    const auto *link = s.window.findChild<QLabel *>("linkStatus");
    QVERIFY2(link->text().startsWith(port + ": not answering since "), qPrintable(link->text()));

    QVERIFY(s.simulator.powerCycle());
    QVERIFY(answering.wait(answerTimeoutMs));
    QCOMPARE(answering.at(1).at(0).toBool(), true);
    // The signal only tells that the device answers. The label changes once the synchronisation is
    // through as well, so it is awaited before the widgets are checked. The comparison that
    // follows prints the actual text if the wait ran out.
    EventLoopWait::until(
        [&] {
            return s.window.findChild<QLabel *>("resultStatus")->text()
                == "Connected to " + port + " again and synchronised";
        },
        answerTimeoutMs);
    QCOMPARE(s.window.findChild<QLabel *>("resultStatus")->text(),
             "Connected to " + port + " again and synchronised");
    QVERIFY(s.window.findChild<QWidget *>("serialNumber")->isEnabled());
    for (const char *name : { "readLogButton", "eraseLogButton", "syncClockButton", "writeToEepromButton" })
        QVERIFY2(s.button(name)->isEnabled(), name);
    QVERIFY(s.window.findChild<QWidget *>("configuration")->isEnabled());
    QVERIFY(s.window.findChild<QTimer *>("deviceClockTimer")->isActive());
    QCOMPARE(s.window.statusBar()->currentMessage(), QString("Device is ready for measurements"));
    QCOMPARE(link->text(), port + ": connected");
    // The same table matched in every row during the silence, so each value must have lost its age
    // by now.
    QCOMPARE(agedValues(values, aged), 0);
}

// Hung again as soon as it answers, while it is identified anew, and once more: each time it is the same
// silent device, found again when it answers.
void tst_DeviceFaultsWindow::silentAgainWhileSynchronisedAgain()
{
    WindowSession s;
    QVERIFY(startSynchronised(s));
    const QString port = s.simulator.portPath();
    collectMessages = true;
    s.controller.findChild<QTimer *>("measurementTimer")->setInterval(3600000);
    const auto *link = s.window.findChild<QLabel *>("linkStatus");
    QSignalSpy answering(&s.handler, &SerialPortHandlerInterface::answeringChanged);
    QVERIFY(s.simulator.hang());
    // The first silence must be reported before the handler below is connected, so that the count
    // starts from a known state: one emission, with the value false.
    QVERIFY(EventLoopWait::until([&] { return answering.count() == 1; }, answerTimeoutMs));
    // Hangs the simulator from within the signal, as soon as the device is reported to answer, so
    // that it falls silent again during the new synchronisation. The lambda holds references to
    // locals of this test.
    const auto hangAgain = connect(&s.handler, &SerialPortHandlerInterface::answeringChanged, this,
                                   [&](bool answers) {
                                       if (answers)
                                           QVERIFY(s.simulator.hang());
                                   });
    // Silence number n is reported after n changes to false and n - 1 changes to true, which makes
    // 2n - 1 emissions: 3 for the second silence, 5 for the third.
    for (int silence = 2; silence <= 3; ++silence) {
        QVERIFY(s.simulator.powerCycle());
        // Two changes have to happen in this wait, first answering and then silent, so it gets
        // twice the time.
        QVERIFY(EventLoopWait::until([&] { return answering.count() == 2 * silence - 1; }, 2 * answerTimeoutMs));
        QCOMPARE(answering.last().at(0).toBool(), false);
        QVERIFY(s.connected());
        QVERIFY2(link->text().startsWith(port + ": not answering"), qPrintable(link->text()));
        QVERIFY(!s.window.findChild<QWidget *>("configuration")->isEnabled());
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(" | ")));
    }
    // Has to come before the last power cycle; otherwise the handler would hang the device once
    // more and the synchronisation could not finish.
    disconnect(hangAgain);
    QVERIFY(s.simulator.powerCycle());
    const auto *result = s.window.findChild<QLabel *>("resultStatus");
    EventLoopWait::until([&] { return result->text() == "Connected to " + port + " again and synchronised"; },
                         2 * answerTimeoutMs);
    QCOMPARE(result->text(), "Connected to " + port + " again and synchronised");
    QCOMPARE(link->text(), port + ": connected");
    QVERIFY(s.window.findChild<QWidget *>("configuration")->isEnabled());
    QVERIFY(!s.field("serialNumber").isEmpty());
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(" | ")));
}

// Another device on the port after a supported one: nothing of the first stays beside it, and nothing of
// it is polled or stored.
void tst_DeviceFaultsWindow::unsupportedDeviceLeavesNothingBehind()
{
    WindowSession s;
    QVERIFY(startSynchronised(s));
    // Baseline for the comparison at the end. It covers all stored devices, so polls saved for the
    // second device would show up too.
    const int pollsBefore = storedPolls(s);
    s.button("disconnectButton")->click();
    // Disconnecting goes on after the click. The simulator is stopped only when the window offers
    // to connect again.
    QVERIFY(EventLoopWait::until([&] { return s.button("connectButton")->isEnabled(); }, answerTimeoutMs));
    QVERIFY(s.simulator.stop());

    collectMessages = true;
    QVERIFY(s.simulator.start({ "--model", "ZT-999", "--serial", "Z9000001" }));
    // The port path is asked for again, since the simulator has been started anew.
    s.window.selectPort(s.simulator.portPath());
    s.button("connectButton")->click();
    EventLoopWait::until([&] { return messages.size() == 1; }, answerTimeoutMs);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0), QString("Device ZT-999 not supported. Please update Zelto Tool."));

    QVERIFY(!s.connected());
    for (const char *name : { "serialNumber", "modelNumber", "swVersion", "hwVersion", "deviceHealth" })
        QVERIFY2(s.field(name).isEmpty(), name);
    // Column 2 of the configuration and column 1 of the measurements hold the values; the other
    // columns may keep their texts.
    QVERIFY(allEmpty(columnTexts(s.window.findChild<QTableWidget *>("configuration"), 2)));
    QVERIFY(allEmpty(columnTexts(s.window.findChild<QTableWidget *>("measurements"), 1)));
    QVERIFY(!s.controller.findChild<QTimer *>("measurementTimer")->isActive());
    QVERIFY(EventLoopWait::until([&] { return !s.queue->serialPort()->isOpen(); }, answerTimeoutMs));
    QCOMPARE(storedPolls(s), pollsBefore);
    QVERIFY(s.simulator.stop());
    // The same simulator object served the supported device earlier, which was polled, so
    // received() must cover only the latest run for this check to hold. It is read after stop(),
    // when no further command can come in.
    QVERIFY(!s.simulator.received().contains("show meas"));
    QVERIFY(!s.simulator.received().contains("show serial"));
}

// A device that takes no set: the operator's edit is marked with its answer, and the next poll leaves it.
void tst_DeviceFaultsWindow::refusedEditStaysAtItsValue()
{
    WindowSession s;
    QVERIFY(startSynchronised(s, { "--without", "set" }));
    collectMessages = true;
    auto *editor = s.window.findChild<QTableWidget *>("configuration");
    const int row = WindowSession::rowOf(editor, 1, "averaging");
    // A negative row means that the parameter was not found; item() would then return null and the
    // cell could not be used below.
    QVERIFY(row >= 0);
    QTableWidgetItem *cell = editor->item(row, 2);
    QSignalSpy failed(&s.handler, &SerialPortHandlerInterface::jobFailed);
    editor->setCurrentItem(cell);
    editor->editItem(cell);
    // The line edit is a child of the viewport only while the cell is being edited, so it is
    // looked up after editItem(). Return then commits the text.
    auto *field = editor->viewport()->findChild<QLineEdit *>();
    QVERIFY(field);
    field->setText("7");
    QTest::keyClick(field, Qt::Key_Return);
    // The red text is the mark of a refused edit. Waiting for it lets the failed job reach the
    // table before the count is compared.
    EventLoopWait::until([&] { return cell->foreground().color() == QColor(Qt::red); }, answerTimeoutMs);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).value<SerialPortJobType>(), JobSetValue);

    // A fresh spy, so that only a poll after the refusal counts. The timer's slot is called
    // directly instead of waiting for the next interval.
    QSignalSpy polls(&s.handler, &SerialPortHandlerInterface::measurementsRead);
    s.controller.onMeasurementTimer();
    QVERIFY(polls.wait(answerTimeoutMs));
    QCOMPARE(cell->text(), QString("7"));
    QCOMPARE(cell->foreground().color(), QColor(Qt::red));
    QVERIFY2(cell->toolTip().startsWith("The device did not take \"7\": it answered, but it does not know the "
                                        "command"),
             qPrintable(cell->toolTip()));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(" | ")));
}

// Qt Test calls this before the test of the same name and runs that test once per row, here once
// for the button and once for the key.
void tst_DeviceFaultsWindow::connectingIsCancelled_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("button") << false;
    QTest::newRow("escape") << true;
}

void tst_DeviceFaultsWindow::connectingIsCancelled()
{
    QFETCH(bool, escape);
    WindowSession s;
    // start() succeeds although nothing answers, which leaves the window in the middle of
    // connecting, with the connect button acting as Cancel.
    QVERIFY(s.start({ "--silent" }));
    const QString port = s.simulator.portPath();
    QPushButton *connect = s.button("connectButton");
    QCOMPARE(connect->text(), QString("Cancel"));
    QVERIFY(connect->isEnabled());

    // Qt's shortcut handling depends on the active window, so the test waits for activation before
    // it sends a key.
    s.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s.window));
    if (escape)
        QTest::keyClick(&s.window, Qt::Key_Escape);
    else
        connect->click();
    // Checked without a wait: message and caption have to change within the click or key press
    // itself. Closing the port may take longer and is awaited below.
    QCOMPARE(s.window.findChild<QLabel *>("resultStatus")->text(), "Connecting to " + port + " cancelled");
    QCOMPARE(connect->text(), QString("Connect"));
    QVERIFY(!s.connected());
    QVERIFY(EventLoopWait::until([&] { return connect->isEnabled() && !s.queue->serialPort()->isOpen(); },
                                 answerTimeoutMs));
    // Escape means nothing once there is nothing to cancel.
    QTest::keyClick(&s.window, Qt::Key_Escape);
    QVERIFY(!s.queue->serialPort()->isOpen());
}

// Each row pairs the simulator's options with the end of the expected message; the test puts
// "Connecting to <port> was given up: " in front of it.
void tst_DeviceFaultsWindow::connectingEndsByItself_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("reason");
    // Answers the connection and a few reads, then nothing.
    QTest::newRow("silent half-way") << QStringList { "--silent-after", "5" } << "the device stopped answering.";
    // The synchronisation's last read, the clock, is answered with a megabyte without a line end.
    QTest::newRow("flooded clock") << QStringList { "--flood", "1000000", "--flood-only", "date" }
                                   << "no useful answer for 15 seconds; the device answered, but its reply was "
                                      "longer than 8192 characters.";
}

void tst_DeviceFaultsWindow::connectingEndsByItself()
{
    QFETCH(QStringList, options);
    QFETCH(QString, reason);
    WindowSession s;
    // Set before start(), because here the connection attempt itself brings up the message.
    collectMessages = true;
    QVERIFY(s.start(options));
    const QString port = s.simulator.portPath();

    // Twice the controller's own limit, so that the controller gives up well before the test does.
    EventLoopWait::until([&] { return messages.size() == 1; }, 2 * MainWindowController::connectBoundMs);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0), "Connecting to " + port + " was given up: " + reason);
    QVERIFY(!s.connected());
    QCOMPARE(s.button("connectButton")->text(), QString("Connect"));
    // Some reads are answered before the attempt fails, yet nothing of them may stay in the
    // window.
    QVERIFY(s.field("serialNumber").isEmpty());
    QVERIFY(EventLoopWait::until([&] { return !s.queue->serialPort()->isOpen(); }, answerTimeoutMs));
}

// Generates main() for this class. The moc output is included below because a class with Q_OBJECT
// is defined in this source file rather than in a header.
QTEST_MAIN(tst_DeviceFaultsWindow)
#include "tst_devicefaultswindow.moc"
