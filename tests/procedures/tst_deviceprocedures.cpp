// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/configurationloader.h"
#include "common/eeprombackupfile.h"
#include "procedures/applyvaluesprocedure.h"
#include "procedures/commitprocedure.h"
#include "procedures/connectprocedure.h"
#include "procedures/eeprombackupprocedure.h"
#include "procedures/eepromrestoreprocedure.h"
#include "procedures/eraselogprocedure.h"
#include "procedures/firmwareupdateprocedure.h"
#include "procedures/identifyprocedure.h"
#include "procedures/readconfigurationprocedure.h"
#include "procedures/readlogprocedure.h"
#include "procedures/readmeasurementsprocedure.h"
#include "procedures/setclockprocedure.h"
#include "support/devicestack.h"
#include "support/simulatorprocess.h"

#include <QtTest>

namespace
{

// This limit holds for one call of run(), not for a whole test: a test that runs a backup and then
// a restore gets the two minutes afresh for the second one.
constexpr int timeoutMs = 120000;
// These go in front of the row's own options in firmwareUpdate(), so the row "restarts at once"
// hands the simulator --reset-delay twice, with its own 0 last.
const QStringList restartFast { "--reset-delay", "200", "--boot-window", "3000" };

// What one procedure left behind: its final result and the percentages in the order they were
// reported, repeats included, so tests can check the order as well as the end.
struct Run {
    JobResult result;
    QVector<int> progress;
};

// exec() blocks until the procedure has ended, while signals and timers are still delivered. That
// is why the handlers are connected and the timer is started before it: anything connected later
// would see none of the run.
Run run(DeviceProcedure &procedure)
{
    Run run;
    QObject::connect(&procedure, &DeviceProcedure::progress,
                     [&](int percentage) { run.progress.append(percentage); });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // A procedure that hangs is ended through its own cancel(), so exec() returns and the test
    // goes on to report a failure.
    QObject::connect(&giveUp, &QTimer::timeout, &procedure, &DeviceProcedure::cancel);
    giveUp.start(timeoutMs);
    run.result = procedure.exec();
    // A single-shot timer is inactive once it has fired, so this tells a run that was given up
    // from one that ended by itself. The result is replaced because cancel() alone would give
    // Cancelled, which is just what cancelledBackupLeavesQueueFree() expects, and a hanging backup
    // would pass there.
    if (!giveUp.isActive())
        run.result = { JobResult::Failed, QStringLiteral("the test gave up waiting") };
    return run;
}

// Most tests need this first. The procedure is gone when the function returns; what later
// procedures rely on stays with stack.handler, so they must be built on the same stack.
bool connectDevice(DeviceStack &stack)
{
    ConnectProcedure connect(&stack.handler);
    return run(connect).result.succeeded();
}

// The step of 31 is odd, so any 256 bytes in a row are all different before the pattern repeats.
// With seed 5 it begins 5, 36, 67, and at i = 9 the sum 284 wraps to 28. Bytes lost, doubled or
// shifted by less than 256 places therefore show up in a comparison.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + seed);
    return bytes;
}

// QMap::value() gives a default-constructed definition when the catalogue holds no ZT-500, so a
// catalogue that could not be read is not reported here but first shows in the test that uses the
// model.
DeviceDefinition sampleModel()
{
    QMap<QString, DeviceDefinition> catalogue;
    ConfigurationLoader().load(catalogue, QStringLiteral(ZELTRA_SAMPLE_CATALOGUE));
    return catalogue.value(QStringLiteral("ZT-500"));
}

} // namespace

// Every procedure against the simulated transmitter, with its faults.
class TestDeviceProcedures : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the slot ending in _data first and then runs the slot of the same name once
    // per row. The two names must stay paired, and QFETCH must name a column with the type it was
    // added with.
    void identify_data();
    void identify();
    void silentDeviceIsNoAnswer();
    void applyValuesTakesWhatTheDeviceStored();
    void wrongValueSendsNothing();
    void readMeasurements();
    void readLog_data();
    void readLog();
    void failedLogReadKeepsEntriesBefore();
    void logWithoutLogOption_data();
    void logWithoutLogOption();
    void eraseLog();
    void commandTheDeviceLacksFailsAtOnce_data();
    void commandTheDeviceLacksFailsAtOnce();
    void unansweredCommandSaysItTriesAgain();
    void setClockCommitsAndReadsBack();
    void backupAndVerifiedRestore_data();
    void backupAndVerifiedRestore();
    void incompleteImageSendsNothing();
    void cancelledBackupLeavesQueueFree();
    void lostLineEndsBackup();
    void firmwareUpdate_data();
    void firmwareUpdate();
    void portThatDoesNotOpen_data();
    void portThatDoesNotOpen();
};

