// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/devicestack.h"
#include "support/eventloopwait.h"
#include "support/simulatorprocess.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{

// Checks log reading and erasing against a simulator process, comparing what the handler signals
// with the log the simulator itself dumps. Each test starts its own simulator, connects a device
// stack to its port and attaches spies before it queues jobs, because results come back only as
// signals while the event loop runs. The simulator's dump is parsed into the same value type the
// handler delivers, so entries can be compared field by field.
constexpr int timeoutMs = 60000;

struct DumpedLog {
    QStringList titles;
    QVector<LogValue> entries;
};

// The simulator's own record of its log: the title line, then one data line per entry.
DumpedLog dumpedLog(const SimulatorProcess &sim)
{
    DumpedLog log;
    // Skipping empty parts drops the piece after the final newline, which would otherwise become
    // an entry with an invalid time.
    QStringList lines = QString::fromUtf8(sim.dump("log.txt")).split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return log;
    log.titles = lines.takeFirst().split(',');
    for (const QString &line : lines) {
        QStringList fields = line.split(',');
        LogValue entry;
        entry.time = QDateTime::fromString(fields.takeFirst(), Qt::ISODate);
        // This relabels the time without shifting it. Text without a zone is parsed as local time,
        // and 10:00:00 has to stay 10:00:00 in UTC.
        entry.time.setTimeSpec(Qt::UTC);
        // The time is already taken off, so only the value columns remain, in file order. Text
        // that is not a number would become 0.
        for (const QString &field : fields)
            entry.values.append(field.toDouble());
        log.entries.append(entry);
    }
    return log;
}

} // namespace

// Reading and erasing the device log through the real device layers.
class TestDeviceLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeLogEqualsDeviceLog_data();
    void wholeLogEqualsDeviceLog();
    void erasedLogReadsEmpty();
    void deviceWithoutLogOption();
};

void TestDeviceLog::initTestCase()
{
    // A spy stores signal arguments as QVariant, so this type must be registered before a test
    // spies on logRead; otherwise the entries could not be recorded.
    qRegisterMetaType<QVector<LogValue>>();
}

void TestDeviceLog::wholeLogEqualsDeviceLog_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("checksumErrors");
    QTest::newRow("whole") << QStringList() << false;
    QTest::newRow("checksum errors") << QStringList { "--bad-crc", "1" } << true;
    QTest::newRow("chunked, checksum errors") << QStringList { "--chunked", "--bad-crc", "1" } << true;
    QTest::newRow("byte at a time, checksum errors")
        << QStringList { "--byte-at-a-time", "--bad-crc", "1" } << true;
}

void TestDeviceLog::wholeLogEqualsDeviceLog()
{
    QFETCH(QStringList, options);
    QFETCH(bool, checksumErrors);
    SimulatorProcess sim;
    QVERIFY(sim.start(options + QStringList { "--log-entries", "12" }));
    const DumpedLog expected = dumpedLog(sim);
    // An empty or unreadable dump stops the test here instead of being compared with an equally
    // empty answer.
    QCOMPARE(expected.entries.size(), 12);
    DeviceStack stack(sim.portPath());
    QVERIFY(stack.connectDevice());

    QSignalSpy logRead(&stack.handler, &SerialPortHandlerInterface::logRead);
    QSignalSpy progress(&stack.handler, &SerialPortHandlerInterface::logReadProgress);
    stack.handler.readLog();
    // wait() counts only emissions that come after it starts, so this relies on readLog()
    // returning before the log is complete.
    QVERIFY(logRead.wait(timeoutMs));

    QCOMPARE(logRead.at(0).at(0).toStringList(), expected.titles);
    const auto entries = logRead.at(0).at(1).value<QVector<LogValue>>();
    // The sizes must agree before the loop, which indexes both lists with the same i.
    QCOMPARE(entries.size(), expected.entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries.at(i).time, expected.entries.at(i).time);
        QCOMPARE(entries.at(i).values, expected.entries.at(i).values);
        // The simulator damages only the first answer to each entry.
        QCOMPARE(entries.at(i).checksumRepeats, checksumErrors ? 1 : 0);
    }
    QCOMPARE(progress.last().at(0).toInt(), 100);
    QVERIFY(sim.stop());
    // Every entry had to be asked for again after its first, corrupted, answer.
    const QByteArray received = sim.received();
    // Indexes 0 to 12 are 13 requests for 12 entries, one more than the log has entries.
    for (int index = 0; index <= 12; ++index) {
        // The line end belongs to the pattern: without it, index 1 would also count the requests
        // for 10, 11 and 12.
        const int asked = received.count("log --read=" + QByteArray::number(index) + "\r\n");
        // An undamaged run allows exactly one request, so a needless repeat fails too. The failure
        // message is the index.
        QVERIFY2(checksumErrors ? asked >= 2 : asked == 1, qPrintable(QString::number(index)));
    }
}

void TestDeviceLog::erasedLogReadsEmpty()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    DeviceStack stack(sim.portPath());
    QVERIFY(stack.connectDevice());

    QSignalSpy finished(&stack.handler, &SerialPortHandlerInterface::actionFinished);
    QSignalSpy logRead(&stack.handler, &SerialPortHandlerInterface::logRead);
    stack.handler.eraseLog();
    // Queued right behind the erase without waiting, so the empty result also shows that jobs run
    // in the order they were asked for.
    stack.handler.readLog();
    QVERIFY(logRead.wait(timeoutMs));

    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<SerialPortActionType>(), ActionLogErased);
    // Erasing removes the entries but keeps the title line, so the titles still have to match.
    QCOMPARE(logRead.at(0).at(0).toStringList(), dumpedLog(sim).titles);
    QVERIFY(logRead.at(0).at(1).value<QVector<LogValue>>().isEmpty());
    QVERIFY(sim.stop());
    QVERIFY(dumpedLog(sim).entries.isEmpty());
}

void TestDeviceLog::deviceWithoutLogOption()
{
    SimulatorProcess sim;
    QVERIFY(sim.start({ "--no-log" }));
    DeviceStack stack(sim.portPath());
    QVERIFY(stack.connectDevice());

    QSignalSpy values(&stack.handler, &SerialPortHandlerInterface::valueRead);
    QSignalSpy logRead(&stack.handler, &SerialPortHandlerInterface::logRead);
    QSignalSpy finished(&stack.handler, &SerialPortHandlerInterface::actionFinished);
    QSignalSpy done(&stack.handler, &SerialPortHandlerInterface::allJobsDone);
    stack.handler.readLog();
    stack.handler.eraseLog();
    // The result is ignored on purpose: after a timeout the comparison below fails and prints the
    // actual count.
    EventLoopWait::until([&] { return done.count() == 1; }, timeoutMs);
    QCOMPARE(done.count(), 1);

    // Each of the two requests ends in one "log not available" value, in place of logRead for the
    // read and actionFinished for the erase.
    QCOMPARE(values.count(), 2);
    for (const QList<QVariant> &arguments : values) {
        QCOMPARE(arguments.at(0).value<SerialPortValueType>(), ValueLogAvailable);
        QCOMPARE(arguments.at(1).toBool(), false);
    }
    QVERIFY(logRead.isEmpty());
    QVERIFY(finished.isEmpty());
    QVERIFY(sim.stop());
}

QTEST_GUILESS_MAIN(TestDeviceLog)
#include "tst_devicelog.moc"
