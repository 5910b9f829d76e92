// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/controllerfixture.h"
#include "support/earlierdatabase.h"
#include "support/eventloopwait.h"
#include "support/postgresserver.h"
#include "support/testfiles.h"
#include "support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace
{

// ZT-300 stands before ZT-100 on purpose: the model chosen at the start is the first by name, not
// the first in the file. The two also differ in their measurements and in the number of their
// items, so a test can tell from the view which model is in use.
const char catalogue[] = R"(<?xml version="1.0"?>
<ZeltraConfig><Devices>
  <Device name="ZT-300">
    <Configuration><ConfigurationItemGroup group="Output">
      <ConfigurationItem type="int" min="1" max="60" name="Average" alias="avg"/>
    </ConfigurationItemGroup></Configuration>
    <Measurements><Measurement name="NO2" type="pollutant" unit="ppm"/></Measurements>
  </Device>
  <Device name="ZT-100">
    <Configuration><ConfigurationItemGroup group="Line">
      <ConfigurationItem type="int" min="0" max="9" name="Address" alias="addr"/>
      <ConfigurationItem type="text" min="0" max="8" name="Site" alias="site"/>
    </ConfigurationItemGroup></Configuration>
    <Measurements>
      <Measurement name="T" type="air temperature" unit="c"/>
      <Measurement name="RH" type="air humidity" unit="rh"/>
    </Measurements>
  </Device>
</Devices></ZeltraConfig>
)";

// The order matters: the tests compare the whole readValues call as text, with these names first
// and the view's own aliases after them.
const QStringList identityNames { "hwver", "swver", "serial", "model", "meas_state", "health" };

// Finds one of the controller's timers by its object name. An unknown name gives a null pointer,
// which the tests use without a check, so renaming a timer means renaming it here too.
QTimer *timer(QObject *controller, const char *name)
{
    return controller->findChild<QTimer *>(QLatin1String(name));
}

} // namespace

// The database lives in the fixture's own folder unless a test chooses.
struct Fixture : ControllerFixture {
    // Without storage the controller has to find a directory itself, which is what the storage
    // directory test is about. A server URL makes the fixture work against a PostgreSQL server.
    explicit Fixture(bool withStorage = true, const QString &serverUrl = QString())
        : ControllerFixture(withStorage, serverUrl)
    {
    }

    // False means that the program is not to run, as when no storage directory was found.
    bool start() { return controller.initialize(); }

    // A device answering the identification and the synchronisation.
    void synchronise(const QString &serial = "Z1234")
    {
        // The order matters: serial and model have to arrive before allJobsDone, which ends the
        // synchronisation and stores the device under them.
        deviceAnswers();
        emit handler.dataRead("serial", serial);
        emit handler.dataRead("model", "ZT-100");
        emit handler.allJobsDone();
    }
};

// Drives the real controller between a fake view and a fake device handler. A test emits the
// signals that the operator or the device would cause, then reads what the view was told and which
// calls the handler got. Fixtures are built inside the tests, so settings, storage and recorded
// calls start fresh, while the work folder with its catalogue is shared. Timer handlers are mostly
// called by hand, so that minutes need not pass.
class tst_MainWindowController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void startsWithStorageDirectory_data();
    void startsWithStorageDirectory();
    void selectsFirstModelInSortOrder();
    void reportsMissingCatalogue();
    void findsCatalogue_data();
    void findsCatalogue();
    void boundsConfigurationItemsPerModel();
    void restoresUnitSelection();
    void preparesEarlierFileUnderProgress_data();
    void preparesEarlierFileUnderProgress();

    void attachesPortOnce();
    void ignoresEmptyPortName();
    void synchronisesOnConnection();
    void endsSynchronisationOnFirstAllJobsDone();
    void ignoresEditsWhileSynchronising();
    void refusedEditMarkedAtItsValue_data();
    void refusedEditMarkedAtItsValue();
    void showsErrors_data();
    void showsErrors();
    void explainsPortWithoutPermission();
    void disconnects();
    void disconnectDuringSynchronisationStaysDisconnected();
    void connectingGivenUp_data();
    void connectingGivenUp();
    void disconnectsWhenTheLineIsLost();
    void reconnectsOnlyToAPortThatCameBack();
    void linkStatusFollowsTheLink_data();
    void linkStatusFollowsTheLink();
    void heartbeatOnlyOnAnIdleLine_data();
    void heartbeatOnlyOnAnIdleLine();
    void silentAgainWhileIdentifiedAgain_data();
    void silentAgainWhileIdentifiedAgain();

    void showsIdentity();
    void showsDeviceHealth_data();
    void showsDeviceHealth();
    void followsMeasurementState_data();
    void followsMeasurementState();
    void handlesValueReads();
    void rejectsUnknownModel();
    void turnsMeasurementsIntoReadings();
    void storesFirstPollUnderDevice();
    void namesLineGoesWithTheNames();
    void serverOutageShownUntilCaughtUp();
    void serverRefusalToldOnce();
    void appliesDisplayUnits();
    void restoresGraphSettings();
    void storesGraphSettings();

private:
    // Holds the catalogue for the whole run. A test that moves settings.xml away has to bring it
    // back before its first check, since a failed check returns at once and the tests after it
    // would find no catalogue.
    WorkFolder workFolder;
};

void tst_MainWindowController::initTestCase()
{
    // The tests name settings.xml by a relative path, so the work folder has to be the current one
    // from here on.
    QVERIFY(workFolder.enter(catalogue));
}

// Runs before every test and every data row, so it also undoes the HOME that the storage directory
// test sets for itself.
void tst_MainWindowController::init()
{
    // The standard locations all lie below the home directory: keep them in the test's own folder,
    // and the system's data folders too, where an installed catalogue would be found.
    qputenv("HOME", workFolder.filePath("home").toLocal8Bit());
    qputenv("XDG_DATA_DIRS", workFolder.filePath("system").toLocal8Bit());
}

// The texts are tags, not paths, because the fixture's folder does not exist while the table is
// built; the test turns them into paths. "icons" lists the message boxes in the order they are
// shown.
void tst_MainWindowController::startsWithStorageDirectory_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("used");
    QTest::addColumn<QList<int>>("icons");

    const QList<int> none;
    const int info = QMessageBox::Information;
    const int critical = QMessageBox::Critical;
    const QString nothing;
    QTest::newRow("stored directory") << "good" << nothing << QStringList() << true << "good" << none;
    QTest::newRow("stored directory gone, data folder")
        << "gone" << nothing << QStringList() << true << "data" << none;
    QTest::newRow("no preferences, data folder made")
        << nothing << nothing << QStringList() << true << "data" << none;
    QTest::newRow("data folder blocked, home")
        << nothing << "data" << QStringList() << true << "home" << none;
    // A file in place of the home directory blocks the data folder below it as well. The operator
    // is told, declines to choose, and the start ends with a critical message.
    QTest::newRow("nothing usable, chooser cancelled")
        << nothing << "home" << QStringList() << false << nothing << QList<int> { info, critical };
    // The first choice fails and brings a critical message, then the chooser is offered again and
    // the second choice is taken without a further box.
    QTest::newRow("unusable choice, then a good one")
        << QString("gone") << QString("home") << QStringList { "gone", "good" } << true << "good"
        << QList<int> { info, critical };
}

// Sets up the preferences, a possibly blocked folder and the chooser's answers, then checks where
// the database ended up, which boxes were shown and what was saved as the new path.
void tst_MainWindowController::startsWithStorageDirectory()
{
    QFETCH(QString, stored);
    QFETCH(QString, blocked);
    QFETCH(QStringList, chosen);
    QFETCH(bool, runs);
    QFETCH(QString, used);
    QFETCH(QList<int>, icons);

    // No storage is handed over, so initialize has to go through stored path, data folder, home
    // and chooser itself.
    Fixture f(false);
    const QString home = f.dir.filePath("home");
    // HOME can be set only now, as it lies in this fixture's folder, and it has to be set before
    // the data location is asked for.
    qputenv("HOME", home.toLocal8Bit());
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Stops the test if the location does not follow HOME, before anything is created in a real
    // user's folder.
    QVERIFY(dataFolder.startsWith(home));
    QVERIFY(QDir().mkpath(f.dir.filePath("good")));
    // "gone" becomes a folder below one that does not exist, so no database can be created in it.
    const auto path = [&](const QString &tag) {
        if (tag == "data")
            return dataFolder;
        if (tag == "home")
            return home;
        return f.path(tag == "gone" ? "gone/below" : tag);
    };
    // A plain file where the folder should be: even root cannot put a database below it.
    if (blocked == "data")
        QVERIFY(QDir().mkpath(QFileInfo(dataFolder).path()));
    // A blocked data folder needs its parent directory first, made just above; a blocked home can
    // be written straight into the fixture's folder.
    if (!blocked.isEmpty())
        QVERIFY(TestFiles::writeFile(path(blocked), "not a folder"));
    if (!stored.isEmpty())
        f.settings.setValue("local storage path", path(stored));
    // The fake view hands these out one for each time the chooser opens; with none left it acts as
    // if the operator had cancelled.
    for (const QString &tag : chosen)
        f.view.directoryAnswers << path(tag);

    QCOMPARE(f.start(), runs);

    // The folder really used replaces the stored one, so after a fallback the next start begins
    // with a path that works.
    QCOMPARE(f.settings.value("local storage path").toString(), path(used));
    if (runs) {
        QVERIFY(QFile::exists(QDir(path(used)).filePath("measurements.db")));
        // Named in the About box.
        QCOMPARE(f.view.databaseFile, QDir::cleanPath(QDir(path(used)).filePath("measurements.db")));
    }
    QList<int> shown;
    for (const FakeMainWindow::Message &message : qAsConst(f.view.messages))
        shown << message.first;
    QCOMPARE(shown, icons);
    // In the row with the bad choice its message is the last one, because the good choice after it
    // shows none.
    if (chosen.contains("gone"))
        QCOMPARE(
            f.view.messages.last().second,
            QString(
                "Unable to write measures to %1/measurements.db: No such file or directory. Please choose "
                "another directory.")
                .arg(path("gone")));
    // The final message names the default data folder, although the home directory was tried after
    // it.
    if (!runs) {
        QCOMPARE(
            f.view.messages.last().second,
            QString("Unable to write measurements to disk. Unable to write to default location: %1 and no "
                    "replacement directory was chosen. Exiting!")
                .arg(dataFolder));
    }
}

