// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/utils.h"
#include "serial/serialportjobconnect.h"
#include "serial/serialportjoberaselog.h"
#include "serial/serialportjobfactoryreset.h"
#include "serial/serialportjobreaddate.h"
#include "serial/serialportjobreadlog.h"
#include "serial/serialportjobreadlogvalue.h"
#include "serial/serialportjobreadmeasurements.h"
#include "serial/serialportjobreadmodel.h"
#include "serial/serialportjobreadvalue.h"
#include "serial/serialportjobreboot.h"
#include "serial/serialportjobsetdate.h"
#include "serial/serialportjobsetvalue.h"
#include "serial/serialportjobwritetoeeprom.h"
#include "support/fakeserialport.h"
#include "support/signallog.h"

#include <QtTest>

#include <functional>
#include <memory>

using JobFactory = std::function<SerialPortJob *(SerialPortInterface *)>;
// QtTest keeps column values in a QVariant, which needs the function type registered for
// addColumn() and QFETCH.
Q_DECLARE_METATYPE(JobFactory)

namespace
{

// A log line as the device prints it, with its checksum over the data part.
QString logLine(int index, const QString &data)
{
    // Index 5 gives the echo "$ log --read=5" and then "00005=", the data, "#" and two hex digits.
    // The arguments are filled in one after another, so data containing a marker such as %1 would
    // be altered by the last call.
    return QStringLiteral("$ log --read=%1\r\n%2=%3#%4\r\n")
        .arg(index)
        .arg(index, 5, 10, QLatin1Char('0'))
        .arg(data)
        .arg(Utils::checksum(data), 2, 16, QLatin1Char('0'));
}

// The leading line break also ends a reply line that came without one, such as "show:
// swver=1.4.2".
const QString prompt = QStringLiteral("\r\n$ ");

} // namespace

class TestSerialPortCommandJobs : public QObject
{
    Q_OBJECT
private slots:
    void commandAndReply_data();
    void commandAndReply();
    void replyAByteAtATime_data();
    void replyAByteAtATime();
    void unsafeShellLineIsRefused_data();
    void unsafeShellLineIsRefused();
    void ordinaryNamesAndValuesPassUnchanged();
    void setDateWithInvalidTime();
    void logChecksumMismatchAsksAgain();
    void logChecksumMismatchKeepsTheRestartBudget();
};

