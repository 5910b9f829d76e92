// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobreadeepromblock.h"
#include "serial/serialportjobtransmitfirmwareblock.h"
#include "serial/serialportjobupdatefirmware.h"
#include "serial/serialportjobwriteeepromblock.h"
#include "support/eventloopwait.h"
#include "support/fakeserialport.h"
#include "support/signallog.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{

// Returns 64 bytes that all differ, so a lost, repeated or swapped byte shows in a comparison. 7
// is odd, so i * 7 does not repeat modulo 256 here; i = 0 gives 0x80, i = 18 gives 0xFE and i = 19
// wraps to 0x05.
QByteArray sampleBlock()
{
    QByteArray block;
    for (int i = 0; i < 64; ++i)
        block.append(char(i * 7 + 0x80));
    return block;
}

} // namespace

// Drives one job at a time on a fake port that records the job's writes and feeds it replies.
// Where a SignalLog is used it watches the job before start(), so the list of events is complete
// and also proves that nothing else was emitted.
class TestSerialPortTransferJobs : public QObject
{
    Q_OBJECT
private slots:
    void readEepromBlock();
    void damagedEepromDumpIsAskedAgain_data();
    void damagedEepromDumpIsAskedAgain();
    void writeEepromBlockSendsCommandAndBytesAtOnce();
    void updateFirmwareWaitsForTheBootLoader();
    void transmitFirmwareBlock_data();
    void transmitFirmwareBlock();
    void transmitFirmwareBlockIsNeverSentTwice();
    void endOfFirmwareWaitsForConfirmation_data();
    void endOfFirmwareWaitsForConfirmation();
};

void TestSerialPortTransferJobs::readEepromBlock()
{
    FakeSerialPort port;
    SerialPortJobReadEepromBlock job(&port, 7, 42);
    SignalLog log;
    log.watch(&job);
    QSignalSpy blocks(&job, &SerialPortJobInterface::eepromBlockRead);
    QCOMPARE(job.type(), JobReadEepromBlock);
    QCOMPARE(job.timeout(), 500);
    // damagedEepromDumpIsAskedAgain() relies on this: a read may be sent a second time.
    QVERIFY(job.canRestart());

    job.start();
    QCOMPARE(port.texts(), QStringList { "\r\neeprom --read_block 7\r\n" });
    const QByteArray block = sampleBlock();
    // The dump comes without its line end, which follows in the next feed, so the job has to join
    // the pieces itself.
    port.feed("$ eeprom --read_block 7\r\n" + QString::fromLatin1(block.toHex()));
    port.feed("\r\nDone\r\n");
    QCOMPARE(log.events,
             (QStringList { "eepromBlockRead(7,64 bytes)", "actionFinished(ActionEepromBlockRead,42)", "finished()" }));
    // The log shows just the size of the block; the bytes are compared through the spy, where
    // argument 0 is the block number and argument 1 the data.
    QCOMPARE(blocks.first().at(1).toByteArray(), block);
}

void TestSerialPortTransferJobs::damagedEepromDumpIsAskedAgain_data()
{
    // A whole dump is 64 bytes, 128 digits. 127 digits end in half a byte, 126 are valid hex but
    // one byte short, and 130 are one byte too long.
    QTest::addColumn<QString>("dump");
    const QString digits = QString::fromLatin1(sampleBlock().toHex());
    QTest::newRow("digit lost") << digits.left(127);
    QTest::newRow("byte lost") << digits.left(126);
    QTest::newRow("byte extra") << digits + "00";
    QTest::newRow("nothing") << QString();
}

// A bad dump is not reported as a failure. The job stays silent until its timeout, and restart()
// then sends the same command again.
void TestSerialPortTransferJobs::damagedEepromDumpIsAskedAgain()
{
    QFETCH(QString, dump);
    FakeSerialPort port;
    SerialPortJobReadEepromBlock job(&port, 3, 0);
    SignalLog log;
    log.watch(&job);
    // Replaces the job's own 500 ms, so that each row waits only briefly.
    job.setTimeout(5);
    job.start();
    port.feed("$ eeprom --read_block 3\r\n" + dump + "\r\nDone\r\n");
    QCOMPARE(log.events, QStringList {});

    EventLoopWait::until([&] { return log.events == QStringList { "timedOut()" }; });
    QCOMPARE(log.events, QStringList { "timedOut()" });
    QVERIFY(job.restart());
    QCOMPARE(port.texts().count("\r\neeprom --read_block 3\r\n"), 2);
    port.feed("$ eeprom --read_block 3\r\n" + QString::fromLatin1(sampleBlock().toHex()) + "\r\nDone\r\n");
    // The log is not cleared between the attempts, so the timeout of the first stays at its head.
    QCOMPARE(
        log.events,
        (QStringList { "timedOut()", "eepromBlockRead(3,64 bytes)", "actionFinished(ActionEepromBlockRead,0)", "finished()" }));
}

void TestSerialPortTransferJobs::writeEepromBlockSendsCommandAndBytesAtOnce()
{
    FakeSerialPort port;
    const QByteArray block = sampleBlock();
    SerialPortJobWriteEepromBlock job(&port, 1023, block, 100);
    SignalLog log;
    log.watch(&job);
    QCOMPARE(job.type(), JobWriteEepromBlock);
    QCOMPARE(job.timeout(), 5000);

    job.start();
    // Both writes are there before any reply: the job does not wait for the prompt that asks for
    // the 64 bytes. The raw flag tells the block from the command text.
    QCOMPARE(port.writes.size(), 2);
    QCOMPARE(port.writes.at(0).raw, false);
    QCOMPARE(port.writes.at(0).text, QString("\r\neeprom --write_block 1023\r\n"));
    QCOMPARE(port.writes.at(1).raw, true);
    QCOMPARE(port.writes.at(1).data, block);

    port.feed("$ eeprom --write_block 1023\r\nPlease input 64 bytes\r\n\r\n");
    // Neither the echo nor the prompt ends the job; "Done" does.
    QVERIFY(log.events.isEmpty());
    port.feed("Done\r\n");
    QCOMPARE(log.events,
             (QStringList { "eepromBlockWritten(1023)", "actionFinished(ActionEepromBlockWritten,100)", "finished()" }));
}