// Before any device is known the view already shows a model's fields: two measurements and two
// items can only be those of ZT-100, as ZT-300 has one of each.
void tst_MainWindowController::selectsFirstModelInSortOrder()
{
    Fixture f;
    QVERIFY(f.start());
    QCOMPARE(f.view.measurementTypes.size(), 2);
    QCOMPARE(f.view.measurementTypes.at(0).name, QString("T"));
    QCOMPARE(f.view.configurationItems.size(), 2);
    QCOMPARE(f.view.configurationItems.at(0).alias, QString("addr"));
    QVERIFY(f.view.messages.isEmpty());
}

void tst_MainWindowController::reportsMissingCatalogue()
{
    QVERIFY(QFile::rename("settings.xml", "settings.xml.away"));
    Fixture f;
    const bool started = f.start();
    // Back in place before the first check, for the sake of the tests that follow.
    QFile::rename("settings.xml.away", "settings.xml");

    // A missing catalogue is reported but does not stop the start.
    QVERIFY(started);
    QCOMPARE(f.view.messages.size(), 1);
    QCOMPARE(f.view.messages.at(0).first, QMessageBox::Critical);
    const QStringList lines = f.view.messages.at(0).second.split('\n');
    QCOMPARE(lines.value(0), QString("No device catalogue found. Looked for:"));
    // The first place listed is the working folder, given as an absolute path so the operator can
    // find it.
    QCOMPARE(lines.value(1), QFileInfo("settings.xml").absoluteFilePath());
    QVERIFY(lines.contains(workFolder.filePath("system/zelto-tool/settings.xml")));
    // With no catalogue there is no model to show, so the view's measurement list is not touched
    // at all.
    QVERIFY(!f.view.calls.contains("setMeasurementTypes"));
}

void tst_MainWindowController::findsCatalogue_data()
{
    QTest::addColumn<bool>("inWorkingFolder");
    QTest::addColumn<QString>("explicitFile");
    // An empty value stands for a start that finds no catalogue. CO occurs only in the second
    // catalogue, so its name tells which file was read.
    QTest::addColumn<QString>("firstMeasurement");
    QTest::newRow("named file before the working folder's") << true << QString("named.xml") << "CO";
    QTest::newRow("installed one without the working folder's") << false << QString() << "CO";
    // A file named explicitly is not replaced by another one when it is missing, even though the
    // working folder holds a good catalogue.
    QTest::newRow("named file that is missing") << true << QString("missing.xml") << QString();
}

void tst_MainWindowController::findsCatalogue()
{
    QFETCH(bool, inWorkingFolder);
    QFETCH(QString, explicitFile);
    QFETCH(QString, firstMeasurement);
    // A small catalogue with a single model, used both as the installed file and as the named one.
    const QByteArray other = R"(<ZeltraConfig><Devices><Device name="ZT-700"><Configuration/>
        <Measurements><Measurement name="CO" type="pollutant" unit="ppm"/></Measurements>
        </Device></Devices></ZeltraConfig>)";
    const QString installed = workFolder.filePath("system/zelto-tool/settings.xml");
    QVERIFY(QDir().mkpath(QFileInfo(installed).path()));
    QVERIFY(TestFiles::writeFile(installed, other));
    QVERIFY(TestFiles::writeFile("named.xml", other));
    if (!inWorkingFolder)
        QVERIFY(QFile::rename("settings.xml", "settings.xml.away"));
    Fixture f;
    f.controller.setCatalogueFile(explicitFile);
    const bool started = f.start();
    // When the file was not moved this rename finds nothing to move and does no harm, so it needs
    // no condition.
    QFile::rename("settings.xml.away", "settings.xml");
    // The installed catalogue must not stay, or a later test that expects none would find it.
    QFile::remove(installed);

    QVERIFY(started);
    if (firstMeasurement.isEmpty()) {
        // One box names the missing file, and the view is given no catalogue path.
        QCOMPARE(f.view.messages.size(), 1);
        QVERIFY(f.view.messages.at(0).second.contains(QFileInfo(explicitFile).absoluteFilePath()));
        QCOMPARE(f.view.catalogueFile, QString());
    } else {
        QVERIFY(f.view.messages.isEmpty());
        QCOMPARE(f.view.measurementTypes.value(0).name, firstMeasurement);
        // The one in use, for the About box.
        QCOMPARE(f.view.catalogueFile,
                 QFileInfo(inWorkingFolder ? "named.xml" : installed).absoluteFilePath());
    }
}

// A catalogue with 300 items for one model: the rest is cut off with one warning at the start, and
// the model still works with the items kept.
void tst_MainWindowController::boundsConfigurationItemsPerModel()
{
    // The test builds its items from the constant, but the expected warning below has 256 written
    // out. Changing the constant means changing that text too.
    const int bound = MainWindowController::maxConfigurationItems;
    // Items are numbered from p0, so with 44 more than the bound the last is p299, and the last
    // one that may be kept is p255.
    QByteArray items;
    for (int i = 0; i < bound + 44; ++i)
        items += QStringLiteral(
                     "<ConfigurationItem type=\"int\" min=\"0\" max=\"9\" name=\"P%1\" alias=\"p%1\"/>")
                     .arg(i)
                     .toLatin1();
    QVERIFY(QFile::rename("settings.xml", "settings.xml.away"));
    // The oversized model is put in front of ZT-300 in a copy of the normal catalogue, so the
    // other models stay as the rest of the test expects.
    const bool written
        = TestFiles::writeFile("settings.xml",
                               QByteArray(catalogue).replace("<Device name=\"ZT-300\">",
                                                             "<Device name=\"ZT-900\"><Configuration>"
                                                             "<ConfigurationItemGroup group=\"G\">"
                                                                 + items
                                                                 + "</ConfigurationItemGroup></Configuration>"
                                                                   "</Device><Device name=\"ZT-300\">"));
    Fixture f;
    const bool started = f.start();
    // The oversized file has to go first, because a rename does not overwrite an existing file.
    QFile::remove("settings.xml");
    QFile::rename("settings.xml.away", "settings.xml");
    QVERIFY(written && started);

    QCOMPARE(f.view.messages,
             (QVector<FakeMainWindow::Message> {
                 { QMessageBox::Warning,
                   QString("The catalogue %1 lists more than 256 configuration items for ZT-900; "
                           "only the first 256 are shown and read from the device.")
                       .arg(QFileInfo("settings.xml").absoluteFilePath()) } }));
    // The warning concerns ZT-900, while the view starts with ZT-100, which sorts first and has
    // two items.
    QCOMPARE(f.view.configurationItems.size(), 2);
    // Reading the model from the device switches the view to it, now with the shortened list.
    emit f.handler.valueRead(ValueDeviceModel, "ZT-900");
    QCOMPARE(f.view.configurationItems.size(), bound);
    QCOMPARE(f.view.configurationItems.last().alias, QString("p%1").arg(bound - 1));
}

