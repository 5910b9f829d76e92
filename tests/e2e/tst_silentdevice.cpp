// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/devicestack.h"
#include "support/eventloopwait.h"
#include "support/simulatorprocess.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{

constexpr int timeoutMs = 20000;
// A job runs once and is restarted four times before the queue gives up on it.
constexpr int attempts = 5;

} // namespace

// A device that never answers: every job times out, is retried, and ends in its failure signal.
class TestSilentDevice : public QObject
{
    Q_OBJECT

private slots:
    void connectGivesUp();
    void operationsFail();
};

void TestSilentDevice::connectGivesUp()
{
    SimulatorProcess sim;
    QVERIFY(sim.start({ "--silent" }));
    DeviceStack stack(sim.portPath());
    QSignalSpy jobFailed(stack.queue.data(), &SerialPortQueueInterface::jobFailed);
    QSignalSpy connected(&stack.handler, &SerialPortHandlerInterface::connected);
    stack.handler.connectToDevice();
    QVERIFY(jobFailed.wait(timeoutMs));

    QCOMPARE(jobFailed.at(0).at(0).value<SerialPortJobType>(), JobConnect);
    QVERIFY(connected.isEmpty());
    QVERIFY(!stack.handler.isConnected());
    // Nothing is left open or queued for a device that is not there.
    QVERIFY(!stack.queue->serialPort()->isOpen());
    QVERIFY(sim.stop());
    QCOMPARE(sim.received().count("\r\nshow swver\r\n"), attempts);
}

void TestSilentDevice::operationsFail()
{
    // A device that answers the connection's command, then goes quiet.
    SimulatorProcess sim;
    QVERIFY(sim.start({ "--silent-after", "1" }));
    DeviceStack stack(sim.portPath());
    QVERIFY(stack.connectDevice());

    QSignalSpy failed(&stack.handler, &SerialPortHandlerInterface::actionFailed);
    QSignalSpy errors(&stack.handler, &SerialPortHandlerInterface::error);
    stack.handler.backupEeprom();
    EventLoopWait::until([&] { return failed.count() == 1; }, timeoutMs);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).value<SerialPortActionType>(), ActionEepromBackedUp);
    stack.handler.readDeviceModel();
    EventLoopWait::until([&] { return errors.count() == 1; }, timeoutMs);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Unable to determine connected device type"));

    QCOMPARE(failed.count(), 1);
    QVERIFY(sim.stop());
    const QByteArray received = sim.received();
    QCOMPARE(received.count("\r\neeprom --read_block 0\r\n"), attempts);
    QCOMPARE(received.count("--read_block"), attempts);
    // Once a job went unanswered through its restarts, the next is tried only once.
    QCOMPARE(received.count("\r\nshow unit\r\n"), 1);
}

QTEST_GUILESS_MAIN(TestSilentDevice)
#include "tst_silentdevice.moc"