void TestSerialPortCommandJobs::commandAndReply_data()
{
    QTest::addColumn<JobFactory>("factory");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QString>("command");
    // Every chunk but the last leaves the reply incomplete.
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("runningAfter");

    const QStringList justFinished { "finished()" };
    QTest::newRow("connect") << JobFactory([](auto *port) { return new SerialPortJobConnect(port); }) << 0
                             << 500 << "\r\nshow swver\r\n"
                             << QStringList { "$ show swver\r\nshow: swver=1.4.2", prompt } << justFinished
                             << false;
    QTest::newRow("read value") << JobFactory([](auto *port) {
        return new SerialPortJobReadValue(port, "interval");
    }) << 1 << 500 << "\r\nshow interval\r\n"
                                << QStringList { "show: interval=60", "\r\n", "$ " }
                                << QStringList { "dataRead(interval,60)", "finished()" } << false;
    QTest::newRow("read unknown value")
        << JobFactory([](auto *port) { return new SerialPortJobReadValue(port, "nope"); }) << 1 << 500
        << "\r\nshow nope\r\n"
        << QStringList { "show: Unknown parameter!\r\n" } << QStringList { "dataRead(nope,)", "finished()" }
        << false;
    QTest::newRow("set value echoes the device's value")
        << JobFactory([](auto *port) { return new SerialPortJobSetValue(port, "a", "b"); }) << 2 << 500
        << "\r\nset a=b\r\n"
        << QStringList { "$ set a=b\r\nset: a=7", prompt } << QStringList { "dataWritten(a,7)", "finished()" }
        << false;
    QTest::newRow("measurements") << JobFactory([](auto *port) {
        return new SerialPortJobReadMeasurements(port);
    }) << 3 << 500 << "\r\nshow meas\r\n"
                                  << QStringList { "show: meas=\"co2=412;t=21.5\"", prompt }
                                  << QStringList { "measurementsRead(co2=412;t=21.5)", "finished()" } << true;
    QTest::newRow("log count") << JobFactory([](auto *port) { return new SerialPortJobReadLog(port); }) << 4
                               << 500 << "\r\nlog --count\r\n"
                               << QStringList { "$ log --count\r\ncount=3", prompt }
                               << QStringList { "valueRead(ValueLogAvailable,true)", "valueRead(ValueLogCount,3)", "finished()" }
                               << false;
    QTest::newRow("log count without log option")
        << JobFactory([](auto *port) { return new SerialPortJobReadLog(port); }) << 4 << 500
        << "\r\nlog --count\r\n"
        << QStringList { "No LOG option installed!", prompt }
        << QStringList { "valueRead(ValueLogAvailable,false)", "finished()" } << false;
    QTest::newRow("log titles") << JobFactory([](auto *port) {
        return new SerialPortJobReadLogValue(port, 0);
    }) << 5 << 500 << "\r\nlog --read=0\r\n"
                                << QStringList { logLine(0, "time,co2,t") }
                                << QStringList { "logTitlesRead(time,co2,t)", "finished()" } << false;
    QTest::newRow("log entry") << JobFactory([](auto *port) {
        return new SerialPortJobReadLogValue(port, 5);
    }) << 5 << 500 << "\r\nlog --read=5\r\n"
                               << QStringList { "$ log --read=5\r\n00005=2019-03-04T13:05:00,21.5,40#5", "9" }
                               << QStringList { "logValueRead(5,21.5,40,2019-03-04T13:05:00Z)", "finished()" }
                               << false;
    QTest::newRow("write to eeprom")
        << JobFactory([](auto *port) { return new SerialPortJobWriteToEeprom(port); }) << 6 << 180000
        << "write --really\r\n"
        << QStringList { "Writing current configuration to non-volatile memory... 1024 bytes written!",
                         prompt }
        << QStringList { "actionFinished(ActionEepromWritten,)", "finished()" } << false;
    QTest::newRow("erase log") << JobFactory([](auto *port) { return new SerialPortJobEraseLog(port); }) << 7
                               << 500 << "log --erase\r\n"
                               << QStringList { "Log erased!", prompt }
                               << QStringList { "actionFinished(ActionLogErased,)", "finished()" } << false;
    QTest::newRow("erase log without log option")
        << JobFactory([](auto *port) { return new SerialPortJobEraseLog(port); }) << 7 << 500
        << "log --erase\r\n"
        << QStringList { "No LOG option installed!", prompt }
        << QStringList { "valueRead(ValueLogAvailable,false)", "finished()" } << false;
    QTest::newRow("set date") << JobFactory([](auto *port) {
        return new SerialPortJobSetDate(port, QDateTime({ 2018, 11, 8 }, { 7, 1, 39 }, Qt::UTC));
    }) << 8 << 500 << "\r\ndate 2018-11-08T07:01:39\r\n"
                              << QStringList { "Date updated to 2018-11-08T07:01:40", "\r\n" }
                              << QStringList { "actionFinished(ActionClockSet,2018-11-08T07:01:40Z)", "finished()" }
                              << false;
    QTest::newRow("read date") << JobFactory([](auto *port) { return new SerialPortJobReadDate(port); }) << 9
                               << 500 << "\r\ndate\r\n"
                               << QStringList { "$ date\r\n2020-01-02T03:04:05", prompt }
                               << QStringList { "valueRead(ValueDeviceClock,2020-01-02T03:04:05Z)", "finished()" } << false;
    QTest::newRow("read model") << JobFactory([](auto *port) { return new SerialPortJobReadModel(port); })
                                << 10 << 500 << "\r\nshow unit\r\n"
                                << QStringList { "Model: ZT-100\r\n", "Serial: 42" }
                                << QStringList { "valueRead(ValueDeviceModel,ZT-100)", "finished()" } << false;
    QTest::newRow("factory reset") << JobFactory([](auto *port) {
        return new SerialPortJobFactoryReset(port);
    }) << 11 << 60000 << "\r\ninitconf --really\r\n"
                                   << QStringList { "Loading default configuration... OK!\r\n",
                                                    "Write the default configuration to non-volatile memory "
                                                    "by using 'write' command.\r\n" }
                                   << justFinished << false;
    QTest::newRow("reboot until the reset notice") << JobFactory([](auto *port) {
        return new SerialPortJobReboot(port, SerialPortJobReboot::WaitForResetNotice);
    }) << 12 << 30000 << "reboot --really\r\n" << QStringList { "Reseting device in 5 seconds\r\n" }
                                                   << QStringList { "actionFinished(ActionResetNoticed,)", "finished()" }
                                                   << false;
    QTest::newRow("reboot until the banner")
        << JobFactory(
               [](auto *port) { return new SerialPortJobReboot(port, SerialPortJobReboot::WaitForRestart); })
        << 12 << 30000 << "reboot --really\r\n"
        << QStringList { "Reseting device in 5 seconds\r\n",
                         "Performing selftest...\r\nRAM OK\r\nAll tests passed.\r\nKeldane Zeltra ZT-100\r\n"
                         "Compiled on Jan  1 2020\r\nCopyright 2020 Keldane\r\n" }
        << QStringList { "actionFinished(ActionDeviceRestarted,)", "finished()" } << false;
}