void tst_MainWindowController::restoresUnitSelection()
{
    Fixture f;
    // Written before the start, since initialize is what carries the saved selection to the view.
    f.settings.setValue("serial port", "/dev/ttyUSB1");
    f.settings.setValue("pollutant unit", 1);
    f.settings.setValue("temperature unit", 1);
    QVERIFY(f.start());
    QCOMPARE(f.view.preferredPort, QString("/dev/ttyUSB1"));
    QCOMPARE(f.view.pollutantUnitIndex, 1);
    QCOMPARE(f.view.temperatureUnitIndex, 1);
    // Index 1 is the second choice in each list, which turns ppm and Celsius off.
    QVERIFY(!f.view.displayUnits.ppm);
    QVERIFY(!f.view.displayUnits.celsius);
    QVERIFY(f.view.displayUnits.hideUndefinedUnit);

    // A second fixture has empty settings of its own, so it shows the defaults: index 0 for both,
    // with ppm and Celsius.
    Fixture fresh;
    QVERIFY(fresh.start());
    QCOMPARE(fresh.view.pollutantUnitIndex, 0);
    QCOMPARE(fresh.view.temperatureUnitIndex, 0);
    QVERIFY(fresh.view.displayUnits.ppm);
    QVERIFY(fresh.view.displayUnits.celsius);
}

void tst_MainWindowController::preparesEarlierFileUnderProgress_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("completed") << false;
    QTest::newRow("cancelled") << true;
}

// An earlier version's file gains its summary under the progress dialog; a cancel leaves it whole, the
// slices done kept.
void tst_MainWindowController::preparesEarlierFileUnderProgress()
{
    QFETCH(bool, cancelled);
    Fixture f;
    // Large enough that the work still goes on after the first progress is seen; with few rows the
    // cancel could come too late.
    constexpr int polls = 40000;
    const QString file = f.path("measurements.db");
    QVERIFY(EarlierDatabase::writeMinutePolls(file, polls));

    QVERIFY(f.start());
    // The dialog is already open when the start returns, and the work goes on from the event loop
    // that the waits below run.
    QCOMPARE(f.view.calls.count("showProgressWaitDialog"), 1);
    QCOMPARE(f.view.waitReason, WaitDialogReason::PreparingMeasurements);
    QCOMPARE(f.view.waitTitle, QString("Preparing the stored measurements for the graph, once..."));
    if (cancelled) {
        // Waits for some progress first, so that at least one finished slice is there to be kept.
        QVERIFY(EventLoopWait::until([&] { return f.view.waitProgress > 0; }));
        emit f.view.waitDialogCancelled(WaitDialogReason::PreparingMeasurements);
    }
    // Both outcomes close the dialog, the cancelled one too. The long time allows for a slow
    // machine.
    QVERIFY(EventLoopWait::until([&] { return f.view.calls.contains("closeWaitDialog"); }, 60000));
    // One comparison covers both rows: a completed run has to reach 100, a cancelled one has to
    // stop short of it.
    QCOMPARE(f.view.waitProgress == 100, !cancelled);
    QCOMPARE(f.view.messages.size(), 0);

    QCOMPARE(TestFiles::sqlite(file, "pragma integrity_check"), QByteArray("ok"));
    // The file's rows are numbered from 1 without gaps, so the last id summarised is also the
    // number of polls summarised.
    const qint64 summarised
        = TestFiles::sqlite(file, "select last_measurement_id from measurement_summary_state").toLongLong();
    QVERIFY2(cancelled ? summarised > 0 && summarised < polls : summarised == polls,
             qPrintable(QString::number(summarised)));
}

void tst_MainWindowController::attachesPortOnce()
{
    Fixture f;
    emit f.view.connectClicked("/dev/ttyZ0");
    QVERIFY(f.handler.serialPort);
    // Holding a reference keeps the first transport alive, so a new one cannot get the same
    // address and pass for the old one in the comparisons below.
    const QSharedPointer<SerialPortInterface> first = f.handler.serialPort;
    QCOMPARE(f.handler.calls, QStringList({ "setSerialPort(/dev/ttyZ0)", "connectToDevice()" }));

    // The same port again keeps the transport and identifies the device once more.
    emit f.view.connectClicked("/dev/ttyZ0");
    QCOMPARE(f.handler.serialPort, first);
    QCOMPARE(f.handler.calls.count("connectToDevice()"), 2);

    // Another port needs another transport, and the device on it is identified as well.
    emit f.view.connectClicked("/dev/ttyZ1");
    QVERIFY(f.handler.serialPort != first);
    QCOMPARE(f.handler.calls.count("connectToDevice()"), 3);
}

void tst_MainWindowController::ignoresEmptyPortName()
{
    Fixture f;
    emit f.view.connectClicked(QString());
    // An empty name, as when no port is listed, must not even reach the point of making a
    // transport.
    QVERIFY(f.handler.calls.isEmpty());
}

void tst_MainWindowController::synchronisesOnConnection()
{
    Fixture f;
    // These stand for the configuration fields on show; the controller reads the identity names
    // and these in one request.
    f.view.aliases = QStringList { "addr", "site" };
    f.handler.currentPortName = "/dev/ttyZ0";
    emit f.view.connectClicked("/dev/ttyZ0");
    // Drops the calls made by Connect, so the comparison sees just what the connection itself set
    // off.
    f.handler.calls.clear();
    emit f.handler.connected();

    // The whole list is compared, so the order counts: debug is switched off first, the model is
    // read next, then the values and last the clock.
    QCOMPARE(f.handler.calls,
             QStringList({ "setValue(debug,0)", "readDeviceModel()",
                           "readValues(" + (identityNames + f.view.aliases).join(',') + ")", "readDate()" }));
    // The port is saved once the device has answered, for the next start to prefer.
    QCOMPARE(f.settings.value("serial port").toString(), QString("/dev/ttyZ0"));

    // The button reads everything again but neither restarts polling nor registers the device.
    f.handler.calls.clear();
    emit f.view.synchronizeClicked();
    QCOMPARE(f.handler.calls,
             QStringList({ "readValues(" + (identityNames + f.view.aliases).join(',') + ")", "readDate()" }));
}

void tst_MainWindowController::endsSynchronisationOnFirstAllJobsDone()
{
    Fixture f;
    QVERIFY(f.start());
    // The spy has to exist before the synchronisation, as the first poll starts inside it.
    QSignalSpy polls(&f.controller, &MainWindowController::measurementPollStarted);
    f.synchronise();
    QVERIFY(f.view.connected);
    QCOMPARE(polls.count(), 1);
    // The first poll comes at once with the end of the synchronisation; the timer gives the later
    // ones, a minute apart.
    QCOMPARE(f.handler.calls.count("readMeasurements()"), 1);
    QVERIFY(timer(&f.controller, "measurementTimer")->isActive());
    QCOMPARE(timer(&f.controller, "measurementTimer")->interval(), 60000);
    QCOMPARE(f.storage.loadDevices().size(), 1);

    // A later allJobsDone must not count as another end: nothing reaches the view, no extra poll
    // starts and no second device is stored.
    f.view.calls.clear();
    emit f.handler.allJobsDone();
    QVERIFY(f.view.calls.isEmpty());
    QCOMPARE(polls.count(), 1);
    QCOMPARE(f.storage.loadDevices().size(), 1);
}

void tst_MainWindowController::ignoresEditsWhileSynchronising()
{
    Fixture f;
    // One edit comes before any connection and one during the synchronisation. Both are dropped,
    // so values being filled in from the device are not sent back to it.
    emit f.view.valueChanged("avg", "10");
    f.deviceAnswers();
    emit f.view.valueChanged("avg", "11");
    QVERIFY(!f.handler.calls.contains("setValue(avg,10)"));
    QVERIFY(!f.handler.calls.contains("setValue(avg,11)"));

    // From the end of the synchronisation on, an edit goes to the device at once.
    emit f.handler.allJobsDone();
    emit f.view.valueChanged("avg", "12");
    QCOMPARE(f.handler.calls.last(), QString("setValue(avg,12)"));
}

// "taken" lists the edits the device confirms before the failure. An empty refusal means that no
// reply came, and an empty "marked" that no value may be marked.
void tst_MainWindowController::refusedEditMarkedAtItsValue_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("reason");
    const QString refusal = "its reply was not understood: \"set: Parameter is read only!\"";
    QTest::newRow("refused") << QStringList { "addr" } << QStringList() << refusal << "addr"
                             << "it answered, but " + refusal;
    // The failure comes without a refused reply before it, so the reason given is that the device
    // did not answer.
    QTest::newRow("not answered") << QStringList { "addr" } << QStringList() << QString() << "addr"
                                  << "it did not answer";
    // The confirmed edit no longer waits, so the failure belongs to the one after it, even though
    // the failure names no alias.
    QTest::newRow("the second of two") << QStringList { "addr", "site" } << QStringList { "addr" } << refusal
                                       << "site"
                                       << "it answered, but " + refusal;
    // The connection's own set is no edit of the operator's.
    QTest::newRow("no edit sent") << QStringList() << QStringList() << refusal << QString() << QString();
}

