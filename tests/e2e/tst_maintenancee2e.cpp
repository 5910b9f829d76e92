// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/mainwindowcontroller.h"
#include "serial/serialporthandler.h"
#include "serial/serialportjobwriteeepromblock.h"
#include "serial/serialportqueue.h"
#include "storage/localstoragesqlite.h"
#include "support/eventloopwait.h"
#include "support/fakemainwindow.h"
#include "support/fakesettings.h"
#include "support/simulatorprocess.h"
#include "support/testfiles.h"
#include "support/workfolder.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

namespace
{

// Runs the controller without a window through log saving, EEPROM backup and restore, firmware
// update and measurement export, and checks the results from outside. A Session joins a simulator
// process, the real serial layers and a SQLite store to a fake view. A test sets the view's
// answers first, then emits one of its signals. For a device operation the emulated wait dialog
// runs the event loop inside that emit, so the checks can follow it directly. Results are compared
// with the simulator's dumps or with values worked out in the test.
constexpr int answerTimeoutMs = 20000;
// 1024 block exchanges, slower still under the sanitizers.
constexpr int operationTimeoutMs = 240000;
constexpr int imageSize = 65536;

using CsvRows = QVector<QStringList>;

QString python()
{
    // Empty when there is no python3 on the path; the tests that read a CSV file skip themselves
    // then.
    return QStandardPaths::findExecutable("python3");
}

// The file as Python's csv module reads it: a standard reader, not ours.
CsvRows readCsv(const QString &fileName)
{
    QProcess process;
    // The arguments go as a list without a shell, so spaces in the file name do no harm.
    // strict=True makes the reader raise an error on malformed CSV, which ends Python with a
    // non-zero exit code.
    process.start(python(),
                  { "-c",
                    "import csv, json, sys\n"
                    "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                    "    json.dump(list(csv.reader(f, strict=True)), sys.stdout)\n",
                    fileName });
    CsvRows rows;
    // A script that fails, cannot start or takes too long gives no rows. Callers must compare the
    // row count before they index, so that this ends as a failed check and not as an access out of
    // range.
    if (!process.waitForFinished(answerTimeoutMs) || process.exitCode() != 0)
        return rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(process.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields.append(field.toString());
        rows.append(fields);
    }
    return rows;
}

// A field of ours holds a value with six significant digits.
QString written(double value)
{
    // QString::number() ignores the locale, so the decimal sign is a point everywhere. Large
    // values turn to exponents: 625 ppm of CO2 is 625 * 1800 = 1125000, written as 1.125e+06.
    return QString::number(value, 'g', 6);
}

// How the sample catalogue's model shows a reading in °F and µg/m³: its title and value, worked out by hand.
struct Shown {
    QString title;
    // Takes the value as stored and returns it as exported, e.g. 20 °C gives 20 * 9 / 5 + 32 = 68.
    std::function<double(double)> value;
};

const QHash<QString, Shown> &shownInFahrenheitAndMicrograms()
{
    const auto same = [](double value) { return value; };
    static const QHash<QString, Shown> shown {
        { "T", { "Temperature", [](double celsius) { return celsius * 9 / 5 + 32; } } },
        { "TDEV", { "Device temperature", same } },
        { "RH", { "Humidity", same } },
        { "P", { "Pressure", same } },
        { "CO2", { "CO2", [](double ppm) { return ppm * 1800; } } },
        { "NO2", { "NO2", [](double ppb) { return ppb * 1.88; } } },
        { "O3", { "O3", same } },
        { "PM25", { "PM2.5", same } },
        { "PM10", { "PM10", same } },
        { "WD", { "Wind direction", same } },
        { "WS", { "Wind speed", same } },
        { "RAIN", { "Rain", same } },
        { "SOLAR", { "Solar radiation", same } },
        { "FLOW", { "Sample flow", same } },
        // Not in the catalogue: its name and value as stored.
        { "EXTRA", { "EXTRA", same } },
    };
    return shown;
}

} // namespace