void TestDeviceProcedures::identify_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("plain") << QStringList();
    QTest::newRow("chunked") << QStringList { "--chunked" };
    QTest::newRow("dropped answers") << QStringList { "--drop", "0.2", "--seed", "7" };
    QTest::newRow("noise") << QStringList { "--noise", "0.3" };
}

void TestDeviceProcedures::identify()
{
    QFETCH(QStringList, options);
    // The simulator is declared before the stack and so destroyed after it: the stack lets go of
    // the port while the other end still exists. It must also have been started before portPath()
    // is handed to the stack. The other tests keep the same order.
    SimulatorProcess sim;
    QVERIFY(sim.start(options + QStringList { "--health", "87%", "--meas-state", "3" }));
    DeviceStack stack(sim.portPath());
    QVERIFY(connectDevice(stack));

    IdentifyProcedure identify(&stack.handler);
    const Run result = run(identify);

    QVERIFY2(result.result.succeeded(), qPrintable(result.result.errorText));
    const DeviceIdentity &identity = identify.identity();
    QCOMPARE(identity.unitModel, "ZT-500");
    QCOMPARE(identity.model, "ZT-500");
    QCOMPARE(identity.swVersion, "2.4.1");
    QCOMPARE(identity.hwVersion, "1.2");
    QCOMPARE(identity.health, "87%");
    QCOMPARE(identity.measurementState, "3");
    QVERIFY(!identity.serial.isEmpty());
    // secsTo() is signed, so qAbs() lets the device's clock be up to two minutes ahead of the
    // host's or behind it.
    QVERIFY(qAbs(identity.clock.secsTo(QDateTime::currentDateTimeUtc())) < 120);
}

void TestDeviceProcedures::silentDeviceIsNoAnswer()
{
    SimulatorProcess sim;
    QVERIFY(sim.start({ "--silent" }));
    DeviceStack stack(sim.portPath());

    ConnectProcedure connect(&stack.handler);
    const Run result = run(connect);

    // The two failures in this test are told apart by status: NoAnswer when the device was asked
    // and kept silent, Failed when a procedure refuses to begin.
    QCOMPARE(result.result.status, JobResult::NoAnswer);
    QVERIFY(result.result.errorText.contains(sim.portPath()));
    // Nothing that needs an identified device starts on it.
    IdentifyProcedure identify(&stack.handler);
    QCOMPARE(run(identify).result.status, JobResult::Failed);
}

void TestDeviceProcedures::applyValuesTakesWhatTheDeviceStored()
{
    SimulatorProcess sim;
    QVERIFY(sim.start({ "--chunked" }));
    DeviceStack stack(sim.portPath());
    QVERIFY(connectDevice(stack));

    // The gain is given as 1.5 and expected back as 1.50, so taken() has to hold the device's
    // wording and not the text that was sent. The site name carries a letter outside ASCII to
    // check that it survives both directions.
    ApplyValuesProcedure apply(&stack.handler, sampleModel(),
                               { { "site", QString::fromUtf8("K\xc3\xa4mppi") },
                                 { "co2_gain", "1.5" },
                                 { "meas_interval", "120" } });
    const Run applied = run(apply);
    QVERIFY2(applied.result.succeeded(), qPrintable(applied.result.errorText));
    const QVector<ConfigurationProfile::Value> stored { { "site", QString::fromUtf8("K\xc3\xa4mppi") },
                                                        { "co2_gain", "1.50" },
                                                        { "meas_interval", "120" } };
    QCOMPARE(apply.taken(), stored);

    // A second procedure asks the device itself, which shows that the values in taken() are really
    // stored there and are not just what the first procedure noted down.
    ReadConfigurationProcedure read(&stack.handler, { "site", "co2_gain", "meas_interval" });
    QVERIFY(run(read).result.succeeded());
    QCOMPARE(read.values(), stored);
}

