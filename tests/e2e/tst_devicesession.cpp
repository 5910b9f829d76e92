// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/devicestack.h"
#include "support/eventloopwait.h"
#include "support/signallog.h"
#include "support/simulatorprocess.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{

// Drives the handler through a device stack connected to a simulator process and checks the
// signals that come back for configuration, measurements, clock, restart and port reopening. Four
// of the tests are data driven and repeat for every row of one delivery table, so the expected
// answers must not depend on how the bytes arrive. Each test connects first, then attaches its
// spies or signal log, queues its jobs and runs the event loop until the last expected signal.
// Jobs are queued without waiting in between, so the checks also cover their order.
constexpr int timeoutMs = 20000;

// Each row: how the device's bytes reach the tool, and the options that make the simulator do so.
const QList<QPair<const char *, QStringList>> deliveries {
    { "whole", {} },
    { "chunked", { "--chunked" } },
    { "byte at a time", { "--byte-at-a-time" } },
    { "noise and latency", { "--noise", "1", "--latency", "20" } },
    // Lost answers are asked for again; the seed keeps which ones are lost the same every run.
    { "dropped answers", { "--drop", "0.2", "--seed", "3" } },
};

// Works for both dataRead and dataWritten, which carry a name and then a value. A repeated name
// overwrites the earlier value, so callers check the spy's count separately to notice duplicates.
QMap<QString, QString> pairs(const QSignalSpy &spy)
{
    QMap<QString, QString> values;
    for (const QList<QVariant> &arguments : spy)
        values.insert(arguments.at(0).toString(), arguments.at(1).toString());
    return values;
}

} // namespace

// The device layers against the simulated transmitter: every answer read through the real
// transport, however the device's bytes happen to arrive.
class TestDeviceSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void identityAndConfiguration_data();
    void identityAndConfiguration();
    void clampedSetIsEchoed_data();
    void clampedSetIsEchoed();
    void measurements_data();
    void measurements();
    void clockSetAndReadBack_data();
    void clockSetAndReadBack();
    void commitSurvivesRestart();
    void reopenedPortStillAnswers();

private:
    void addDeliveryRows();
};

void TestDeviceSession::initTestCase()
{
    // Lets a spy keep the value map of measurementsRead in a QVariant; it has to run before the
    // first such spy is made.
    qRegisterMetaType<QMap<QString, QString>>();
}

// Call this only from a _data function, as it adds to the test table being built. The column name
// must match the "options" that the tests fetch.
void TestDeviceSession::addDeliveryRows()
{
    QTest::addColumn<QStringList>("options");
    for (const auto &delivery : deliveries)
        QTest::newRow(delivery.first) << delivery.second;
}

void TestDeviceSession::identityAndConfiguration_data()
{
    addDeliveryRows();
}

void TestDeviceSession::identityAndConfiguration()
{
    QFETCH(QStringList, options);
    SimulatorProcess sim;
    QVERIFY(sim.start(options));
    DeviceStack stack(sim.portPath());
    QVERIFY(stack.connectDevice());

    QSignalSpy read(&stack.handler, &SerialPortHandlerInterface::dataRead);
    QSignalSpy values(&stack.handler, &SerialPortHandlerInterface::valueRead);
    QSignalSpy done(&stack.handler, &SerialPortHandlerInterface::allJobsDone);
    // The model arrives through valueRead, apart from the "model" parameter below, which arrives
    // through dataRead. That is why one value and 15 reads are expected.
    stack.handler.readDeviceModel();
    stack.handler.readValues({ "hwver", "swver", "serial", "model", "meas_state", "health", "site",
                               "operator", "meas_interval", "log_interval", "averaging", "altitude",
                               "temp_offset", "co2_gain", "no_such_parameter" });
    // A timeout is not checked here; the comparison that follows fails and shows how many times
    // the signal came.
    EventLoopWait::until([&] { return done.count() == 1; }, timeoutMs);
    QCOMPARE(done.count(), 1);

    QCOMPARE(values.count(), 1);
    QCOMPARE(values.at(0).at(0).value<SerialPortValueType>(), ValueDeviceModel);
    QCOMPARE(values.at(0).at(1).toString(), QStringLiteral("ZT-500"));
    const QMap<QString, QString> answers = pairs(read);
    // Fourteen known names and one unknown make 15. The map alone would hide a name answered
    // twice, for instance after a repeated request.
    QCOMPARE(read.count(), 15);
    QCOMPARE(answers.value("hwver"), QStringLiteral("1.2"));
    QCOMPARE(answers.value("swver"), QStringLiteral("2.4.1"));
    // Only the prefix is compared, so the rest of the serial number may vary.
    QVERIFY(answers.value("serial").startsWith("Z5"));
    QCOMPARE(answers.value("model"), QStringLiteral("ZT-500"));
    QCOMPARE(answers.value("meas_state"), QStringLiteral("1"));
    QCOMPARE(answers.value("health"), QStringLiteral("98%"));
    // Nordic letters travel as the device's one-byte codes and come back as letters.
    QCOMPARE(answers.value("site"), QStringLiteral("J\u00e4rvenp\u00e4\u00e4"));
    QCOMPARE(answers.value("meas_interval"), QStringLiteral("60"));
    QCOMPARE(answers.value("temp_offset"), QStringLiteral("0.00"));
    // value() also returns an empty string for a missing key, so contains() is needed to prove
    // that the unknown parameter was reported, with an empty value.
    QVERIFY(answers.contains("no_such_parameter"));
    QVERIFY(answers.value("no_such_parameter").isEmpty());
    QVERIFY(sim.stop());
}

