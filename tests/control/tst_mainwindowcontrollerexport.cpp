// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/controllerfixture.h"
#include "support/eventloopwait.h"
#include "support/testfiles.h"
#include "support/workfolder.h"

#include "export/measurementexport.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace
{

// The display names are picked for what they do to a CSV header. "Humidity, relative" holds the
// separator, so it must be quoted, and the XML entity &quot; is a real quote once parsed, so the
// header must double it: "Pressure ""abs""" in the expected files.
const char catalogue[] = R"(<?xml version="1.0"?>
<ZeltraConfig><Devices>
  <Device name="ZT-100">
    <Configuration><ConfigurationItemGroup group="Line">
      <ConfigurationItem type="int" min="0" max="9" name="Address" alias="addr"/>
    </ConfigurationItemGroup></Configuration>
    <Measurements>
      <Measurement name="T" type="air temperature" unit="c" displayName="Temperature"/>
      <Measurement name="RH" type="air humidity" unit="rh" displayName="Humidity, relative"/>
      <Measurement name="P" type="air pressure" unit="mbar" displayName="Pressure &quot;abs&quot;"/>
      <Measurement name="CO2" type="pollutant" unit="ppm" displayName="CO2"/>
    </Measurements>
  </Device>
</Devices></ZeltraConfig>
)";

// Given in UTC, so it does not depend on the time zone that initTestCase sets after this constant
// has been built. 11:05 here is 13:05 in the local time stamps expected below.
const QDateTime first(QDate(2019, 3, 4), QTime(11, 5), Qt::UTC);

} // namespace

// A started controller over a database of polls that do not all hold the same readings.
struct Fixture : ControllerFixture {
    // The device must be stored before the polls, because addPoll and the selection both use
    // deviceId. The member initialisers have run before this body, so their defaults do not
    // overwrite what is assigned here.
    Fixture()
        : ControllerFixture(true)
    {
        started = controller.initialize();
        const DeviceDetails device { "S1", "H1", "Z1", "ZT-100" };
        storage.addDevice(device, deviceId);
        addPoll(0, { { "RH", true, 40 }, { "T", true, 21.5 } });
        addPoll(10, { { "RH", true, 41 } });
        addPoll(20, { { "T", true, 22 }, { "P", true, 1013.25 }, { "RH", true, 42 } });
        addPoll(30, { { "CO2", true, 400 } });
        selection.from = first;
        // The range ends exactly on the fourth poll, at 30 minutes. Its row at 13:35 in the
        // expected files shows that the end of the range is included.
        selection.to = first.addSecs(30 * 60);
        selection.deviceId = deviceId;
        // CO2 is left out on purpose: it is the one reading of the fourth poll, which therefore
        // gives a row without values. The order differs from the catalogue's, so the columns show
        // which of the two orders is followed.
        selection.measurementTypes = QStringList { "RH", "T", "P" };
        view.exportAccepted = true;
        view.saveFileAnswer = dir.filePath("measurements.csv");
        // As the window's modal wait dialog does, the events run until the export closes it.
        view.emulateWaitDialog = true;
        // Runs while the wait dialog is open. The flag cancelAtOnce is read at that moment, so a
        // test may set it after the fixture is built. With it set, the dialog is closed before the
        // export gets any events here, and the wait ends at once; otherwise it lasts until the
        // dialog closes, 60 seconds at most.
        view.whileWaiting = [this] {
            if (cancelAtOnce)
                view.closeWaitDialog();
            EventLoopWait::until([this] { return !view.waitDialogOpen; }, 60000);
        };
    }

    // Minutes count from the first poll, so 10 stands for 11:15 UTC.
    void addPoll(int minutes, const QVector<MeasurementReading> &readings)
    {
        storage.addPoll(deviceId, { MeasurementState::Ready, first.addSecs(minutes * 60) }, readings);
    }

    // The answer has to be in place before the signal, since the controller asks for it while the
    // signal is being handled. The tests look at files and messages straight after this returns.
    void exportAnswering(const ExportSelection &answer)
    {
        view.exportAnswer = answer;
        emit view.exportLocalMeasurementsToCsvClicked();
    }