void TestDeviceProcedures::wrongValueSendsNothing()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    DeviceStack stack(sim.portPath());
    QVERIFY(connectDevice(stack));

    // One good value stands in front of two bad ones: 0 lies below the range, and the carriage
    // return in the operator's name is a control character with the word of another command behind
    // it.
    ApplyValuesProcedure apply(&stack.handler, sampleModel(),
                               { { "site", "fine" }, { "meas_interval", "0" }, { "operator", "a\rshow" } });
    const Run result = run(apply);

    QCOMPARE(result.result.status, JobResult::Failed);
    QVERIFY2(result.result.errorText.contains("meas_interval: 0 is outside 1 to 3600"),
             qPrintable(result.result.errorText));
    // Both complaints are in one text, so the check goes on after the first bad value.
    QVERIFY(result.result.errorText.contains("operator: the value holds a control character"));
    const QByteArray received = sim.receivedSoFar();
    // The site was valid and came first. That it was not sent either proves that the whole list is
    // checked before the first command goes out.
    QVERIFY(!received.contains("set site"));
    QVERIFY(!received.contains("set meas_interval"));
}

void TestDeviceProcedures::readMeasurements()
{
    SimulatorProcess sim;
    QVERIFY(sim.start({ "--meas-state", "0" }));
    DeviceStack stack(sim.portPath());
    QVERIFY(connectDevice(stack));

    ReadMeasurementsProcedure read(&stack.handler);
    QVERIFY(run(read).result.succeeded());

    QVERIFY(read.timestamp().isValid());
    // Two is the least that can satisfy the checks below, which want one reading without a value
    // and one with a value.
    QVERIFY(read.readings().size() >= 2);
    // While warming up the gas sensors have no values yet, the others have.
    const auto &readings = read.readings();
    QVERIFY(std::any_of(readings.cbegin(), readings.cend(),
                        [](const MeasurementReading &r) { return !r.valid; }));
    QVERIFY(
        std::any_of(readings.cbegin(), readings.cend(), [](const MeasurementReading &r) { return r.valid; }));
}

void TestDeviceProcedures::readLog_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("plain") << QStringList();
    QTest::newRow("bad CRCs") << QStringList { "--bad-crc", "0.3" };
    QTest::newRow("dropped answers, chunked") << QStringList { "--drop", "0.1", "--chunked", "--seed", "3" };
}

void TestDeviceProcedures::readLog()
{
    QFETCH(QStringList, options);
    SimulatorProcess sim;
    QVERIFY(sim.start(options + QStringList { "--log-entries", "12" }));
    DeviceStack stack(sim.portPath());
    QVERIFY(connectDevice(stack));

    ReadLogProcedure read(&stack.handler);
    const Run result = run(read);

    QVERIFY2(result.result.succeeded(), qPrintable(result.result.errorText));
    // Twelve in the faulty rows too: an entry that had to be read again is neither left out nor
    // listed twice.
    QCOMPARE(read.entries().size(), 12);
    QVERIFY(!read.titles().isEmpty());
    // The first title belongs to the time, which an entry keeps apart from its values: the titles
    // Time, CO2 and Temp go with two values.
    QCOMPARE(read.entries().first().values.size(), read.titles().size() - 1);
    QCOMPARE(result.progress.last(), 100);
    // Equal neighbours count as sorted, so a percentage may be repeated, but a retry must not make
    // the progress fall back.
    QVERIFY(std::is_sorted(result.progress.cbegin(), result.progress.cend()));
}