// The controller on the real device layers and database, with the view's double as its window.
struct Session {
    explicit Session(const QStringList &options = {})
        : options(options)
    {
        view.emulateWaitDialog = true;
        // As the window's modal loop: the device's reports arrive while the opening slot waits.
        view.whileWaiting = [this] {
            // The wait is bounded, so an operation that never closes its dialog ends in a warning
            // here and then fails the test's own check of waitDialogOpen.
            if (!EventLoopWait::until([this] { return !view.waitDialogOpen; }, operationTimeoutMs))
                qWarning("The wait dialog is still open");
        };
    }

    bool start()
    {
        // The storage path must be set before initialize(), so that the database lands in this
        // session's own folder.
        settings.setValue("local storage path", dir.path());
        // The order matters: the controller is initialised only when the simulator has started.
        if (!simulator.start(options) || !controller.initialize())
            return false;
        emit view.connectClicked(simulator.portPath());
        return EventLoopWait::until([this] { return view.connected; }, answerTimeoutMs);
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    QStringList options;
    SimulatorProcess simulator;
    // Declared before the storage and the controller, so it is destroyed after them and the folder
    // is removed only once they are gone.
    QTemporaryDir dir;
    FakeSettings settings;
    FakeMainWindow view;
    QSharedPointer<SerialPortQueue> queue { new SerialPortQueue(nullptr) };
    SerialPortHandler handler { queue };
    LocalStorageSqlite storage;
    // Declared last because it takes pointers to the members above: it is built after them and
    // destroyed before them.
    MainWindowController controller { &view, &handler, &settings, &storage };
};

class tst_MaintenanceE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void savedLogEqualsDeviceLog();
    void backupAndRestoreImage();
    void firmwareUpdateDeliversFile();
    void exportGivesAlignedColumnsInChosenUnits();

private:
    WorkFolder workFolder;
};

void tst_MaintenanceE2e::initTestCase()
{
    // A queued signal can carry this type only once it is registered, so this comes before any
    // session runs.
    qRegisterMetaType<QVector<LogValue>>();
    QVERIFY(workFolder.enterWithSampleCatalogue());
}

void tst_MaintenanceE2e::savedLogEqualsDeviceLog()
{
    if (python().isEmpty())
        QSKIP("python3 is needed to read the CSV file back");
    Session s({ "--log-entries", "12", "--chunked" });
    QVERIFY(s.start());
    s.view.saveFileAnswer = s.path("log.csv");

    emit s.view.startReadingLogClicked();

    QVERIFY(!s.view.waitDialogOpen);
    QCOMPARE(s.view.messages, QVector<FakeMainWindow::Message>());
    QVERIFY(s.view.readLogEnabled);
    const CsvRows rows = readCsv(s.path("log.csv"));
    QStringList device = QString::fromUtf8(s.simulator.dump("log.txt")).split('\n', Qt::SkipEmptyParts);
    // The titles and the 12 entries.
    QCOMPARE(device.size(), 13);
    QCOMPARE(rows.size(), device.size());
    QCOMPARE(rows.at(0), device.at(0).split(','));
    for (int i = 1; i < rows.size(); ++i) {
        QStringList expected = device.at(i).split(',');
        // The device's time is taken as UTC and expected in local time: 12:00 in the dump becomes
        // 14:00 in the file on a machine two hours ahead of UTC.
        QDateTime time = QDateTime::fromString(expected.at(0), Qt::ISODate);
        time.setTimeSpec(Qt::UTC);
        expected[0] = time.toLocalTime().toString(Qt::ISODate);
        for (int field = 1; field < expected.size(); ++field)
            expected[field] = written(expected.at(field).toDouble());
        QCOMPARE(rows.at(i), expected);
    }
}