    bool started = false;
    bool cancelAtOnce = false;
    qint64 deviceId = 0;
    ExportSelection selection;
};

// Qt Test calls a slot once for each row made by the slot of the same name with _data added. The
// tests build a new Fixture per run, so settings, polls and files do not carry over from one row
// to the next.
class tst_MainWindowControllerExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void writesAlignedColumns_data();
    void writesAlignedColumns();
    void fileChoicesRemembered();
    void reportsNothingFound_data();
    void reportsNothingFound();
    void writesNothingWhenCancelled_data();
    void writesNothingWhenCancelled();
    void reportsUnwritableFile();
    void cancelKeepsEarlierFile();

private:
    WorkFolder workFolder;
};

// Qt Test runs this before the first test. The sign in a POSIX TZ value is reversed: ZLT-2 is a
// zone two hours ahead of UTC. Both the zone and the catalogue must be there before a Fixture
// starts its controller.
void tst_MainWindowControllerExport::initTestCase()
{
    // Two hours east of UTC all year, so local time stamps are known without a calendar.
    qputenv("TZ", "ZLT-2");
    QVERIFY(workFolder.enter(catalogue));
}

void tst_MainWindowControllerExport::writesAlignedColumns_data()
{
    // The column names and types must match the QFETCH lines of writesAlignedColumns exactly, or
    // the fetch fails at run time.
    QTest::addColumn<int>("temperatureUnit");
    QTest::addColumn<bool>("utcTimes");
    QTest::addColumn<bool>("unitTitles");
    QTest::addColumn<bool>("fullPrecision");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QByteArray>("expected");
    const QStringList asStored { "RH", "T", "P" };
    // Columns in the order chosen; a missing reading is an empty field, and a poll of unselected
    // readings only is a row of empty fields.
    QTest::newRow("celsius") << 0 << false << false << false << asStored
                             << QByteArray(
                                    "Timestamp,\"Humidity, relative\",Temperature,\"Pressure \"\"abs\"\"\"\n"
                                    "2019-03-04T13:05:00,40,21.5,\n"
                                    "2019-03-04T13:15:00,41,,\n"
                                    "2019-03-04T13:25:00,42,22,1013.25\n"
                                    "2019-03-04T13:35:00,,,\n");
    // Only the temperature column changes with the unit: 21.5 * 1.8 + 32 = 70.7 and 22 * 1.8 + 32
    // = 71.6.
    QTest::newRow("fahrenheit")
        << 1 << false << false << false << asStored
        << QByteArray("Timestamp,\"Humidity, relative\",Temperature,\"Pressure \"\"abs\"\"\"\n"
                      "2019-03-04T13:05:00,40,70.7,\n"
                      "2019-03-04T13:15:00,41,,\n"
                      "2019-03-04T13:25:00,42,71.6,1013.25\n"
                      "2019-03-04T13:35:00,,,\n");
    // The degree sign is written as its two UTF-8 bytes. The literal is split before the F because
    // a hex escape takes in every hex digit that follows, and F is one.
    QTest::newRow("fahrenheit, utc, unit titles")
        << 1 << true << true << false << asStored
        << QByteArray("Timestamp,\"Humidity, relative (%RH)\",Temperature (\xc2\xb0"
                      "F),\"Pressure \"\"abs\"\" (mbar)\"\n"
                      "2019-03-04T11:05:00Z,40,70.7,\n"
                      "2019-03-04T11:15:00Z,41,,\n"
                      "2019-03-04T11:25:00Z,42,71.6,1013.25\n"
                      "2019-03-04T11:35:00Z,,,\n");
    // UTC stamps end in Z and are two hours behind the local ones, 11:05 for 13:05.
    QTest::newRow("utc only") << 0 << true << false << false << asStored
                              << QByteArray(
                                     "Timestamp,\"Humidity, relative\",Temperature,\"Pressure \"\"abs\"\"\"\n"
                                     "2019-03-04T11:05:00Z,40,21.5,\n"
                                     "2019-03-04T11:15:00Z,41,,\n"
                                     "2019-03-04T11:25:00Z,42,22,1013.25\n"
                                     "2019-03-04T11:35:00Z,,,\n");
    // Every digit of the single-precision Fahrenheit factor, and the milliseconds.
    QTest::newRow("fahrenheit, full precision, another order")
        << 1 << false << false << true << QStringList { "P", "T", "RH" }
        << QByteArray("Timestamp,\"Pressure \"\"abs\"\"\",Temperature,\"Humidity, relative\"\n"
                      "2019-03-04T13:05:00.000,,70.69999897480011,40\n"
                      "2019-03-04T13:15:00.000,,,41\n"
                      "2019-03-04T13:25:00.000,1013.25,71.59999895095825,42\n"
                      "2019-03-04T13:35:00.000,,,\n");
}