void TestDeviceProcedures::failedLogReadKeepsEntriesBefore()
{
    SimulatorProcess sim;
    QVERIFY(sim.start({ "--log-entries", "12", "--bad-entry", "5" }));
    DeviceStack stack(sim.portPath());
    QVERIFY(connectDevice(stack));

    ReadLogProcedure read(&stack.handler);
    const Run result = run(read);

    QCOMPARE(result.result.status, JobResult::Failed);
    QVERIFY2(result.result.errorText.startsWith("Log entry 5 of 12 could not be read"),
             qPrintable(result.result.errorText));
    // An entry that cannot be read must not be mistaken for a device without a log, which ends
    // with the same status Failed.
    QVERIFY(!read.lacksLogOption());
    // Entries count from 1 in the message, so a failure at entry 5 leaves entries 1 to 4.
    QCOMPARE(read.entries().size(), 4);
    QCOMPARE(read.entries().first().values.size(), read.titles().size() - 1);
}

void TestDeviceProcedures::logWithoutLogOption_data()
{
    QTest::addColumn<bool>("erase");
    QTest::newRow("read") << false;
    QTest::newRow("erase") << true;
}

void TestDeviceProcedures::logWithoutLogOption()
{
    QFETCH(bool, erase);
    SimulatorProcess sim;
    QVERIFY(sim.start({ "--no-log" }));
    DeviceStack stack(sim.portPath());
    QVERIFY(connectDevice(stack));

    ReadLogProcedure read(&stack.handler);
    EraseLogProcedure eraseLog(&stack.handler);
    // The two branches have unrelated types, so one is cast to the common base and the other
    // converts to it. The cast is to a reference because the procedure itself has to run, not a
    // copy of its base part.
    const Run result = run(erase ? static_cast<DeviceProcedure &>(eraseLog) : read);

    QCOMPARE(result.result.status, JobResult::Failed);
    QVERIFY(result.result.errorText.contains("no log option"));
    // Each line checks only the procedure that ran. With erase false the first line needs
    // read.lacksLogOption() and the second is true by itself; with erase true it is the other way
    // round.
    QVERIFY(read.lacksLogOption() || erase);
    QVERIFY(eraseLog.lacksLogOption() || !erase);
}

void TestDeviceProcedures::eraseLog()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    DeviceStack stack(sim.portPath());
    QVERIFY(connectDevice(stack));

    EraseLogProcedure erase(&stack.handler);
    QVERIFY(run(erase).result.succeeded());

    ReadLogProcedure read(&stack.handler);
    // An empty log is read with success, not reported as a failure.
    QVERIFY(run(read).result.succeeded());
    QVERIFY(read.entries().isEmpty());
}

void TestDeviceProcedures::commandTheDeviceLacksFailsAtOnce_data()
{
    QTest::addColumn<QString>("missing");
    // The first column is the word the simulator is told not to know, the second the whole command
    // line that is counted in what it received.
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("commit") << "write" << QByteArray("write --really");
    QTest::newRow("erase log") << "log" << QByteArray("log --erase");
}

// The same answer would come to every restart: the device's words at once, the command sent once.
void TestDeviceProcedures::commandTheDeviceLacksFailsAtOnce()
{
    QFETCH(QString, missing);
    QFETCH(QByteArray, command);
    SimulatorProcess sim;
    QVERIFY(sim.start({ "--without", missing }));
    DeviceStack stack(sim.portPath());
    QVERIFY(connectDevice(stack));

    CommitProcedure commit(&stack.handler);
    EraseLogProcedure erase(&stack.handler);
    DeviceProcedure &procedure = missing == "write" ? static_cast<DeviceProcedure &>(commit) : erase;
    QStringList notes;
    // Notes are given during the run, so this must be connected before it. The list has to stay
    // empty, because a note would announce another try.
    connect(&procedure, &DeviceProcedure::noted, [&](const QString &text) { notes << text; });
    const Run result = run(procedure);

    QCOMPARE(result.result.status, JobResult::Failed);
    QVERIFY2(result.result.errorText.startsWith("The device on " + stack.handler.portName()
                                                + " answered, but it does not know the command: "),
             qPrintable(result.result.errorText));
    QVERIFY2(result.result.errorText.contains("Unknown command!"), qPrintable(result.result.errorText));
    QCOMPARE(notes, QStringList());
    QVERIFY(sim.stop());
    QCOMPARE(sim.received().count(command), 1);
}