void TestDeviceSession::clampedSetIsEchoed_data()
{
    addDeliveryRows();
}

void TestDeviceSession::clampedSetIsEchoed()
{
    QFETCH(QStringList, options);
    SimulatorProcess sim;
    QVERIFY(sim.start(options));
    DeviceStack stack(sim.portPath());
    QVERIFY(stack.connectDevice());

    QSignalSpy written(&stack.handler, &SerialPortHandlerInterface::dataWritten);
    QSignalSpy read(&stack.handler, &SerialPortHandlerInterface::dataRead);
    QSignalSpy done(&stack.handler, &SerialPortHandlerInterface::allJobsDone);
    // One name=value pair per line, the last without a line end. Each value is one the device
    // alters: 12.5 becomes 10.00, -3 becomes 0, the site name is cut to its first 20 characters,
    // and a word given for a number comes back as 5.
    stack.handler.setValuesFromText(
        "temp_offset=12.5\r\naltitude=-3\r\nsite=\u00c5s\u00f6 \u00e4 very long site name\r\n"
        "averaging=seven");
    // Queued behind the writes, so these reads return what the device holds after them.
    stack.handler.readValues({ "temp_offset", "altitude", "site", "averaging" });
    EventLoopWait::until([&] { return done.count() == 1; }, timeoutMs);
    QCOMPARE(done.count(), 1);

    const QMap<QString, QString> echoed = pairs(written);
    QCOMPARE(written.count(), 4);
    QCOMPARE(echoed.value("temp_offset"), QStringLiteral("10.00"));
    QCOMPARE(echoed.value("altitude"), QStringLiteral("0"));
    QCOMPARE(echoed.value("site"), QStringLiteral("\u00c5s\u00f6 \u00e4 very long site"));
    QCOMPARE(echoed.value("averaging"), QStringLiteral("5"));
    // Comparing whole maps proves that the echo of each write equals the value read back later,
    // not merely the value that was asked for.
    QCOMPARE(pairs(read), echoed);
    QVERIFY(sim.stop());
}

void TestDeviceSession::measurements_data()
{
    addDeliveryRows();
}

void TestDeviceSession::measurements()
{
    QFETCH(QStringList, options);
    SimulatorProcess sim;
    QVERIFY(sim.start(options));
    DeviceStack stack(sim.portPath());
    QVERIFY(stack.connectDevice());

    QSignalSpy measured(&stack.handler, &SerialPortHandlerInterface::measurementsRead);
    // Taken before the first request, as the lower bound for both time stamps.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    stack.handler.readMeasurements();
    stack.handler.readMeasurements();
    // Two requests must give two separate signals; they may not be merged into one.
    EventLoopWait::until([&] { return measured.count() == 2; }, timeoutMs);
    QCOMPARE(measured.count(), 2);

    // QMap::keys() returns names in ascending order, so this list must stay sorted. A new quantity
    // has to go in its sorted place, as PM10 goes between P and PM25.
    const QStringList names { "CO2",  "FLOW", "NO2",   "O3", "P",    "PM10", "PM25",
                              "RAIN", "RH",   "SOLAR", "T",  "TDEV", "WD",   "WS" };
    for (const QList<QVariant> &arguments : measured) {
        // The second of slack admits a stamp cut to whole seconds: 12:00:00.900 may come back as
        // 12:00:00.000.
        QVERIFY(arguments.at(0).toDateTime() >= before.addSecs(-1));
        const auto values = arguments.at(1).value<QMap<QString, QString>>();
        QCOMPARE(values.keys(), names);
        for (const QString &value : values) {
            bool number = false;
            value.toDouble(&number);
            QVERIFY2(number, qPrintable(value));
        }
    }
    QVERIFY(sim.stop());
}