void TestSerialPortTransferJobs::updateFirmwareWaitsForTheBootLoader()
{
    FakeSerialPort port;
    SerialPortJobUpdateFirmware job(&port);
    SignalLog log;
    log.watch(&job);
    QCOMPARE(job.type(), JobUpdateFirmware);
    QCOMPARE(job.timeout(), 900000);

    job.start();
    QVERIFY(port.writes.isEmpty());
    // The prompt is cut in the middle, "boo" and "t>", so the job must keep what came before.
    // Until the prompt is whole nothing may be sent.
    port.feed("Keldane loader\r\nboo");
    QVERIFY(port.writes.isEmpty());
    port.feed("t>\r\n");
    QCOMPARE(port.texts(), QStringList { "b" });
    QCOMPARE(log.events, (QStringList { "actionFinished(ActionBootloaderReady,)", "finished()" }));
}

void TestSerialPortTransferJobs::transmitFirmwareBlock_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("events");
    // 1600.0 / 33 is 48.4848... and the log prints six digits of it.
    QTest::newRow("accepted") << "*" << QStringList { "actionFinished(ActionFirmwareBlockSent,48.4848)", "finished()" };
    QTest::newRow("refused") << "!" << QStringList { "failed(JobTransmitFirmwareBlock)" };
    QTest::newRow("transfer complete")
        << ".\r\nFirmware OK" << QStringList { "actionFinished(ActionFirmwareSent,100)", "finished()" };
    // A second acknowledgement, or a line end as in the next row, leaves the job waiting: neither
    // success nor failure is reported.
    QTest::newRow("two acknowledgements") << "**" << QStringList {};
    QTest::newRow("acknowledgement and more") << "*\r\n" << QStringList {};
}

void TestSerialPortTransferJobs::transmitFirmwareBlock()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, events);
    FakeSerialPort port;
    // The length is given because the first byte is zero; without it the array would end there and
    // be empty.
    const QByteArray block("\x00\x84\xff\x10", 4);
    SerialPortJobTransmitFirmwareBlock job(&port, block, 1600.0 / 33);
    SignalLog log;
    log.watch(&job);
    QSignalSpy actions(&job, &SerialPortJobInterface::actionFinished);

    job.start();
    QCOMPARE(port.writes.size(), 1);
    QVERIFY(port.writes.first().raw);
    QCOMPARE(port.writes.first().data, block);
    port.feed(reply);
    QCOMPARE(log.events, events);
    // Compares the unrounded progress, which the log can't show. The other rows finish with 100 or
    // not at all.
    if (reply == "*")
        QCOMPARE(actions.first().at(1).toDouble(), 1600.0 / 33);
}

void TestSerialPortTransferJobs::transmitFirmwareBlockIsNeverSentTwice()
{
    FakeSerialPort port;
    SerialPortJobTransmitFirmwareBlock job(&port, QByteArray(16, 'x'), 50);
    QCOMPARE(job.type(), JobTransmitFirmwareBlock);
    QCOMPARE(job.timeout(), 2000);
    // The device may answer the last piece with the end, once the image is in flash.
    QCOMPARE(SerialPortJobTransmitFirmwareBlock(&port, QByteArray(16, 'x'), 100).timeout(),
             SerialPortJobTransmitFirmwareBlock::endTimeoutMs);
    QVERIFY(!job.canRestart());

    QSignalSpy timedOut(&job, &SerialPortJobInterface::timedOut);
    // Must run out without a reply: the one write is then counted to show that the timeout itself
    // sends nothing.
    job.setTimeout(5);
    job.start();
    QVERIFY(timedOut.wait());
    QCOMPARE(port.writes.size(), 1);
}

void TestSerialPortTransferJobs::endOfFirmwareWaitsForConfirmation_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("confirmed") << ".\r\n" << QStringList { "actionFinished(ActionFirmwareSent,100)", "finished()" };
    QTest::newRow("refused") << "!" << QStringList { "failed(JobTransmitFirmwareBlock)" };
    // Nothing is left to accept.
    QTest::newRow("acknowledgement") << "*" << QStringList {};
}

// An empty block stands for the end of the image: start() writes nothing, and the job waits with
// the long timeout for the device's verdict.
void TestSerialPortTransferJobs::endOfFirmwareWaitsForConfirmation()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, events);
    FakeSerialPort port;
    SerialPortJobTransmitFirmwareBlock job(&port, QByteArray(), 100);
    QCOMPARE(job.timeout(), SerialPortJobTransmitFirmwareBlock::endTimeoutMs);
    SignalLog log;
    log.watch(&job);
    job.start();
    QVERIFY(port.writes.isEmpty());
    port.feed(reply);
    QCOMPARE(log.events, events);
    // Tells a refusal from the row that gives no event, where the job is still waiting.
    QCOMPARE(job.wasRefused(), reply == "!");
}

QTEST_GUILESS_MAIN(TestSerialPortTransferJobs)
#include "tst_serialporttransferjobs.moc"