void TestDeviceProcedures::unansweredCommandSaysItTriesAgain()
{
    // A device that falls silent right after it was identified.
    int commands = 0;
    {
        // The first simulator only serves to count the commands that connecting takes, so the test
        // keeps working when ConnectProcedure sends more or fewer. The inner block closes this
        // stack and simulator before the second pair is started.
        SimulatorProcess counted;
        QVERIFY(counted.start());
        DeviceStack stack(counted.portPath());
        QVERIFY(connectDevice(stack));
        QVERIFY(counted.stop());
        // Blank lines do not count: "a\r\nb\r\n" splits into "a\r", "b\r" and an empty piece,
        // which makes two commands.
        for (const QByteArray &line : counted.received().split('\n'))
            commands += line.trimmed().isEmpty() ? 0 : 1;
    }
    SimulatorProcess sim;
    // Connecting uses up exactly the counted commands, so the first one left without an answer is
    // the one sent by ReadConfigurationProcedure.
    QVERIFY(sim.start({ "--silent-after", QString::number(commands) }));
    DeviceStack stack(sim.portPath());
    QVERIFY(connectDevice(stack));

    ReadConfigurationProcedure read(&stack.handler, { QStringLiteral("serial") });
    QStringList notes;
    connect(&read, &DeviceProcedure::noted, [&](const QString &text) { notes << text; });
    const Run result = run(read);

    QVERIFY2(result.result.status == JobResult::NoAnswer, qPrintable(result.result.errorText));
    // The first try may have caught the echo of its command, which is no answer it could read.
    QCOMPARE(notes.size(), 4);
    // Five tries give four notes, one ahead of each try from the second on, so notes.at(0) speaks
    // of try 2. Only its ending is fixed, as its beginning depends on what was caught.
    QVERIFY2(notes.at(0).endsWith(", trying again, 2 of 5"), qPrintable(notes.at(0)));
    QStringList expected;
    // Tries 3 to 5 match notes 1 to 3, which is what mid(1) leaves.
    for (int attempt = 3; attempt <= 5; ++attempt)
        expected << QStringLiteral("No answer yet from the device on %1, trying again, %2 of 5")
                        .arg(stack.handler.portName())
                        .arg(attempt);
    QCOMPARE(notes.mid(1), expected);
}

void TestDeviceProcedures::setClockCommitsAndReadsBack()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    DeviceStack stack(sim.portPath());
    QVERIFY(connectDevice(stack));
    // A fixed time, not the present one, so the range expected below can be worked out from it
    // alone.
    const QDateTime time(QDate(2031, 5, 6), QTime(7, 8, 9), Qt::UTC);

    SetClockProcedure setClock(&stack.handler, time);
    // Taken right before the run and measured right after it, so took is never shorter than the
    // time the device's clock had to run on.
    const QDateTime started = QDateTime::currentDateTimeUtc();
    QVERIFY(run(setClock).result.succeeded());
    const qint64 took = started.msecsTo(QDateTime::currentDateTimeUtc());

    // It ran on from the time set for as long as the procedure took, and into its next whole second.
    const QDateTime read = setClock.deviceClock();
    // If the procedure took 2300 ms, the clock may read anything from 07:08:09 up to 07:08:12.3.
    QVERIFY2(time <= read && read <= time.addMSecs(took + 1000), qPrintable(read.toString(Qt::ISODate)));
    // The positions in the received text give the order: the commit has to follow the new date. A
    // commit that was never sent has position -1 and fails here too.
    QVERIFY(sim.received().indexOf("write --really") > sim.received().indexOf("date 2031-05-06T07:08:09"));
    CommitProcedure commit(&stack.handler);
    QVERIFY(run(commit).result.succeeded());
}

void TestDeviceProcedures::backupAndVerifiedRestore_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("plain") << QStringList();
    QTest::newRow("chunked") << QStringList { "--chunked" };
}