void tst_MaintenanceE2e::backupAndRestoreImage()
{
    Session s;
    QVERIFY(s.start());
    const QByteArray original = s.simulator.dump("eeprom.bin");
    QCOMPARE(original.size(), imageSize);
    const QString backup = s.path("eeprom.dat");
    s.view.saveFileAnswer = backup;

    emit s.view.backupEepromClicked();

    QVERIFY(!s.view.waitDialogOpen);
    QCOMPARE(s.view.messages, QVector<FakeMainWindow::Message>());
    // The backup file is the image's length as four big-endian bytes, 00 01 00 00 for 65536,
    // followed by the image itself, 65540 bytes in all.
    QByteArray length(4, Qt::Uninitialized);
    qToBigEndian<quint32>(imageSize, length.data());
    QVERIFY(TestFiles::readAll(backup) == length + original);

    // Change the first, a middle and the last block behind the controller's back.
    QSignalSpy written(s.queue.data(), &SerialPortQueue::eepromBlockWritten);
    QByteArray changed = original;
    // Blocks are 64 bytes long: block 500 starts at byte 32000, and block 1023 covers 65472 to
    // 65535, the end of the image.
    for (const ushort block : { 0, 500, 1023 }) {
        QByteArray bytes = original.mid(block * 64, 64);
        // XOR with a non-zero value changes every byte whatever it held, so each of the three
        // blocks is sure to differ from the backup.
        for (char &byte : bytes)
            byte = char(byte ^ 0x5a);
        changed.replace(block * 64, 64, bytes);
        s.queue->addJob(QSharedPointer<SerialPortJobWriteEepromBlock>::create(s.queue->serialPort().data(),
                                                                              block, bytes, 0));
    }
    // The restore may start only after all three writes are reported; otherwise it could run on a
    // device that still equals the backup and prove nothing.
    QVERIFY(EventLoopWait::until([&] { return written.count() == 3; }, answerTimeoutMs));
    QVERIFY(changed != original);

    s.view.openFileAnswer = backup;
    s.view.yesNoAnswer = true;
    emit s.view.restoreEepromFromBackupClicked();

    QVERIFY(!s.view.waitDialogOpen);
    const QString told
        = "The EEPROM was restored from " + backup + " and read back: the device now holds exactly the file.";
    // The expected list stands in parentheses because the preprocessor would otherwise split the
    // macro's arguments at the commas inside the braces.
    QCOMPARE(s.view.messages, (QVector<FakeMainWindow::Message> { { QMessageBox::Information, told } }));
    // Stopped first, so that the dump compared is the final state of the device.
    QVERIFY(s.simulator.stop());
    QVERIFY(s.simulator.dump("eeprom.bin") == original);
}

void tst_MaintenanceE2e::firmwareUpdateDeliversFile()
{
    Session s({ "--reset-delay", "200", "--boot-window", "3000" });
    QVERIFY(s.start());
    QByteArray firmware(1000, Qt::Uninitialized);
    // Consecutive bytes step by 31 and wrap at 256: 17, 48, 79 and so on. As 31 is odd, any 256
    // bytes in a row all differ, so a stretch dropped or moved by less than that changes the
    // image.
    for (int i = 0; i < firmware.size(); ++i)
        firmware[i] = char(i * 31 + 17);
    QVERIFY(TestFiles::writeFile(s.path("update.bin"), firmware));
    s.view.yesNoAnswer = true;
    s.view.openFileAnswer = s.path("update.bin");

    emit s.view.updateFirmwareClicked();

    QVERIFY(!s.view.waitDialogOpen);
    QCOMPARE(s.view.messages,
             QVector<FakeMainWindow::Message>({ { QMessageBox::Information, "Firmware updated" } }));
    QVERIFY(!s.view.connected);
    QVERIFY(s.simulator.stop());
    QVERIFY(s.simulator.dump("firmware.bin") == firmware);
}