void tst_MainWindowControllerExport::writesAlignedColumns()
{
    QFETCH(int, temperatureUnit);
    QFETCH(bool, utcTimes);
    QFETCH(bool, unitTitles);
    QFETCH(bool, fullPrecision);
    QFETCH(QStringList, types);
    QFETCH(QByteArray, expected);
    Fixture f;
    f.selection.utcTimes = utcTimes;
    f.selection.unitTitles = unitTitles;
    // With full precision the factor 1.8 shows its single-precision value, about 1.79999995: 21.5
    // times that plus 32 is 70.69999897480011, where the shorter form gives 70.7.
    f.selection.fullPrecision = fullPrecision;
    f.selection.measurementTypes = types;
    QVERIFY(f.started);
    // The unit is no part of the selection. It reaches the controller through the window's own
    // signal, so it has to be sent before the export starts.
    emit f.view.temperatureUnitIndexChanged(temperatureUnit);
    // An earlier file of that name is replaced.
    QFile old(f.view.saveFileAnswer);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old content is longer than any expected file, so a tail left over from it would show in
    // the comparison.
    old.write(QByteArray(5000, 'x'));
    old.close();

    f.exportAnswering(f.selection);

    QVERIFY(f.view.messages.isEmpty());
    QCOMPARE(TestFiles::readAll(f.view.saveFileAnswer), expected);
    QCOMPARE(f.settings.value("measurement export filename").toString(), f.view.saveFileAnswer);
}

// Checks the options the export dialog is opened with. An export with exportAccepted off serves as
// a probe: the dialog is offered its values, which land in exportOffered, and is then cancelled.
void tst_MainWindowControllerExport::fileChoicesRemembered()
{
    Fixture f;
    f.view.exportAccepted = false;
    f.exportAnswering(f.selection);
    // Off until chosen, so that the file stays as scripts know it.
    QVERIFY(!f.view.exportOffered.utcTimes);
    QVERIFY(!f.view.exportOffered.unitTitles);
    QVERIFY(!f.view.exportOffered.fullPrecision);

    f.view.exportAccepted = true;
    ExportSelection chosen = f.selection;
    chosen.utcTimes = true;
    chosen.fullPrecision = true;
    // Accepting the dialog is what stores the options. The stamp combines both choices: .000 from
    // full precision and Z from UTC.
    f.exportAnswering(chosen);
    QVERIFY(TestFiles::readAll(f.view.saveFileAnswer).contains("\n2019-03-04T11:05:00.000Z,"));

    // A cancelled dialog changes nothing.
    f.view.exportAccepted = false;
    // The answer handed in here has the options off. As the dialog is cancelled, the next lines
    // must still find the earlier choices, both in the offer and in the settings.
    f.exportAnswering(f.selection);
    QVERIFY(f.view.exportOffered.utcTimes);
    QVERIFY(!f.view.exportOffered.unitTitles);
    QVERIFY(f.view.exportOffered.fullPrecision);
    QCOMPARE(f.settings.value("export utc time stamps").toBool(), true);
    QCOMPARE(f.settings.value("export unit titles").toBool(), false);

    // Local times with their offset, two hours east.
    f.view.exportAccepted = true;
    // Full precision stays on from the earlier choice, which is why the stamp has milliseconds in
    // front of its offset.
    chosen.utcTimes = false;
    chosen.localOffsets = true;
    f.exportAnswering(chosen);
    QVERIFY(TestFiles::readAll(f.view.saveFileAnswer).contains("\n2019-03-04T13:05:00.000+02:00,"));
    f.view.exportAccepted = false;
    f.exportAnswering(f.selection);
    QVERIFY(f.view.exportOffered.localOffsets);
    QCOMPARE(f.settings.value("export local offsets").toBool(), true);
}