// The device's answer to the operator's edit stays at the value, whatever the polls do.
void tst_MainWindowController::refusedEditMarkedAtItsValue()
{
    QFETCH(QStringList, edits);
    QFETCH(QStringList, taken);
    QFETCH(QString, refusal);
    QFETCH(QString, marked);
    QFETCH(QString, reason);
    Fixture f;
    f.view.aliases = QStringList { "addr", "site" };
    f.synchronise();
    for (const QString &alias : edits)
        emit f.view.valueChanged(alias, "7");
    // Confirmations arrive in the order of the edits, before anything fails.
    for (const QString &alias : taken)
        emit f.handler.dataWritten(alias, "7");
    // The reason comes first and the failure of the job after it; the two together make the text
    // shown at the value.
    if (!refusal.isEmpty())
        emit f.handler.replyRefused(JobSetValue, refusal);
    emit f.handler.jobFailed(JobSetValue);
    // A good poll follows, to show that it does not clear the mark as it clears a passing error
    // line.
    emit f.handler.measurementsRead(QDateTime::currentDateTimeUtc(), { { "T", "21" } });
    const QMap<QString, QString> expected
        = marked.isEmpty() ? QMap<QString, QString>() : QMap<QString, QString> { { marked, reason } };
    QCOMPARE(f.view.valuesRefused, expected);
    QCOMPARE(f.view.messages, QVector<FakeMainWindow::Message>());
    // The status bar names the value, while the reason is kept at the value itself.
    if (!marked.isEmpty())
        QCOMPARE(f.view.statusMessages.last(), marked + " was not set: the device did not take the value");
}

// "boxes" counts the message boxes, "line" tells whether the status bar shows the fault, and
// "ending" is the event that has to clear it.
void tst_MainWindowController::showsErrors_data()
{
    QTest::addColumn<QString>("during");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("line");
    QTest::addColumn<QString>("ending");
    QTest::newRow("nothing waits, then a poll") << "idle" << 0 << true << "poll";
    QTest::newRow("nothing waits, then an answer") << "idle" << 0 << true << "answer";
    QTest::newRow("nothing waits, then Disconnect") << "idle" << 0 << true << "disconnect";
    QTest::newRow("the operator's operation") << "operation" << 1 << false << "poll";
    QTest::newRow("the operator's connecting") << "connecting" << 1 << false << "poll";
    QTest::newRow("a second failure under the first box") << "box" << 1 << true << "poll";
    QTest::newRow("a failure under a question, told after it") << "question" << 1 << false << "poll";
    QTest::newRow("the same failure twice under a question") << "question twice" << 1 << false << "poll";
}

// A box ends what the operator waits for, and never stacks; anything else is a line that passes with the
// next poll.
void tst_MainWindowController::showsErrors()
{
    // The failure has the same text in every row; just the moment at which it arrives differs.
    QFETCH(QString, during);
    QFETCH(int, boxes);
    QFETCH(bool, line);
    QFETCH(QString, ending);
    Fixture f;
    f.synchronise();
    // Box and status line use the same full text, so one string serves both comparisons.
    const QString told = "Error occurred with serial port communication: Unable to open port!";
    const auto fail = [&] { emit f.handler.error("Unable to open port!"); };
    // The write to the EEPROM opens a wait dialog, and the fake runs the callback while it is
    // open. In the "box" row the failure strikes a second time while the first box is still on
    // show, and that one goes to the status line.
    if (during == "operation" || during == "box") {
        f.view.emulateWaitDialog = true;
        f.view.yesNoAnswer = true;
        f.view.whileWaiting = fail;
        if (during == "box")
            f.view.whileMessageShown = fail;
        emit f.view.writeToEepromClicked();
    } else if (during.startsWith("question")) {
        // Waited for, the failure has its box once the question has closed, once.
        emit f.view.connectClicked("/dev/ttyZ1");
        // Runs while the yes or no question is open. At that moment no box may exist yet; the
        // failure is held back until the question closes, and two equal ones become one box.
        f.view.whileMessageShown = [&] {
            fail();
            if (during == "question twice")
                fail();
            QVERIFY(f.view.messages.isEmpty());
        };
        // The question comes from the request to clear the log. It is left unanswered with yes, so
        // the box seen later belongs to the failure and not to an erase.
        emit f.view.eraseLogClicked();
    } else if (during == "connecting") {
        // The operator's Connect to another port makes the failure one that is waited for, so it
        // ends in a box.
        emit f.view.connectClicked("/dev/ttyZ1");
        fail();
    } else {
        fail();
    }
    // Every box has the same icon and text, so a list of the expected length also catches an extra
    // one.
    QCOMPARE(f.view.messages, QVector<FakeMainWindow::Message>(boxes, { QMessageBox::Critical, told }));
    QCOMPARE(f.view.faultStatus, line ? told : QString());
    if (ending == "answer") {
        // Losing the device leaves the line as it is; it goes when the device answers again.
        emit f.handler.answeringChanged(false);
        QCOMPARE(f.view.faultStatus, told);
        emit f.handler.answeringChanged(true);
    } else if (ending == "disconnect") {
        emit f.view.disconnectClicked();
    } else {
        // The poll is the default ending; for the rows that had no line it checks that none
        // appears afterwards.
        emit f.handler.measurementsRead(QDateTime::currentDateTimeUtc(), { { "T", "21" } });
    }
    QCOMPARE(f.view.faultStatus, QString());
}

void tst_MainWindowController::explainsPortWithoutPermission()
{
    // The port is an ordinary file without write permission, which the controller can examine like
    // a device file.
    Fixture f;
    const QString port = f.dir.filePath("ttyLocked");
    QFile file(port);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
    // An account such as root may write despite the mode bits, and then the case cannot be
    // produced.
    if (QFileInfo(port).isWritable())
        QSKIP("this user may write any file");
    f.handler.currentPortName = port;

    // Nothing the operator waits for is under way, so the explanation lands in the status line and
    // not in a box.
    emit f.handler.error("Unable to open port!");
    const QString text = f.view.faultStatus;
    QVERIFY(text.startsWith("Error occurred with serial port communication: Unable to open port!"));
    // The added help has to name the port and the command that adds a user to a group.
    QVERIFY2(text.contains(port) && text.contains("usermod -aG"), qPrintable(text));
}

void tst_MainWindowController::disconnects()
{
    Fixture f;
    f.synchronise();
    // Set by hand, so the check below shows that Disconnect stops the clock and not merely that it
    // never ran.
    f.view.deviceClockRunning = true;
    f.handler.calls.clear();

    emit f.view.disconnectClicked();
    QVERIFY(!timer(&f.controller, "measurementTimer")->isActive());
    QVERIFY(!f.view.connected);
    // Connect stays disabled until the port has really closed, as opening it again before that
    // would run into the pending close.
    QVERIFY(!f.view.connectEnabled);
    QVERIFY(!f.view.deviceClockRunning);
    QVERIFY(!f.handler.calls.contains("closePort()"));
    // The view's device fields stay; the port closes a moment later.
    QCOMPARE(f.view.serialNumber, QString("Z1234"));
    QVERIFY(EventLoopWait::until([&] { return f.handler.calls.contains("closePort()"); }));
    QVERIFY(f.view.connectEnabled);
    // The view still shows the old serial number, but the controller has forgotten the device, so
    // the graph opens without one.
    emit f.view.showGraphClicked();
    QVERIFY(f.view.shownGraphDevice.serial.isEmpty());
}

void tst_MainWindowController::disconnectDuringSynchronisationStaysDisconnected()
{
    Fixture f;
    f.deviceAnswers();
    // Disconnect comes between the start of the synchronisation and its end, while reads are still
    // queued.
    emit f.view.disconnectClicked();

    // The synchronisation's reads still finish before the delayed close drops the queue.
    emit f.handler.allJobsDone();
    // The late end of the jobs must not show the device as connected or start polling on a port
    // about to close.
    QVERIFY(!f.view.connected);
    QVERIFY(!timer(&f.controller, "measurementTimer")->isActive());
}