void TestDeviceProcedures::backupAndVerifiedRestore()
{
    QFETCH(QStringList, options);
    SimulatorProcess sim;
    QVERIFY(sim.start(options));
    DeviceStack stack(sim.portPath());
    QVERIFY(connectDevice(stack));

    EepromBackupProcedure backup(&stack.handler);
    const Run backedUp = run(backup);
    QVERIFY2(backedUp.result.succeeded(), qPrintable(backedUp.result.errorText));
    // This must stay ahead of the restore, which overwrites the memory that the backup is compared
    // with.
    QCOMPARE(backup.image(), sim.dump("eeprom.bin"));
    QCOMPARE(backedUp.progress.last(), 100);

    const QByteArray image = pattern(EepromBackupFile::imageSize, 5);
    // The true asks for the verified restore, and the image has to be exactly imageSize bytes
    // long; incompleteImageSendsNothing() shows what happens to a shorter one.
    EepromRestoreProcedure restore(&stack.handler, image, true);
    const Run restored = run(restore);
    QVERIFY2(restored.result.succeeded(), qPrintable(restored.result.errorText));
    // The value 50 itself must be reported; passing from 49 to 51 would not do.
    QVERIFY(restored.progress.contains(50));
    QCOMPARE(restored.progress.last(), 100);
    QVERIFY(sim.stop());
    QVERIFY(sim.dump("eeprom.bin") == image);
}

void TestDeviceProcedures::incompleteImageSendsNothing()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    DeviceStack stack(sim.portPath());
    QVERIFY(connectDevice(stack));

    EepromRestoreProcedure restore(&stack.handler, pattern(100, 1), false);
    const Run result = run(restore);

    QCOMPARE(result.result.status, JobResult::Failed);
    QVERIFY(result.result.errorText.startsWith("Nothing was sent"));
    QVERIFY(!sim.receivedSoFar().contains("write_block"));
}

void TestDeviceProcedures::cancelledBackupLeavesQueueFree()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    DeviceStack stack(sim.portPath());
    QVERIFY(connectDevice(stack));

    EepromBackupProcedure backup(&stack.handler);
    // The cancel comes from inside a progress signal, while exec() is still running and blocks are
    // being read. A procedure must bear being cancelled at that point.
    connect(&backup, &DeviceProcedure::progress, &backup, [&](int percentage) {
        if (percentage >= 5)
            backup.cancel();
    });
    QCOMPARE(run(backup).result.status, JobResult::Cancelled);

    // A block job left in the queue would go on talking on the line that the next procedure needs.
    // The identify below then shows that the handler still serves an identified device.
    QVERIFY(!stack.queue->hasJob(JobReadEepromBlock));
    IdentifyProcedure identify(&stack.handler);
    QVERIFY(run(identify).result.succeeded());
}

void TestDeviceProcedures::lostLineEndsBackup()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    DeviceStack stack(sim.portPath());
    QVERIFY(connectDevice(stack));

    EepromBackupProcedure backup(&stack.handler);
    // Progress is reported again after 5 percent, and the flag keeps the simulator from being
    // stopped a second time.
    bool stopped = false;
    connect(&backup, &DeviceProcedure::progress, &backup, [&](int percentage) {
        if (percentage >= 5 && !stopped) {
            stopped = true;
            sim.stop();
        }
    });
    const Run result = run(backup);

    // This also proves that the backup ended by itself, since run() would have turned a timeout
    // into Failed.
    QCOMPARE(result.result.status, JobResult::NoAnswer);
    QVERIFY2(result.result.errorText.contains(sim.portPath()), qPrintable(result.result.errorText));
    QVERIFY(!stack.queue->hasJob(JobReadEepromBlock));
}

void TestDeviceProcedures::firmwareUpdate_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("identified");
    QTest::addColumn<bool>("succeeds");
    // The 480 is the size of the image that firmwareUpdate() builds, so both have to be changed
    // together.
    QTest::newRow("delivered") << QStringList { "--firmware-size", "480" } << true << true;
    QTest::newRow("chunked") << QStringList { "--chunked", "--firmware-size", "480" } << true << true;
    QTest::newRow("restarts at once") << QStringList { "--reset-delay", "0", "--firmware-size", "480" } << true
                                      << true;
    // No restart can be asked for: the operator restarts the device while the port waits.
    QTest::newRow("restarted by hand") << QStringList { "--firmware-size", "480" } << false << true;
    // The option counts from 0 and the messages from 1: 4 here is reported as piece 5.
    QTest::newRow("refused piece") << QStringList { "--refuse-piece", "4" } << true << false;
}