void TestDeviceSession::clockSetAndReadBack_data()
{
    addDeliveryRows();
}

void TestDeviceSession::clockSetAndReadBack()
{
    QFETCH(QStringList, options);
    SimulatorProcess sim;
    QVERIFY(sim.start(options));
    DeviceStack stack(sim.portPath());
    QVERIFY(stack.connectDevice());

    QSignalSpy finished(&stack.handler, &SerialPortHandlerInterface::actionFinished);
    QSignalSpy values(&stack.handler, &SerialPortHandlerInterface::valueRead);
    const QDateTime set(QDate(2018, 11, 8), QTime(7, 1, 39), Qt::UTC);
    stack.handler.setDate(set);
    stack.handler.readDate();
    // The read is queued after the set, so its value also marks the end of the set, and both spies
    // can be examined.
    EventLoopWait::until([&] { return values.count() == 1; }, timeoutMs);
    QCOMPARE(values.count(), 1);

    // Only setting the clock reports an action; reading it reports a value.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<SerialPortActionType>(), ActionClockSet);
    QCOMPARE(finished.at(0).at(1).toDateTime(), set);
    QCOMPARE(values.at(0).at(0).value<SerialPortValueType>(), ValueDeviceClock);
    const QDateTime clock = values.at(0).at(1).toDateTime();
    // QDateTime compares moments, not their time specs, so a local time for the same moment would
    // pass the range check below.
    QCOMPARE(clock.timeSpec(), Qt::UTC);
    // The device clock runs on after being set, so a range is accepted: from 07:01:39 to 07:02:09.
    QVERIFY2(clock >= set && clock <= set.addSecs(30), qPrintable(clock.toString(Qt::ISODate)));
    QVERIFY(sim.stop());
}

void TestDeviceSession::commitSurvivesRestart()
{
    SimulatorProcess sim;
    // A short reset delay and boot window keep the restart well inside the timeout.
    QVERIFY(sim.start({ "--reset-delay", "100", "--boot-window", "100" }));
    DeviceStack stack(sim.portPath());
    QVERIFY(stack.connectDevice());

    // One log for all signals keeps their order across different kinds, which separate spies could
    // not show.
    SignalLog log;
    log.watch(&stack.handler);
    // The order matters: averaging is set before the commit and altitude after it, so the restart
    // must keep 7 and lose 999, bringing altitude back to 120.
    stack.handler.setValue("averaging", "7");
    stack.handler.writeToEeprom();
    stack.handler.setValue("altitude", "999");
    // The reads queued next must wait until the device is up again; the log expects the restart to
    // be reported ahead of them.
    stack.handler.rebootAndWaitForRestart();
    stack.handler.readValues({ "averaging", "altitude" });
    QVERIFY(EventLoopWait::until([&] { return log.events.contains("allJobsDone()"); }, timeoutMs));

    // The committed value is still there after the restart; the one set afterwards is gone.
    QCOMPARE(log.events,
             QStringList({ "dataWritten(averaging,7)", "actionFinished(ActionEepromWritten,)", "dataWritten(altitude,999)",
                           "actionFinished(ActionDeviceRestarted,)", "dataRead(averaging,7)", "dataRead(altitude,120)",
                           "allJobsDone()" }));
    QVERIFY(sim.stop());
}

void TestDeviceSession::reopenedPortStillAnswers()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    DeviceStack stack(sim.portPath());
    QVERIFY(stack.connectDevice());
    // The same stack is connected a second time, so anything left over from the first connection
    // must not block the new one.
    stack.handler.closePort();
    QVERIFY(stack.connectDevice());

    // Attached after the second connection, so the single expected read can only come from the
    // reopened port.
    QSignalSpy read(&stack.handler, &SerialPortHandlerInterface::dataRead);
    stack.handler.readValue("swver");
    EventLoopWait::until([&] { return read.count() == 1; }, timeoutMs);
    QCOMPARE(read.count(), 1);
    QCOMPARE(read.at(0).at(1).toString(), QStringLiteral("2.4.1"));
    QVERIFY(sim.stop());
}

QTEST_GUILESS_MAIN(TestDeviceSession)
#include "tst_devicesession.moc"