// The timer's ticks are made by hand; the port is a file that the test removes and makes again.
void tst_MainWindowController::reconnectsOnlyToAPortThatCameBack()
{
    Fixture f;
    // The watch looks at whether the port's file exists, so a plain file can play a USB adapter
    // that is pulled and plugged in again.
    const QString port = f.path("ttyUSB0");
    QVERIFY(TestFiles::writeFile(port, ""));
    f.handler.currentPortName = port;
    // The watch follows the loss of a working connection, so one is made first.
    f.synchronise();
    emit f.handler.connectionLost(QString());
    f.view.messages.clear();
    QTimer *reconnect = timer(&f.controller, "reconnectTimer");
    QVERIFY(reconnect->isActive());

    // Still there: a port that broke without going away is not opened again.
    f.handler.calls.clear();
    f.controller.onReconnectTimer();
    QVERIFY(!f.handler.calls.contains("connectToDevice()"));

    QVERIFY(QFile::remove(port));
    // This tick sees the port missing, which is what allows a later tick to connect.
    f.controller.onReconnectTimer();
    QVERIFY(!f.handler.calls.contains("connectToDevice()"));

    // Back, but its device does not answer yet: no message, and it is tried again.
    QVERIFY(TestFiles::writeFile(port, ""));
    f.controller.onReconnectTimer();
    // The watch opens the port again with the transport it has: no setSerialPort comes before the
    // call.
    QCOMPARE(f.handler.calls, QStringList { "connectToDevice()" });
    QCOMPARE(f.view.connectingTo, port);
    // The watch rests while an attempt is under way, so a tick cannot start a second one on top of
    // it.
    QVERIFY(!reconnect->isActive());
    emit f.handler.connectFailed("No answer");
    QVERIFY(f.view.messages.isEmpty());
    QVERIFY(f.view.connectEnabled);
    QVERIFY(reconnect->isActive());

    // After a failed attempt the port need not vanish again: the very next tick tries once more.
    f.controller.onReconnectTimer();
    QCOMPARE(f.handler.calls.count("connectToDevice()"), 2);
    // The device answers the watch's own connection.
    emit f.handler.connected();
    emit f.handler.dataRead("serial", "Z1234");
    emit f.handler.allJobsDone();
    QVERIFY(f.view.connected);
    // One line tells of the return; the failed attempt before it left none in the status messages.
    QCOMPARE(f.view.statusMessages, QStringList { "Connected to " + port + " again and synchronised" });
    QVERIFY(!reconnect->isActive());

    // The operator's own Connect ends the watch of a line lost later.
    emit f.handler.connectionLost(QString());
    QVERIFY(reconnect->isActive());
    emit f.view.connectClicked(port);
    QVERIFY(!reconnect->isActive());
}

void tst_MainWindowController::connectingGivenUp_data()
{
    QTest::addColumn<bool>("byItself");
    QTest::newRow("the operator's Connect") << false;
    QTest::newRow("connecting again by itself") << true;
}

// The operator's Connect ends in a box; a connection made by itself is tried again, told in a line.
void tst_MainWindowController::connectingGivenUp()
{
    // Both ways lead to a device that connects but never finishes its synchronisation; what
    // differs is who started the connection.
    QFETCH(bool, byItself);
    Fixture f;
    const QString port = f.path("ttyUSB0");
    QVERIFY(TestFiles::writeFile(port, ""));
    f.handler.currentPortName = port;
    if (byItself) {
        f.synchronise();
        QVERIFY(QFile::remove(port));
        emit f.handler.connectionLost(QString());
        // The tick has to come while the file is gone; only then does the tick after its return
        // connect.
        f.controller.onReconnectTimer();
        QVERIFY(TestFiles::writeFile(port, ""));
        f.controller.onReconnectTimer();
    } else {
        emit f.view.connectClicked(port);
    }
    // The device has answered, but the synchronisation stays open, so the time limit still
    // applies.
    emit f.handler.connected();
    // Called by hand in place of the 15 seconds that the message names.
    f.controller.onConnectTimer();
    const QString told = "Connecting to " + port + " was given up: no useful answer for 15 seconds.";
    QCOMPARE(f.view.messages.size(), byItself ? 0 : 1);
    QCOMPARE(f.view.faultStatus, byItself ? told : QString());
    QTimer *reconnect = timer(&f.controller, "reconnectTimer");
    QCOMPARE(reconnect->isActive(), byItself);
    // The rest concerns repeated attempts, which the operator's own Connect does not get.
    if (!byItself)
        return;
    QVERIFY(f.view.linkProblem);
    f.handler.calls.clear();
    // Although the port was there all the time, the next tick tries again.
    f.controller.onReconnectTimer();
    QCOMPARE(f.handler.calls, QStringList { "connectToDevice()" });
    emit f.handler.connected();
    // The line about giving up goes as soon as the next attempt connects, before its
    // synchronisation ends.
    QCOMPARE(f.view.faultStatus, QString());
}

void tst_MainWindowController::disconnectsWhenTheLineIsLost()
{
    Fixture f;
    // With the dialog emulated, the request for the log waits inside the call, so the loss can
    // strike in the middle of it.
    f.view.emulateWaitDialog = true;
    f.handler.currentPortName = "/dev/ttyZ0";
    f.handler.identified = true;
    f.synchronise();
    // State 0 is warming up, which starts the availability timer; without it the check that the
    // loss stops that timer would prove nothing.
    emit f.handler.dataRead("meas_state", "0");
    f.view.deviceClockRunning = true;
    QTimer *measurement = timer(&f.controller, "measurementTimer");
    QTimer *availability = timer(&f.controller, "availabilityTimer");
    QVERIFY(measurement->isActive() && availability->isActive());

    // Lost while the operator waits for the log: nothing more can come for it.
    f.view.whileWaiting = [&] { emit f.handler.connectionLost("Input/output error"); };
    emit f.view.startReadingLogClicked();
    // The loss has to close the dialog itself, because no more log data will come to end it.
    QVERIFY(!f.view.waitDialogOpen);
    QVERIFY(f.view.readLogEnabled);
    // The failed operation and the lost connection are told in one box, not in two.
    QCOMPARE(f.view.messages,
             QVector<FakeMainWindow::Message>({ { QMessageBox::Critical,
                                                  "Reading the log failed. The connection on /dev/ttyZ0 was "
                                                  "lost: Input/output error." } }));
    QVERIFY(!measurement->isActive());
    QVERIFY(!availability->isActive());
    QVERIFY(!f.view.connected);
    QVERIFY(!f.view.deviceClockRunning);
    // The broken port is closed after a short delay, and Connect comes back with the close, as
    // after Disconnect.
    QVERIFY(!f.view.connectEnabled);
    QVERIFY(EventLoopWait::until([&] { return f.view.connectEnabled; }));

    // The line back: Connect on the same port identifies the device again, and polling resumes
    // only once the synchronisation has ended.
    f.handler.calls.clear();
    emit f.view.connectClicked("/dev/ttyZ0");
    QCOMPARE(f.handler.calls, QStringList { "connectToDevice()" });
    emit f.handler.connected();
    emit f.handler.dataRead("meas_state", "0");
    // The availability timer follows the state as soon as it is read, while measurement polling
    // waits for the end of the synchronisation.
    QVERIFY(availability->isActive());
    QVERIFY(!measurement->isActive());
    emit f.handler.allJobsDone();
    QVERIFY(f.view.connected);
    QVERIFY(measurement->isActive());
    // The calls were cleared before Connect, so this is the single first poll after the return.
    QCOMPARE(f.handler.calls.count("readMeasurements()"), 1);
}

// Each row names the last event and the line it has to leave, with "problem" set for the rows
// where the line needs attention.
void tst_MainWindowController::linkStatusFollowsTheLink_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("problem");
    QTest::newRow("connecting") << "connect" << "/dev/ttyZ0: connecting" << false;
    QTest::newRow("synchronised") << "synchronise" << "/dev/ttyZ0: connected" << false;
    QTest::newRow("silent") << "silent" << "/dev/ttyZ0: not answering" << true;
    QTest::newRow("lost") << "lost"
                          << "/dev/ttyZ0: connection lost (Input/output error); connecting again once it is back"
                          << true;
    QTest::newRow("lost, then back") << "back" << "/dev/ttyZ0: connected" << false;
    QTest::newRow("disconnected") << "disconnect" << "/dev/ttyZ0: disconnected" << false;
}

// A lost line is told in the status bar's line, never in a box when no operation waited for the device.
void tst_MainWindowController::linkStatusFollowsTheLink()
{
    QFETCH(QString, event);
    QFETCH(QString, link);
    QFETCH(bool, problem);
    Fixture f;
    f.handler.currentPortName = "/dev/ttyZ0";
    // The connecting row stops before the device answers; the others start from a finished
    // synchronisation.
    if (event == "connect")
        emit f.view.connectClicked("/dev/ttyZ0");
    else
        f.synchronise();
    if (event == "silent")
        emit f.handler.answeringChanged(false);
    if (event == "lost" || event == "back")
        emit f.handler.connectionLost("Input/output error");
    // A second synchronisation stands for the line's return and has to replace the text about the
    // loss.
    if (event == "back")
        f.synchronise();
    if (event == "disconnect")
        emit f.view.disconnectClicked();
    QCOMPARE(f.view.linkStatus, link);
    QCOMPARE(f.view.linkProblem, problem);
    QCOMPARE(f.view.messages, QVector<FakeMainWindow::Message>());
}

// "asked" tells whether a tick in that state may send the read.
void tst_MainWindowController::heartbeatOnlyOnAnIdleLine_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("asked");
    QTest::newRow("idle") << "idle" << true;
    QTest::newRow("synchronising") << "synchronising" << false;
    QTest::newRow("operator's job under way") << "job" << false;
    QTest::newRow("log being cleared") << "erase" << false;
    QTest::newRow("disconnected") << "disconnected" << false;
}