void tst_MainWindowControllerExport::reportsNothingFound_data()
{
    QTest::addColumn<bool>("laterRange");
    QTest::addColumn<bool>("noTypes");
    QTest::newRow("no polls in the range") << true << false;
    QTest::newRow("no type selected") << false << true;
}

void tst_MainWindowControllerExport::reportsNothingFound()
{
    QFETCH(bool, laterRange);
    QFETCH(bool, noTypes);
    Fixture f;
    ExportSelection answer = f.selection;
    // Moves the start one second past the end, to 11:35:01 against 11:35:00, so that no poll can
    // fall into the range.
    if (laterRange)
        answer.from = answer.to.addSecs(1);
    if (noTypes)
        answer.measurementTypes.clear();
    f.exportAnswering(answer);
    QCOMPARE(f.view.messages,
             QVector<FakeMainWindow::Message>(
                 { { QMessageBox::Information, "No measurements found from given time period" } }));
    // The empty result has to be noticed before a file name is asked for.
    QVERIFY(!f.view.calls.contains("getSaveFileName"));
}

void tst_MainWindowControllerExport::writesNothingWhenCancelled_data()
{
    QTest::addColumn<bool>("dialogAccepted");
    QTest::newRow("export dialog cancelled") << false;
    QTest::newRow("save dialog cancelled") << true;
}

void tst_MainWindowControllerExport::writesNothingWhenCancelled()
{
    QFETCH(bool, dialogAccepted);
    Fixture f;
    f.view.exportAccepted = dialogAccepted;
    // An empty answer stands for a cancelled save dialog. In the row where the export dialog
    // itself is cancelled it is not reached, which the check on getSaveFileName below confirms.
    f.view.saveFileAnswer.clear();
    f.exportAnswering(f.selection);
    QVERIFY(f.view.messages.isEmpty());
    QCOMPARE(f.view.calls.contains("getSaveFileName"), dialogAccepted);
    QCOMPARE(QDir(f.dir.path()).entryList({ "*.csv" }), QStringList());
    QVERIFY(!f.settings.values.contains("measurement export filename"));
}

void tst_MainWindowControllerExport::reportsUnwritableFile()
{
    Fixture f;
    // The folder "missing" is not created, so the file cannot be opened and the system's reason
    // ends the message.
    f.view.saveFileAnswer = f.dir.filePath("missing/measurements.csv");
    f.exportAnswering(f.selection);
    QCOMPARE(
        f.view.messages,
        QVector<FakeMainWindow::Message>({ { QMessageBox::Critical,
                                             "Unable to save measurements to file " + f.view.saveFileAnswer
                                                 + ": No such file or directory" } }));
}

void tst_MainWindowControllerExport::cancelKeepsEarlierFile()
{
    Fixture f;
    QVERIFY(TestFiles::writeFile(f.view.saveFileAnswer, "earlier"));
    // Takes effect when the wait dialog opens, so the export has started by the time it is
    // cancelled.
    f.cancelAtOnce = true;
    f.exportAnswering(f.selection);
    QCOMPARE(f.view.waitReason, WaitDialogReason::ExportingMeasurements);
    // The export ends and is gone.
    QVERIFY(EventLoopWait::until([&] { return !f.controller.findChild<MeasurementExport *>(); }));
    QVERIFY(f.view.messages.isEmpty());
    QCOMPARE(TestFiles::readAll(f.view.saveFileAnswer), QByteArray("earlier"));
    // The trailing star also matches a temporary file named after the target with a suffix, so a
    // leftover of that kind fails the test.
    QCOMPARE(QDir(f.dir.path()).entryList({ "*.csv*" }, QDir::Files), QStringList { "measurements.csv" });
}

// Uses a core application without a GUI, so no display is needed; QMessageBox serves here for its
// icon values alone. The moc file is included because the class with Q_OBJECT is declared in this
// source file.
QTEST_GUILESS_MAIN(tst_MainWindowControllerExport)
#include "tst_mainwindowcontrollerexport.moc"