void TestDeviceProcedures::firmwareUpdate()
{
    QFETCH(QStringList, options);
    QFETCH(bool, identified);
    QFETCH(bool, succeeds);
    SimulatorProcess sim;
    QVERIFY(sim.start(restartFast + options));
    DeviceStack stack(sim.portPath());
    // Without this the handler knows of no identified device, and the procedure takes its other
    // path, on which the operator restarts the device.
    if (identified)
        QVERIFY(connectDevice(stack));
    const QByteArray firmware = pattern(480, 17);

    FirmwareUpdateProcedure update(&stack.handler, firmware);
    // The port opens within start(): the restart comes once the procedure waits on it.
    bool restarted = false;
    if (!identified)
        QTimer::singleShot(0, &update, [&] { restarted = sim.powerCycle(); });
    QSignalSpy started(&update, &FirmwareUpdateProcedure::transferStarted);
    QStringList notes;
    connect(&update, &DeviceProcedure::noted, [&](const QString &text) { notes << text; });
    const Run result = run(update);

    const QString port = stack.handler.portName();
    const QStringList waits = identified
        ? QStringList { "Telling the device on " + port + " to restart into its boot loader",
                        "The device on " + port + " is restarting; waiting up to 15 minutes for its boot loader" }
        : QStringList { "Waiting up to 15 minutes for the boot loader on " + port
                        + ": switch the device off and on" };
    // The whole list is compared, so one more note, such as one about another try, fails the test.
    // The last note is the same for a refused image.
    QCOMPARE(notes, waits + QStringList { "The boot loader answered; sending the image" });

    // Shows that the power cycle really took place in the row that depends on it and did not
    // happen in the others.
    QCOMPARE(restarted, !identified);
    QCOMPARE(result.result.succeeded(), succeeds);
    QVERIFY(!stack.queue->hasJob(JobTransmitFirmwareBlock));
    // The boot loader answered in every case, before any of the image was counted.
    QCOMPARE(started.count(), 1);
    QCOMPARE(result.progress.first(), 0);
    if (succeeds) {
        QVERIFY(update.updateFailure().isEmpty());
        QCOMPARE(result.progress.last(), 100);
        QVERIFY(sim.stop());
        QVERIFY(sim.dump("firmware.bin") == firmware);
    } else {
        QVERIFY2(result.result.errorText.contains("refused piece 5 of"), qPrintable(result.result.errorText));
        // 480 bytes in 30 pieces make 16 bytes a piece.
        QCOMPARE(update.updateFailure(), QString("The device refused piece 5 of 30."));
    }
}

void TestDeviceProcedures::portThatDoesNotOpen_data()
{
    QTest::addColumn<bool>("firmware");
    QTest::newRow("connect") << false;
    QTest::newRow("firmware update") << true;
}

// Failed at once and naming the port, not the device's silence nor a wait that never ends.
void TestDeviceProcedures::portThatDoesNotOpen()
{
    QFETCH(bool, firmware);
    // The folder is new and empty, so no port can exist under this name; filePath() only builds
    // the path.
    const QTemporaryDir folder;
    DeviceStack stack(folder.filePath("ttyGone"));
    // Declared after the stack, so the procedure is destroyed while the handler it points to still
    // exists.
    std::unique_ptr<DeviceProcedure> procedure;
    if (firmware)
        procedure = std::make_unique<FirmwareUpdateProcedure>(&stack.handler, pattern(480, 17));
    else
        procedure = std::make_unique<ConnectProcedure>(&stack.handler);

    const Run result = run(*procedure);

    QCOMPARE(result.result.status, JobResult::Failed);
    QVERIFY2(result.result.errorText.contains("ttyGone"), qPrintable(result.result.errorText));
    QVERIFY(!stack.queue->hasJob(JobUpdateFirmware));
    QVERIFY(!stack.queue->hasJob(JobConnect));
}

// Gives a main with an event loop but no GUI, which the timers and the simulator process need. The
// moc file is included because the class with Q_OBJECT is declared in this source file, not in a
// header.
QTEST_GUILESS_MAIN(TestDeviceProcedures)
#include "tst_deviceprocedures.moc"