// The ticks are made by hand; a read of the software version is the heartbeat.
void tst_MainWindowController::heartbeatOnlyOnAnIdleLine()
{
    QFETCH(QString, state);
    QFETCH(bool, asked);
    Fixture f;
    f.synchronise();
    // The timer has to run from the synchronisation on; the states below decide whether a tick
    // does anything.
    QTimer *heartbeat = timer(&f.controller, "heartbeatTimer");
    QVERIFY(heartbeat->isActive());
    QCOMPARE(heartbeat->interval(), MainWindowController::heartbeatMs);
    f.handler.calls.clear();
    if (state == "synchronising") {
        // Another connected signal without allJobsDone leaves the controller in the middle of a
        // synchronisation. Its own reads include swver, so they are cleared away before the tick.
        emit f.handler.connected();
        f.handler.calls.clear();
    } else if (state == "disconnected") {
        emit f.view.disconnectClicked();
        // The timer is stopped here, yet the tick is still made below: one that was already on its
        // way must not reach the closed line either.
        QVERIFY(!heartbeat->isActive());
    } else if (state == "erase") {
        // The question is answered with yes, so the erase is queued and nothing reports its end
        // before the tick.
        f.view.yesNoAnswer = true;
        emit f.view.eraseLogClicked();
        f.handler.calls.clear();
    }
    if (state == "job") {
        f.view.emulateWaitDialog = true;
        f.view.yesNoAnswer = true;
        // The job lasts only as long as its wait dialog, so the tick has to come from inside it.
        // The cancel afterwards lets the emulated dialog return.
        f.view.whileWaiting = [&] {
            f.handler.calls.clear();
            f.controller.onHeartbeatTimer();
            emit f.view.waitDialogCancelled(WaitDialogReason::WritingToEeprom);
        };
        emit f.view.writeToEepromClicked();
    } else {
        f.controller.onHeartbeatTimer();
    }
    // The fake keeps every call, so a missing entry means that the tick stayed quiet.
    QCOMPARE(f.handler.calls.contains("readValue(swver)"), asked);
}

// "silences" counts the first silence too, so 2 means one return and one relapse.
void tst_MainWindowController::silentAgainWhileIdentifiedAgain_data()
{
    QTest::addColumn<int>("silences");
    QTest::addColumn<bool>("modelRead");
    QTest::addColumn<bool>("operatorsJob");
    QTest::newRow("twice, before the model") << 2 << false << false;
    QTest::newRow("twice, after the model") << 2 << true << false;
    QTest::newRow("three times") << 3 << false << false;
    // Its jobs stay queued, to fail and end it.
    QTest::newRow("twice, the log being cleared") << 2 << false << true;
}

// However often a device falls silent again while it is identified anew, it stays connected, silent,
// and asked until it answers.
void tst_MainWindowController::silentAgainWhileIdentifiedAgain()
{
    QFETCH(int, silences);
    QFETCH(bool, modelRead);
    QFETCH(bool, operatorsJob);
    Fixture f;
    QVERIFY(f.start());
    f.synchronise();
    QTimer *heartbeat = timer(&f.controller, "heartbeatTimer");
    // The first silence, on an idle line; the relapses follow in the loop.
    emit f.handler.answeringChanged(false);
    // Starts at 2 because the first silence has already happened. Each round is an answer, the
    // identification it sets off, and another silence.
    for (int silence = 2; silence <= silences; ++silence) {
        emit f.handler.answeringChanged(true);
        QVERIFY(f.handler.calls.contains("readDeviceModel()"));
        if (modelRead)
            emit f.handler.valueRead(ValueDeviceModel, "ZT-100");
        // The erase is asked for during the renewed identification, so its job stands in the queue
        // when the silence comes.
        if (operatorsJob) {
            f.view.yesNoAnswer = true;
            emit f.view.eraseLogClicked();
        }
        // The facade's order: the silence, then the read it left unanswered.
        emit f.handler.answeringChanged(false);
        // The leftover reads of the identification are dropped, but not when the operator's job is
        // queued with them: clearing the queue would lose that job without a word.
        QCOMPARE(f.handler.calls.contains("clearJobs()"), !operatorsJob);
        // The failed read must not count as a failed connection attempt, which would close the
        // port and start the reconnect watch.
        emit f.handler.jobFailed(JobReadValue);
        QCOMPARE(f.view.linkStatus, QString("/dev/ttyZ0: not answering"));
        QVERIFY(f.view.linkProblem);
        QVERIFY(f.handler.isConnected());
        QVERIFY(timer(&f.controller, "measurementTimer")->isActive());
        QVERIFY(!timer(&f.controller, "reconnectTimer")->isActive());
        QVERIFY(heartbeat->isActive());
        f.handler.calls.clear();
        // Ends the operator's job. While it is pending the heartbeat would hold back, so it has to
        // fail before the tick.
        if (operatorsJob)
            emit f.handler.jobFailed(JobEraseLog);
        f.controller.onHeartbeatTimer();
        // The heartbeat is the one call made: it is how the controller notices that the device
        // answers again.
        QCOMPARE(f.handler.calls, QStringList { "readValue(swver)" });
    }
    // This time the device stays, and the full identification runs to its end.
    emit f.handler.answeringChanged(true);
    emit f.handler.dataWritten("debug", "0");
    emit f.handler.dataRead("serial", "Z1234");
    emit f.handler.valueRead(ValueDeviceModel, "ZT-100");
    emit f.handler.allJobsDone();
    QVERIFY(f.view.connected);
    QCOMPARE(f.view.linkStatus, QString("/dev/ttyZ0: connected"));
    QCOMPARE(f.view.statusMessages.last(), QString("Connected to /dev/ttyZ0 again and synchronised"));
    // The silences themselves bring no box; the failed erase brings one, because the operator
    // waited for it.
    QCOMPARE(f.view.messages.size(), operatorsJob ? 1 : 0);
    if (operatorsJob)
        QVERIFY2(f.view.messages.at(0).second.startsWith("Clearing the log failed: No answer from Z1234"),
                 qPrintable(f.view.messages.at(0).second));
}

void tst_MainWindowController::showsIdentity()
{
    Fixture f;
    emit f.handler.dataRead("hwver", "H2");
    emit f.handler.dataRead("swver", "S1.4");
    emit f.handler.dataRead("serial", "Z77");
    emit f.handler.dataRead("model", "ZT-100");
    emit f.handler.dataRead("addr", "3");
    // Names are compared with their case: "Serial" is no identity name and is treated as a
    // configuration value.
    emit f.handler.dataRead("Serial", "not identity");
    QCOMPARE(f.view.hwVersion, QString("H2"));
    QCOMPARE(f.view.swVersion, QString("S1.4"));
    QCOMPARE(f.view.serialNumber, QString("Z77"));
    QCOMPARE(f.view.modelNumber, QString("ZT-100"));
    QCOMPARE(f.view.configurationValues.value("addr"), QString("3"));
    QCOMPARE(f.view.configurationValues.value("Serial"), QString("not identity"));

    // The graph gets the device from the values read here, without a synchronisation.
    emit f.view.showGraphClicked();
    QCOMPARE(f.view.shownGraphDevice.serial, QString("Z77"));
    QCOMPARE(f.view.shownGraphDevice.swVersion, QString("S1.4"));
    // Pointers are compared, so the graph has to use the same storage object and not another one
    // opened on the file.
    QCOMPARE(f.view.shownGraphStorage, &f.storage);
}

void tst_MainWindowController::showsDeviceHealth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("shown");
    QTest::newRow("percent sign") << "85%" << 85;
    // Values are held within 0 and 100: 150 is shown as 100, and -5 in the next row as 0.
    QTest::newRow("over 100") << "150" << 100;
    QTest::newRow("negative") << "-5" << 0;
    QTest::newRow("no digits") << "good" << 0;
    // An empty text differs from one that does not read: it shows -1, not 0.
    QTest::newRow("empty") << "" << -1;
}

void tst_MainWindowController::showsDeviceHealth()
{
    QFETCH(QString, text);
    QFETCH(int, shown);
    Fixture f;
    emit f.handler.dataRead("health", text);
    QCOMPARE(f.view.deviceHealth, shown);
}

// "polling" tells whether the controller goes on asking for the state; ready is the one state in
// the table that needs no further asking.
void tst_MainWindowController::followsMeasurementState_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("polling");
    QTest::newRow("ready") << "1" << int(MeasurementState::Ready) << false;
    QTest::newRow("warming up") << "0" << int(MeasurementState::WarmingUp) << true;
    QTest::newRow("not stabilised") << "3" << int(MeasurementState::NotStabilized) << true;
    // A number without a meaning counts as warming up, as does text that is no number, so the
    // state is asked for again and not taken as ready.
    QTest::newRow("undefined") << "7" << int(MeasurementState::WarmingUp) << true;
    QTest::newRow("no number") << "x" << int(MeasurementState::WarmingUp) << true;
}

