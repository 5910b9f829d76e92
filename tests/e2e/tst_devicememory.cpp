// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/devicestack.h"
#include "support/eventloopwait.h"
#include "support/simulatorprocess.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{

// Reads the simulator's whole EEPROM image through the device layers, writes a different image
// back and compares both with the simulator's dumps. One simulator and one stack serve both steps,
// and each step waits for its own action among the recorded actionFinished signals.
constexpr int timeoutMs = 120000;
constexpr int imageSize = 65536;

// Returns a pointer into the spy's own list, valid only until the spy is cleared or records more.
// When nothing matches it is null, which the waits below read as "not yet".
const QList<QVariant> *findAction(const QSignalSpy &finished, SerialPortActionType action)
{
    const auto it
        = std::find_if(finished.cbegin(), finished.cend(), [action](const QList<QVariant> &arguments) {
              return arguments.at(0).value<SerialPortActionType>() == action;
          });
    return it == finished.cend() ? nullptr : &*it;
}

} // namespace

// EEPROM backup and restore, 1024 block exchanges each, against the simulator's image.
class TestDeviceMemory : public QObject
{
    Q_OBJECT

private slots:
    void backupAndRestore_data();
    void backupAndRestore();
};

void TestDeviceMemory::backupAndRestore_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("whole") << QStringList();
    QTest::newRow("chunked") << QStringList { "--chunked" };
}

void TestDeviceMemory::backupAndRestore()
{
    QFETCH(QStringList, options);
    SimulatorProcess sim;
    QVERIFY(sim.start(options));
    const QByteArray original = sim.dump("eeprom.bin");
    QCOMPARE(original.size(), imageSize);
    DeviceStack stack(sim.portPath());
    QVERIFY(stack.connectDevice());

    QSignalSpy finished(&stack.handler, &SerialPortHandlerInterface::actionFinished);
    QSignalSpy failed(&stack.handler, &SerialPortHandlerInterface::actionFailed);
    stack.handler.backupEeprom();
    QVERIFY(EventLoopWait::until([&] { return findAction(finished, ActionEepromBackedUp); }, timeoutMs));
    QVERIFY(findAction(finished, ActionEepromBackedUp)->at(1).toByteArray() == original);

    // Every byte value, line ends and the letter codes included, must reach the device unchanged.
    QByteArray modified(imageSize, Qt::Uninitialized);
    // Only the low byte of the mask counts: it is 3 at index 0, 255 at 36 and 6 at 37. As 7 is
    // odd, 256 bytes in a row get every mask once, so just one of them, such as index 219, keeps
    // its value.
    for (int i = 0; i < imageSize; ++i)
        modified[i] = char(original.at(i) ^ (i * 7 + 3));
    finished.clear();
    stack.handler.restoreEeprom(modified);
    QVERIFY(EventLoopWait::until([&] { return findAction(finished, ActionEepromRestored); }, timeoutMs));
    // The spy was attached before the backup, so this covers both operations.
    QVERIFY(failed.isEmpty());
    QVERIFY(sim.stop());
    QVERIFY(sim.dump("eeprom.bin") == modified);
}

QTEST_GUILESS_MAIN(TestDeviceMemory)
#include "tst_devicememory.moc"