void tst_MaintenanceE2e::exportGivesAlignedColumnsInChosenUnits()
{
    if (python().isEmpty())
        QSKIP("python3 is needed to read the CSV file back");
    Session s;
    QVERIFY(s.start());
    const QVector<StoredDevice> devices = s.storage.loadDevices();
    QCOMPARE(devices.size(), 1);
    const qint64 deviceId = devices.at(0).id;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Queries the database anew at each call, which lets the waits below watch polls arrive.
    const auto records
        = [&] { return s.storage.loadMeasurements(now.addDays(-1), now.addDays(1), deviceId); };
    QVERIFY(EventLoopWait::until([&] { return records().size() == 1; }, answerTimeoutMs));
    // The first poll comes with the connection; the second is asked for directly rather than by
    // waiting for the timer to run out.
    s.controller.onMeasurementTimer();
    QVERIFY(EventLoopWait::until([&] { return records().size() == 2; }, answerTimeoutMs));
    // A poll lacking readings, with one the device never reported, after the live ones.
    QVERIFY(s.storage.addPoll(deviceId, { MeasurementState::Ready, now.addSecs(1) },
                              { { "EXTRA", true, 7 }, { "T", true, 20 } }));
    // Index 1 stands for °F and for µg/m³ here, which the check of displayUnits further down
    // confirms.
    s.view.setTemperatureUnitIndex(1);
    s.view.setPollutantUnitIndex(1);

    s.view.exportAccepted = true;
    s.view.exportAnswer.from = now.addDays(-1);
    s.view.exportAnswer.to = now.addDays(1);
    s.view.exportAnswer.deviceId = deviceId;
    // Loaded after addPoll(), so that EXTRA is among the chosen types.
    s.view.exportAnswer.measurementTypes = s.storage.loadMeasurementTypes(deviceId).values();
    s.view.saveFileAnswer = s.path("measurements.csv");
    emit s.view.exportLocalMeasurementsToCsvClicked();

    QCOMPARE(s.view.messages, QVector<FakeMainWindow::Message>());
    const CsvRows rows = readCsv(s.path("measurements.csv"));
    const QVector<MeasurementRecord> stored = records();
    QCOMPARE(stored.size(), 3);
    QCOMPARE(rows.size(), 1 + stored.size());
    // The expected column order: the readings of the first live poll as stored, then EXTRA, which
    // no live poll holds.
    QStringList names;
    for (const MeasurementReading &reading : stored.at(0).readings)
        names.append(reading.name);
    names.append("EXTRA");
    const QHash<QString, Shown> &shown = shownInFahrenheitAndMicrograms();
    QStringList header { "Timestamp" };
    for (const QString &name : names) {
        // Checked before use, since QHash::value() would return an empty function for an unknown
        // name, and calling that throws.
        QVERIFY2(shown.contains(name), qPrintable(name));
        header.append(shown.value(name).title);
    }
    QCOMPARE(rows.at(0), header);
    QVERIFY(header.contains("Temperature"));

    const DisplayUnits units = s.view.displayUnits;
    QVERIFY(!units.celsius && !units.ppm);
    for (int i = 0; i < stored.size(); ++i) {
        // Starts with an empty field for every column, so a reading that a poll lacks must leave a
        // gap and not shift the others. The third poll has only its time, 68 under Temperature and
        // 7 under EXTRA.
        QStringList expected;
        for (int field = 0; field < header.size(); ++field)
            expected.append(QString());
        expected[0] = stored.at(i).timestamp.toLocalTime().toString(Qt::ISODate);
        // Each reading goes to the column of its name, whatever its place in the poll; the 1 steps
        // over Timestamp.
        for (const MeasurementReading &reading : stored.at(i).readings)
            expected[1 + names.indexOf(reading.name)] = written(shown.value(reading.name).value(reading.value));
        QCOMPARE(rows.at(1 + i), expected);
    }
}

// The view is a double without widgets, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(tst_MaintenanceE2e)
#include "tst_maintenancee2e.moc"