void TestSerialPortCommandJobs::commandAndReply()
{
    QFETCH(JobFactory, factory);
    QFETCH(int, type);
    QFETCH(int, timeout);
    QFETCH(QString, command);
    QFETCH(QStringList, chunks);
    QFETCH(QStringList, events);
    QFETCH(bool, runningAfter);

    FakeSerialPort port;
    // The job keeps working with the port it was given, so the port is declared first and
    // destroyed last.
    const std::unique_ptr<SerialPortJob> job(factory(&port));
    SignalLog log;
    // Watching starts before start(), since a job may emit signals from within that call.
    log.watch(job.get());
    QCOMPARE(int(job->type()), type);
    QCOMPARE(job->timeout(), timeout);

    job->start();
    QCOMPARE(port.texts(), QStringList { command });
    for (int i = 0; i < chunks.size(); ++i) {
        // The log must still be empty before each chunk, which proves that the last chunk alone
        // triggers the signals.
        QVERIFY2(log.events.isEmpty(), qPrintable(log.events.join(' ')));
        port.feed(chunks.at(i));
    }
    QCOMPARE(log.events, events);
    QCOMPARE(job->isRunning(), runningAfter);
    // A partial reply must not make the job send its command again.
    QCOMPARE(port.writes.size(), 1);
}

void TestSerialPortCommandJobs::replyAByteAtATime_data()
{
    commandAndReply_data();
}

// The same replies one character a read, as a slow line delivers them: each is recognised once whole,
// never taken early from a part.
void TestSerialPortCommandJobs::replyAByteAtATime()
{
    QFETCH(JobFactory, factory);
    QFETCH(QStringList, chunks);
    QFETCH(QStringList, events);

    FakeSerialPort port;
    const std::unique_ptr<SerialPortJob> job(factory(&port));
    SignalLog log;
    log.watch(job.get());
    job->start();
    for (const QChar c : chunks.join(QString())) {
        if (!log.events.isEmpty())
            break;
        port.feed(QString(c));
    }
    QCOMPARE(log.events, events);
}

void TestSerialPortCommandJobs::unsafeShellLineIsRefused_data()
{
    QTest::addColumn<JobFactory>("factory");
    // Sent as it stands, the line break would end "show swver" and the shell would run "reboot
    // --really" as a second command.
    QTest::newRow("show name with a line break")
        << JobFactory([](auto *port) { return new SerialPortJobReadValue(port, "swver\nreboot --really"); });
    QTest::newRow("set name with a carriage return")
        << JobFactory([](auto *port) { return new SerialPortJobSetValue(port, "a\rreboot --really", "1"); });
    QTest::newRow("set value with a line break") << JobFactory(
        [](auto *port) { return new SerialPortJobSetValue(port, "a", "1\r\nreboot --really"); });
    // The text is joined from pieces because a conversion from a C string would stop at the NUL
    // and lose the "2".
    QTest::newRow("set value with a NUL") << JobFactory(
        [](auto *port) { return new SerialPortJobSetValue(port, "a", QString("1") + QChar(0) + "2"); });
    // The shell's line editor erases with these: the rest of the line would replace the command.
    QTest::newRow("set value with backspaces") << JobFactory([](auto *port) {
        // Seven backspaces match the seven characters of "set a=1", leaving just "reboot --really"
        // on the line.
        return new SerialPortJobSetValue(port, "a", "1" + QString(7, '\b') + "reboot --really");
    });
    // Eleven deletes are more than the five characters of "show ", so nothing of the original
    // command would remain.
    QTest::newRow("show name with a delete") << JobFactory([](auto *port) {
        return new SerialPortJobReadValue(port, QString(11, QChar(0x7f)) + "initconf --really");
    });
}