void tst_MainWindowController::followsMeasurementState()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(bool, polling);
    Fixture f;
    QTimer *availability = timer(&f.controller, "availabilityTimer");
    // 300000 ms is five minutes between two questions.
    QCOMPARE(availability->interval(), 300000);
    QVERIFY(!availability->isActive());

    emit f.handler.dataRead("meas_state", text);
    QCOMPARE(int(f.view.deviceState), state);
    QCOMPARE(availability->isActive(), polling);

    // Whatever the row began with, ready ends the asking.
    emit f.handler.dataRead("meas_state", "1");
    QVERIFY(!availability->isActive());

    QSignalSpy polls(&f.controller, &MainWindowController::measurementAvailabilityPollStarted);
    // Invoked by name, the timer's signal fires at once, though the timer is stopped and its
    // interval is long.
    QVERIFY(QMetaObject::invokeMethod(availability, "timeout"));
    QCOMPARE(f.handler.calls.last(), QString("readValue(meas_state)"));
    QCOMPARE(polls.count(), 1);
}

void tst_MainWindowController::handlesValueReads()
{
    Fixture f;
    const QDateTime clock(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    emit f.handler.valueRead(ValueDeviceClock, clock);
    QCOMPARE(f.view.deviceClock, clock);
    QVERIFY(f.view.deviceClockRunning);
    // No "Set to UTC" waits for it.
    QVERIFY(!f.view.calls.contains("closeWaitDialog"));

    // A log option that is present and a count arriving with no log being read are no news for the
    // operator, so the view gets no call at all.
    f.view.calls.clear();
    emit f.handler.valueRead(ValueLogAvailable, true);
    emit f.handler.valueRead(ValueLogCount, 12);
    QVERIFY(f.view.calls.isEmpty());

    emit f.handler.valueRead(ValueLogAvailable, false);
    QCOMPARE(f.view.calls, QStringList({ "showMessageBox" }));
    QCOMPARE(f.view.messages.last().first, QMessageBox::Warning);
    QCOMPARE(f.view.messages.last().second,
             QString("No LOG option installed to device, unable to read or clear log."));
}

void tst_MainWindowController::rejectsUnknownModel()
{
    Fixture f;
    QVERIFY(f.start());
    // A known model comes first, to see below that the unknown one does not replace its fields.
    emit f.handler.valueRead(ValueDeviceModel, "ZT-300");
    QCOMPARE(f.view.measurementTypes.at(0).name, QString("NO2"));
    QVERIFY(f.view.messages.isEmpty());

    f.view.calls.clear();
    // Set by hand, so that the check shows the rejection itself taking it back.
    f.view.connected = true;
    emit f.handler.valueRead(ValueDeviceModel, "ZT-999");
    // Left disconnected: nothing more is read from it.
    QVERIFY(!f.view.connected);
    // The box is the last call: by the time the operator reads it, the view already shows the
    // device as disconnected.
    QCOMPARE(f.view.calls.last(), QString("showMessageBox"));
    QCOMPARE(f.view.calls.count("showMessageBox"), 1);
    QCOMPARE(f.view.messages.last().first, QMessageBox::Critical);
    QCOMPARE(f.view.messages.last().second,
             QString("Device ZT-999 not supported. Please update Zelto Tool."));
    // The measurements of the model before stay, as the catalogue has none to put in their place.
    QCOMPARE(f.view.measurementTypes.at(0).name, QString("NO2"));
}

void tst_MainWindowController::turnsMeasurementsIntoReadings()
{
    Fixture f;
    // The state is read separately from the measurements; the controller remembers it and attaches
    // it to the next poll.
    emit f.handler.dataRead("meas_state", "3");
    const QDateTime time(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // A capital N is the device's mark for a value that is not valid. The small n and the empty
    // text are there to show that nothing else counts as that mark.
    const QMap<QString, QString> values { { "T", "21.5" }, { "NO2", "N" }, { "RH", "n" }, { "P", "" } };
    emit f.handler.measurementsRead(time, values);

    QCOMPARE(f.view.shownMetadata.timestamp, time);
    QCOMPARE(f.view.shownMetadata.state, MeasurementState(MeasurementState::NotStabilized));
    const QVector<MeasurementReading> &readings = f.view.shownReadings;
    QCOMPARE(readings.size(), 4);
    // In the map's key order.
    QCOMPARE(readings.at(0).name, QString("NO2"));
    QVERIFY(!readings.at(0).valid);
    // An invalid reading carries 0, so users of a reading have to look at "valid" before the
    // value.
    QCOMPARE(readings.at(0).value, 0.0);
    QCOMPARE(readings.at(1).name, QString("P"));
    QVERIFY(readings.at(1).valid);
    QCOMPARE(readings.at(2).name, QString("RH"));
    // The small n is taken as a number that does not read, which gives a valid 0.
    QVERIFY(readings.at(2).valid);
    QCOMPARE(readings.at(2).value, 0.0);
    QCOMPARE(readings.at(3).name, QString("T"));
    QVERIFY(readings.at(3).valid);
    QCOMPARE(readings.at(3).value, 21.5);
}

void tst_MainWindowController::storesFirstPollUnderDevice()
{
    Fixture f;
    QVERIFY(f.start());
    // Times shortly before now, so that both polls lie in the past and in a known order.
    const QDateTime early = QDateTime::currentDateTimeUtc().addSecs(-10);
    // Not stored: no device identified yet.
    emit f.handler.measurementsRead(early, { { "T", "20" } });
    f.synchronise("Z42");
    const QDateTime time = early.addSecs(5);
    // The second value is invalid, so one reading is expected from a poll of two.
    emit f.handler.measurementsRead(time, { { "T", "21.5" }, { "RH", "N" } });

    const QVector<StoredDevice> devices = f.storage.loadDevices();
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.at(0).serial, QString("Z42"));
    QCOMPARE(devices.at(0).model, QString("ZT-100"));
    // The range begins before the poll made without a device, so that poll would be found here if
    // it had been stored under this one.
    const QVector<MeasurementRecord> records
        = f.storage.loadMeasurements(early.addSecs(-1), time.addSecs(1), devices.at(0).id);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).readings.size(), 1);
    QCOMPARE(records.at(0).readings.at(0).name, QString("T"));
    QCOMPARE(records.at(0).readings.at(0).value, 21.5);
}

// Told in the status bar while a poll's names beyond the bound are not stored, and only then.
void tst_MainWindowController::namesLineGoesWithTheNames()
{
    Fixture f;
    QVERIFY(f.start());
    f.synchronise("Z42");
    // Sends T, which the catalogue knows, together with "count" made-up names that it does not,
    // numbered from "from".
    const auto poll = [&](int from, int count) {
        QMap<QString, QString> values { { "T", "21" } };
        for (int i = from; i < from + count; ++i)
            values.insert(QStringLiteral("x%1").arg(i), "1");
        emit f.handler.measurementsRead(QDateTime::currentDateTimeUtc(), values);
    };
    const QString told = "Over 64 measurement names unknown to the catalogue: the further ones are shown, not stored";

    // 70 unknown names are six more than the 64 allowed, so some of them are refused.
    poll(0, 70);
    QCOMPARE(f.view.storageStatus, told);
    QVERIFY(f.view.storageProblem);
    // x0 and x1 were already accepted in the first poll, so nothing is refused now and the line
    // goes.
    poll(0, 2);
    QCOMPARE(f.view.storageStatus, QString());
    QVERIFY(!f.view.storageProblem);
    // A single new name is enough to bring the line back: the 64 places stay taken from one poll
    // to the next.
    poll(100, 1);
    QCOMPARE(f.view.storageStatus, told);
    QCOMPARE(f.view.messages, QVector<FakeMainWindow::Message>());
}

