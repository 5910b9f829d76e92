// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/devicestack.h"
#include "support/eventloopwait.h"
#include "support/signallog.h"
#include "support/simulatorprocess.h"

#include "serial/serialportjobtransmitfirmwareblock.h"

#include <QtTest>

namespace
{

constexpr int timeoutMs = 30000;
const QStringList restartFast { "--reset-delay", "200", "--boot-window", "3000" };

QByteArray image(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + 17);
    return bytes;
}

// What reached the device after it was told to take firmware.
QByteArray sentAfterBootPrompt(const SimulatorProcess &sim)
{
    const QByteArray received = sim.received();
    const QByteArray reboot = "reboot --really\r\nb";
    const int at = received.indexOf(reboot);
    return at < 0 ? QByteArray() : received.mid(at + reboot.size());
}

} // namespace

// The firmware update as the controller runs it: reboot, boot loader, the image in pieces.
class TestDeviceFirmware : public QObject
{
    Q_OBJECT

private slots:
    void updateDeliversImage_data();
    void updateDeliversImage();
    void failedUpdateSaysWhy_data();
    void failedUpdateSaysWhy();
};

void TestDeviceFirmware::updateDeliversImage_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("short last piece") << 1000 << QStringList();
    QTest::newRow("size told, whole pieces") << 1024 << QStringList { "--firmware-size", "1024" };
    // Not told the size, the device takes the silence after the last piece as the end.
    QTest::newRow("size not told, whole pieces") << 1024 << QStringList();
    QTest::newRow("chunked") << 333 << QStringList { "--chunked" };
    // The reset notice and the boot loader's prompt come in one breath.
    QTest::newRow("restarts at once") << 320 << QStringList { "--reset-delay", "0" };
    // The device writes the image into flash before it confirms it: at a 4096th of its pace of 2 MiB a
    // second, 4 KiB take as long as the largest image, 16 MiB, at its own.
    const int scale = SerialPortJobTransmitFirmwareBlock::maxImageSize / 4096;
    const QString largestImagePace = QString::number((2 << 20) / scale);
    QTest::newRow("flashed as long as the largest image")
        << 4096 << QStringList { "--flash-rate", largestImagePace };
    QTest::newRow("flashed as long as the largest image, size told")
        << 4096 << QStringList { "--flash-rate", largestImagePace, "--firmware-size", "4096" };
}

void TestDeviceFirmware::updateDeliversImage()
{
    QFETCH(int, size);
    QFETCH(QStringList, options);
    SimulatorProcess sim;
    QVERIFY(sim.start(restartFast + options));
    DeviceStack stack(sim.portPath());
    QVERIFY(stack.connectDevice());

    SignalLog log;
    log.watch(&stack.handler);
    const QByteArray firmware = image(size);
    stack.handler.rebootAndWaitForResetNotice();
    stack.handler.updateFirmware(firmware);
    QVERIFY(EventLoopWait::until(
        [&] { return log.events.contains("actionFinished(ActionFirmwareSent,100)") || log.events.contains("allJobsDone()"); },
        timeoutMs));

    // Only a device told the size answers the last piece with the end, and only a short last piece tells it.
    const bool endsOnLastPiece = options.contains("--firmware-size") || size % 16 != 0;
    const int pieces = (size + 15) / 16 + (endsOnLastPiece ? 0 : 1);
    QStringList expected { "actionFinished(ActionResetNoticed,)", "actionFinished(ActionBootloaderReady,)" };
    for (int piece = 1; piece < pieces; ++piece)
        expected.append(
            QStringLiteral("actionFinished(ActionFirmwareBlockSent,%1)").arg(QString::number(100.0 * piece * 16 / size)));
    expected.append("actionFinished(ActionFirmwareSent,100)");
    QCOMPARE(log.events.mid(0, expected.size()), expected);
    QVERIFY(sim.stop());
    QVERIFY(sim.dump("firmware.bin") == firmware);
    QVERIFY(sentAfterBootPrompt(sim) == firmware);
}

void TestDeviceFirmware::failedUpdateSaysWhy_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("accepted");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("reason");
    QTest::newRow("piece refused") << QStringList { "--refuse-piece", "3" } << 3 << 64
                                   << "The device refused piece 4 of 20.";
    // The device expects more than the image holds.
    QTest::newRow("end not confirmed")
        << QStringList { "--firmware-size", "400" } << 20 << 320
        << "The device did not confirm the update within 17 seconds of the last piece.";
}

void TestDeviceFirmware::failedUpdateSaysWhy()
{
    QFETCH(QStringList, options);
    QFETCH(int, accepted);
    QFETCH(int, sent);
    QFETCH(QString, reason);
    SimulatorProcess sim;
    QVERIFY(sim.start(restartFast + options));
    DeviceStack stack(sim.portPath());
    QVERIFY(stack.connectDevice());

    SignalLog log;
    log.watch(&stack.handler);
    const QByteArray firmware = image(320);
    stack.handler.rebootAndWaitForResetNotice();
    stack.handler.updateFirmware(firmware);
    QVERIFY(EventLoopWait::until([&] { return log.events.contains("allJobsDone()"); }, timeoutMs));

    QStringList expected { "actionFinished(ActionResetNoticed,)", "actionFinished(ActionBootloaderReady,)" };
    for (int piece = 1; piece <= accepted; ++piece)
        expected.append(QStringLiteral("actionFinished(ActionFirmwareBlockSent,%1)").arg(piece * 5));
    expected << "firmwareUpdateFailed(" + reason + ")"
             << "allJobsDone()";
    QCOMPARE(log.events, expected);
    QVERIFY(sim.stop());
    QVERIFY(sentAfterBootPrompt(sim) == firmware.left(sent));
}

QTEST_GUILESS_MAIN(TestDeviceFirmware)
#include "tst_devicefirmware.moc"