void TestSerialPortCommandJobs::unsafeShellLineIsRefused()
{
    QFETCH(JobFactory, factory);
    FakeSerialPort port;
    const std::unique_ptr<SerialPortJob> job(factory(&port));
    SignalLog log;
    log.watch(job.get());

    job->start();
    QVERIFY(port.writes.isEmpty());
    // The refusal comes from start() itself, before a single byte is written, and is the only
    // signal: no finished() follows the error.
    QCOMPARE(log.events.size(), 1);
    QVERIFY2(log.events.first().startsWith("error(Refusing to send the parameter"),
             qPrintable(log.events.first()));
}

void TestSerialPortCommandJobs::ordinaryNamesAndValuesPassUnchanged()
{
    FakeSerialPort port;
    // The check must not reject too much: spaces, punctuation, "=", "$" and non-ASCII letters all
    // go through. The text is still Unicode at this level, because the mapping to device letter
    // codes is done by SerialPort.
    SerialPortJobSetValue set(&port, QString::fromUtf8("nimi ä.Å(1)"), QString::fromUtf8("x, y; z=ö $"));
    SerialPortJobReadValue show(&port, QString::fromUtf8("pm2.5 ö"));
    set.start();
    show.start();
    QCOMPARE(port.texts(),
             (QStringList { QString::fromUtf8("\r\nset nimi ä.Å(1)=x, y; z=ö $\r\n"),
                            QString::fromUtf8("\r\nshow pm2.5 ö\r\n") }));
}

void TestSerialPortCommandJobs::setDateWithInvalidTime()
{
    FakeSerialPort port;
    SerialPortJobSetDate job(&port, QDateTime());
    SignalLog log;
    log.watch(&job);
    job.start();
    QVERIFY(port.writes.isEmpty());
    // A null QDateTime formats as empty text, so nothing follows the colon.
    QCOMPARE(log.events, QStringList { "error(Unable to set time, invalid timestamp given: )" });
    // The error does not stop the job by itself, so whoever started it still has to deal with a
    // running job.
    QVERIFY(job.isRunning());
}

void TestSerialPortCommandJobs::logChecksumMismatchAsksAgain()
{
    FakeSerialPort port;
    SerialPortJobReadLogValue job(&port, 0);
    SignalLog log;
    log.watch(&job);
    job.start();

    const QString good = logLine(0, "time,co2,t");
    QString bad = good;
    // The data changes while the checksum after "#" stays that of the good line, so the two no
    // longer agree.
    bad.replace("co2", "cO3");
    port.feed(bad);
    // The mismatch sends the command again at once, within feed(), and without any signal.
    QCOMPARE(port.texts().size(), 2);
    QCOMPARE(port.texts().last(), QString("\r\nlog --read=0\r\n"));
    QVERIFY(log.events.isEmpty());

    // The rest of the damaged answer arrives after the question was asked again.
    port.feed("$ ");
    // The prompt left over from the damaged answer must not count as the end of the new one. The
    // job keeps collecting and reports the titles from the good line.
    port.feed("\r\n" + good);
    QCOMPARE(log.events, (QStringList { "logTitlesRead(time,co2,t)", "finished()" }));
}

void TestSerialPortCommandJobs::logChecksumMismatchKeepsTheRestartBudget()
{
    FakeSerialPort port;
    SerialPortJobReadLogValue job(&port, 3);
    SignalLog log;
    log.watch(&job);
    job.start();

    // The line is well formed, but its checksum of 00 does not fit the data, so each answer counts
    // as damaged.
    const QString bad = QStringLiteral("$ log --read=3\r\n00003=2019-03-04T13:05:00,1#00\r\n");
    for (int answer = 0; answer < 6; ++answer)
        port.feed(bad);
    // The first command counts towards the limit. Once maxRestartAttempts commands have gone out,
    // further bad answers cause no more writes, so a device that keeps sending damaged lines
    // cannot keep the job asking forever.
    QCOMPARE(port.texts().size(), SerialPortJob::maxRestartAttempts);
    // Using up the budget emits neither error() nor finished() from here, and the job stays
    // running.
    QVERIFY(log.events.isEmpty());
    QVERIFY(job.isRunning());
}

QTEST_GUILESS_MAIN(TestSerialPortCommandJobs)
#include "tst_serialportcommandjobs.moc"