// The status bar says how long the server has been away and how many polls wait, until they are sent.
void tst_MainWindowController::serverOutageShownUntilCaughtUp()
{
    PostgresServer server;
    QString error;
    QVERIFY2(server.start(&error) && server.prepareSchema(&error), qPrintable(error));
    Fixture f(true, server.url());
    // With no waiting time between attempts, every poll tries the server again and the test need
    // not wait for it.
    f.relay->setRetryInterval(0);
    QVERIFY(f.start());
    // The view names the place connected to and says that the link is not encrypted.
    QVERIFY2(f.view.serverConnection.contains(server.socketFolder()), qPrintable(f.view.serverConnection));
    QVERIFY2(f.view.serverConnection.contains("not encrypted"), qPrintable(f.view.serverConnection));
    f.synchronise("Z42");
    const QDateTime time = QDateTime::currentDateTimeUtc();
    // Reaches the server directly, so there is nothing to tell. It counts as the first of the four
    // polls found at the end.
    emit f.handler.measurementsRead(time, { { "T", "21.5" } });
    QVERIFY(f.view.serverStatus.isEmpty());

    server.stop();
    // The status shows whole seconds, so the time read back may lie up to 999 ms before the real
    // one. A stop at 05.600 can be shown as 05, and the earliest time allowed is then 04.601.
    const QDateTime stopped = QDateTime::currentDateTime().addMSecs(-999);
    emit f.handler.measurementsRead(time.addSecs(1), { { "T", "21.6" } });
    emit f.handler.measurementsRead(time.addSecs(2), { { "T", "21.7" } });
    QVERIFY(f.view.serverProblem);
    // The folder's name is escaped, because a dot or another special character in it would
    // otherwise act as a pattern.
    const QRegularExpression told(
        QString("^Measurement server %1 not reachable since (.*); 2 polls kept locally$")
            .arg(QRegularExpression::escape(server.socketFolder())));
    const QRegularExpressionMatch match = told.match(f.view.serverStatus);
    QVERIFY2(match.hasMatch(), qPrintable(f.view.serverStatus));
    const QDateTime since = QDateTime::fromString(match.captured(1), "yyyy-MM-dd HH:mm:ss");
    QVERIFY2(since >= stopped && since <= QDateTime::currentDateTime(), qPrintable(match.captured(1)));
    // With the server away there is no connection to describe, so that text has to be emptied.
    QVERIFY(f.view.serverConnection.isEmpty());

    QVERIFY2(server.restart(&error), qPrintable(error));
    // This poll finds the server again and goes out with the two that waited, which makes the
    // three named in the status message.
    emit f.handler.measurementsRead(time.addSecs(3), { { "T", "21.8" } });
    // The line goes once the server takes the polls again.
    QVERIFY(!f.view.serverProblem);
    QCOMPARE(f.view.serverStatus, QString());
    QCOMPARE(f.view.statusMessages, QStringList { "3 polls sent to the server" });
    // One poll before the outage, two during it and one after: nothing was lost and nothing was
    // sent twice.
    QCOMPARE(server.query({ "SELECT count(*) FROM zeltra.measurement_metadata" }), QVariantList { 4 });
}

// A role that may only read: an error in the status bar and one box, the polls kept in the file.
void tst_MainWindowController::serverRefusalToldOnce()
{
    PostgresServer server;
    QString error;
    QVERIFY2(server.start(&error) && server.prepareSchema(&error), qPrintable(error));
    // The role can log in and read but has no right to write, so the connection works and the
    // storing is refused.
    server.query({ "CREATE ROLE reader LOGIN IN ROLE zeltra_reader" }, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Only the user in the URL changes; server and database stay the same.
    Fixture f(true, QString(server.url()).replace("zeltra@", "reader@"));
    QVERIFY(f.start());
    f.synchronise("Z43");
    const QDateTime time = QDateTime::currentDateTimeUtc();
    // Several polls are refused in a row, to show that the box comes once while the count in the
    // status line goes on.
    for (int poll = 0; poll < 3; ++poll)
        emit f.handler.measurementsRead(time.addSecs(poll), { { "T", "20" } });
    QVERIFY(f.view.serverProblem);
    QCOMPARE(f.view.serverStatus,
             QString("Measurement server %1 refuses the polls; 3 polls kept locally").arg(server.socketFolder()));
    // Counts the boxes that name the role needed for writing, so an unrelated message would not
    // disturb the result.
    QCOMPARE(std::count_if(f.view.messages.cbegin(), f.view.messages.cend(),
                           [](const auto &message) { return message.second.contains("zeltra_writer"); }),
             1);
    // The local file has the device, as the polls kept there belong to it.
    QCOMPARE(f.relay->file().loadDevices().size(), 1);
    QCOMPARE(server.query({ "SELECT count(*) FROM zeltra.measurement_metadata" }), QVariantList { 0 });
}

void tst_MainWindowController::appliesDisplayUnits()
{
    Fixture f;
    // The change is saved at once and passed on to the view, without waiting for the program to
    // end.
    emit f.view.pollutantUnitIndexChanged(1);
    QCOMPARE(f.settings.value("pollutant unit").toInt(), 1);
    QVERIFY(!f.view.displayUnits.ppm);
    QVERIFY(f.view.displayUnits.celsius);

    emit f.view.temperatureUnitIndexChanged(1);
    QCOMPARE(f.settings.value("temperature unit").toInt(), 1);
    QVERIFY(!f.view.displayUnits.celsius);

    // Switching pollutants back to ppm leaves the temperature as it was: the two choices do not
    // reset each other.
    emit f.view.pollutantUnitIndexChanged(0);
    QVERIFY(f.view.displayUnits.ppm);
    QVERIFY(!f.view.displayUnits.celsius);

    // Opening the graph has to work with no device read at all.
    emit f.view.showGraphClicked();
    QCOMPARE(f.view.calls.last(), QString("showGraphDialog"));
}

void tst_MainWindowController::restoresGraphSettings()
{
    // Nothing saved at all: every field has to come out with its default.
    Fixture fresh;
    emit fresh.view.showGraphClicked();
    const GraphSettings &first = fresh.view.shownGraphSettings;
    // No range saved: the view chooses the device's last stored day.
    QVERIFY(!first.from.isValid());
    QVERIFY(!first.to.isValid());
    QVERIFY(first.measurementTypes.isEmpty());
    QVERIFY(!first.manualRange);
    QVERIFY(first.showLatest);
    QCOMPARE(first.minimum, 0.0);
    QCOMPARE(first.maximum, 0.0);
    QVERIFY(first.ranges.isEmpty());

    // Its own settings, filled by hand with the keys that closing the graph writes.
    Fixture f;
    const QDateTime from(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC);
    f.settings.setValue("graph from", from);
    f.settings.setValue("graph to", from.addDays(2));
    f.settings.setValue("graph measurement types", QStringList { "T", "RH" });
    f.settings.setValue("graph range manual", true);
    f.settings.setValue("graph maximum range", 40.0);
    f.settings.setValue("graph minimum range", -5.0);
    f.settings.setValue("graph show latest measurements", false);
    // Edited by hand: a range that does not read is left out.
    f.settings.setValue("graph value ranges", QStringList { "ppm (O3)", "0", "0.1", "°C", "x", "1", "hPa" });
    emit f.view.showGraphClicked();
    const GraphSettings &shown = f.view.shownGraphSettings;
    QCOMPARE(shown.from, from);
    QCOMPARE(shown.to, from.addDays(2));
    QCOMPARE(shown.measurementTypes, QStringList({ "T", "RH" }));
    QVERIFY(shown.manualRange);
    QCOMPARE(shown.maximum, 40.0);
    QCOMPARE(shown.minimum, -5.0);
    QVERIFY(!shown.showLatest);
    // The list holds groups of three: name, minimum, maximum. The first reads; "°C" has "x" for
    // its minimum and is dropped; "hPa" has no numbers after it and is dropped too.
    QCOMPARE(shown.ranges, ValueRanges({ { "ppm (O3)", { 0.0, 0.1 } } }));
}

void tst_MainWindowController::storesGraphSettings()
{
    Fixture f;
    // The fake hands this out as the state of the graph dialog when it closes, so filling it plays
    // the operator's choices.
    GraphSettings &answer = f.view.graphAnswer;
    answer.from = QDateTime(QDate(2024, 4, 1), QTime(12, 0), Qt::UTC);
    answer.to = answer.from.addSecs(3600);
    answer.measurementTypes = QStringList { "NO2" };
    answer.manualRange = true;
    answer.showLatest = false;
    answer.minimum = 1.5;
    answer.maximum = 9.5;
    // Values such as 0.1 and 500.125 are there to show that the way through the settings and back
    // does not change them.
    answer.ranges
        = { { "°C", { -5.0, 40.0 } }, { "ppm (CO2)", { 400.0, 500.125 } }, { "ppm (O3)", { 0.0, 0.1 } } };
    // Closing the dialog is the moment at which its state is saved; opening it again below reads
    // it back.
    emit f.view.graphDialogClosed();

    QCOMPARE(f.settings.value("graph from").toDateTime(), answer.from);
    QCOMPARE(f.settings.value("graph to").toDateTime(), answer.to);
    QCOMPARE(f.settings.value("graph measurement types").toStringList(), answer.measurementTypes);
    QCOMPARE(f.settings.value("graph range manual").toBool(), true);
    QCOMPARE(f.settings.value("graph maximum range").toDouble(), 9.5);
    QCOMPARE(f.settings.value("graph minimum range").toDouble(), 1.5);
    QCOMPARE(f.settings.value("graph show latest measurements").toBool(), false);
    // Each axis's own range comes back as it was left.
    emit f.view.showGraphClicked();
    QCOMPARE(f.view.shownGraphSettings.ranges, answer.ranges);
}

// No graphical session is needed, because the view is a fake without widgets. The event loop it
// provides still runs the timers and the delayed close.
QTEST_GUILESS_MAIN(tst_MainWindowController)
#include "tst_mainwindowcontroller.moc"
