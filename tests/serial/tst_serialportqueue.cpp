// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobconnect.h"
#include "serial/serialportjobreadmodel.h"
#include "serial/serialportjobreadvalue.h"
#include "serial/serialportjobsetdate.h"
#include "serial/serialportjobtransmitfirmwareblock.h"
#include "serial/serialportjobupdatefirmware.h"
#include "serial/serialportqueue.h"
#include "support/eventloopwait.h"
#include "support/fakeserialport.h"
#include "support/signallog.h"

#include <QtTest>

#include <functional>

using QueueJobFactory = std::function<QSharedPointer<SerialPortJobInterface>(SerialPortInterface *)>;
// Lets a data table hold a function that makes a job. Qt fills the table before init() runs, when
// the port does not exist yet, so a row can only store how to build its job and gets the port
// later.
Q_DECLARE_METATYPE(QueueJobFactory)

namespace
{

QString valueReply(const QString &name, const QString &value)
{
    // The two-argument arg() fills all markers in one pass, so a value that contains %1 would stay
    // as it is. For x and 5 the answer is the echo "$ show x", then "show: x=5" and the prompt.
    return QStringLiteral("$ show %1\r\nshow: %1=%2\r\n$ ").arg(name, value);
}

QSharedPointer<SerialPortJobInterface> readValue(SerialPortInterface *port, const QString &name)
{
    return QSharedPointer<SerialPortJobReadValue>::create(port, name);
}

QSharedPointer<SerialPortJobInterface> firmwareBlock(SerialPortInterface *port)
{
    // A full 16-byte piece. It is written raw, so tests look for it in writes and not in texts().
    return QSharedPointer<SerialPortJobTransmitFirmwareBlock>::create(port, QByteArray(16, 'f'), 50.0);
}

} // namespace

// Drives the queue without a handler. Its signals are logged directly, while feed() is still
// running, so most tests compare right after feeding; only timeouts and the explicitly queued
// connection need the event loop.
class TestSerialPortQueue : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void runsJobsInOrderStartingTheNextInsideFinished();
    void endOfJob_data();
    void endOfJob();
    void finishedConnectJobIsNotTheEndOfWork();
    void timeOutsRestartThenFail();
    void timeOutWithoutRestartFailsAtOnce();
    void removeJobsLeavesOtherRunningJobAlone();
    void removeJobsTakesTheRunningJob();
    void receiverDropsTheJobInsideItsEmission();
    void receiverRemovesTheFailedJobAndTheNextKeepsRunning();
    void nullJobIsIgnored();
    void portHandling();
    void jobTypeName_data();
    void jobTypeName();

private:
    // Borrowed: the queue gets the owning pointer. portHandling() points it at a second port
    // halfway through.
    FakeSerialPort *port = nullptr;
    SerialPortQueue *queue = nullptr;
    SignalLog *log = nullptr;
};

void TestSerialPortQueue::init()
{
    queue = new SerialPortQueue;
    auto shared = QSharedPointer<FakeSerialPort>::create();
    port = shared.data();
    queue->setSerialPort(shared);
    // The port is opened before the log starts to watch, so tests begin with an empty event list
    // and can write at once.
    QVERIFY(queue->open());
    log = new SignalLog;
    log->watch(queue);
}

void TestSerialPortQueue::cleanup()
{
    // The log watches the queue, so it goes first.
    delete log;
    delete queue;
}

void TestSerialPortQueue::runsJobsInOrderStartingTheNextInsideFinished()
{
    int queuedFinished = 0;
    // A local receiver takes its pending deliveries along when the test returns.
    QObject receiver;
    // Counts the end of jobs through the event loop, to set it apart from the direct signals that
    // the log records.
    connect(
        queue, &SerialPortQueueInterface::jobFinished, &receiver, [&] { ++queuedFinished; },
        Qt::QueuedConnection);
    const auto first = readValue(port, "a");
    queue->addJob(first);
    queue->addJob(readValue(port, "b"));
    queue->addJob(readValue(port, "c"));
    QStringList writtenInsideFinished;
    // Qt calls receivers in the order they were connected. This one is added after the queue took
    // the job, so it sees what the queue has already done within the same emission.
    connect(first.data(), &SerialPortJobInterface::finished, &receiver,
            [&] { writtenInsideFinished = port->texts(); });

    QCOMPARE(port->texts(), QStringList { "\r\nshow a\r\n" });
    port->feed(valueReply("a", "1"));
    // "show b" is already written while the first job is still announcing its end: the next job
    // does not wait for the event loop.
    QCOMPARE(writtenInsideFinished, (QStringList { "\r\nshow a\r\n", "\r\nshow b\r\n" }));
    // Nothing has returned to the event loop yet, so the queued delivery is still pending.
    QCOMPARE(queuedFinished, 0);
    EventLoopWait::until([&] { return queuedFinished == 1; });
    QCOMPARE(queuedFinished, 1);

    port->feed(valueReply("b", "2"));
    QCOMPARE(port->lastText(), QString("\r\nshow c\r\n"));
    port->feed(valueReply("c", "3"));
    // allJobsDone comes once, after the last job, and not between jobs.
    QCOMPARE(log->events,
             (QStringList { "dataRead(a,1)", "jobFinished(JobReadValue)", "dataRead(b,2)", "jobFinished(JobReadValue)",
                            "dataRead(c,3)", "jobFinished(JobReadValue)", "allJobsDone()" }));
}

void TestSerialPortQueue::endOfJob_data()
{
    QTest::addColumn<QueueJobFactory>("factory");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("nextPending");

    struct Row {
        const char *name;
        QueueJobFactory factory;
        QString reply;
        QStringList events;
    };
    // The three ways a job can end, each with its own signal: jobFinished, jobFailed or error. The
    // last needs no reply, because the invalid time stops the job as soon as it starts.
    const Row rows[] = {
        { "finishes",
          [](auto *port) { return readValue(port, "x"); },
          valueReply("x", "5"),
          { "dataRead(x,5)", "jobFinished(JobReadValue)" } },
        { "fails", [](auto *port) { return firmwareBlock(port); }, "!", { "jobFailed(JobTransmitFirmwareBlock)" } },
        { "errors",
          [](auto *port) { return QSharedPointer<SerialPortJobSetDate>::create(port, QDateTime()); },
          QString(),
          { "error(Set device clock failed: Unable to set time, invalid timestamp given: )" } },
    };
    // Each ending runs twice, with another job waiting and with an empty queue, which makes six
    // rows.
    for (const Row &row : rows) {
        QTest::addRow("%s, next pending", row.name) << row.factory << row.reply << row.events << true;
        QTest::addRow("%s, last", row.name) << row.factory << row.reply << row.events << false;
    }
}

void TestSerialPortQueue::endOfJob()
{
    QFETCH(QueueJobFactory, factory);
    QFETCH(QString, reply);
    QFETCH(QStringList, events);
    QFETCH(bool, nextPending);

    // The queue holds the only reference, so each job goes inside its own last emission.
    queue->addJob(readValue(port, "lead"));
    // With "lead" in front, the job under test is started from inside the end of another job and
    // not from addJob().
    queue->addJob(factory(port));
    if (nextPending)
        queue->addJob(readValue(port, "next"));
    port->feed(valueReply("lead", "0"));
    if (!reply.isEmpty())
        port->feed(reply);

    QStringList expected = QStringList { "dataRead(lead,0)", "jobFinished(JobReadValue)" } + events;
    const bool finished = events.last().startsWith("jobFinished");
    // Only a finished last job brings allJobsDone; after a failure or an error the queue runs
    // empty without it.
    if (!nextPending && finished)
        expected << "allJobsDone()";
    QCOMPARE(log->events, expected);

    // A queue that ran empty after any of the endings must start the next job as soon as it is
    // added.
    if (!nextPending)
        queue->addJob(readValue(port, "next"));
    QCOMPARE(port->lastText(), QString("\r\nshow next\r\n"));
    port->feed(valueReply("next", "2"));
    // Compares only the tail, from where the first part of the test stopped.
    QCOMPARE(log->events.mid(expected.size()),
             (QStringList { "dataRead(next,2)", "jobFinished(JobReadValue)", "allJobsDone()" }));
}

void TestSerialPortQueue::finishedConnectJobIsNotTheEndOfWork()
{
    queue->addJob(QSharedPointer<SerialPortJobConnect>::create(port));
    port->feed("$ show swver\r\nshow: swver=2.0\r\n$ ");
    // The queue is empty now, yet allJobsDone is absent: a finished connect job is the exception
    // to the rule.
    QCOMPARE(log->events, QStringList { "jobFinished(JobConnect)" });
}

void TestSerialPortQueue::timeOutsRestartThenFail()
{
    const auto job = readValue(port, "slow");
    // Has to be set before addJob(), which starts the job right away.
    job->setTimeout(5);
    queue->addJob(job);
    queue->addJob(readValue(port, "next"));
    // Expected messages also have to appear, so these check that the restarts are used up before
    // the job is given up.
    QTest::ignoreMessage(QtDebugMsg,
                         "virtual bool SerialPortJob::restart() Job failed after 5 restart attempts");
    QTest::ignoreMessage(QtDebugMsg,
                         "void SerialPortQueue::onJobTimedOut() Job can't be restarted, notifying user and "
                         "starting next job");

    // Timeouts come from the event loop, so the wait drives all the restarts until the next job is
    // written.
    EventLoopWait::until([&] { return port->lastText() == QString("\r\nshow next\r\n"); });
    QCOMPARE(port->lastText(), QString("\r\nshow next\r\n"));
    // Five requests in all, the first one included, and a single jobFailed for the lot.
    QCOMPARE(port->texts().count("\r\nshow slow\r\n"), 5);
    QCOMPARE(log->events, QStringList { "jobFailed(JobReadValue)" });
}

void TestSerialPortQueue::timeOutWithoutRestartFailsAtOnce()
{
    // A firmware piece is never repeated, unlike a value read: the first timeout fails it.
    const auto job = firmwareBlock(port);
    job->setTimeout(5);
    queue->addJob(job);
    queue->addJob(readValue(port, "next"));
    QTest::ignoreMessage(QtDebugMsg,
                         "void SerialPortQueue::onJobTimedOut() Transmit firmware to device timed out");
    QTest::ignoreMessage(QtDebugMsg,
                         "void SerialPortQueue::onJobTimedOut() Job can't be restarted, notifying user and "
                         "starting next job");

    EventLoopWait::until([&] { return port->lastText() == QString("\r\nshow next\r\n"); });
    QCOMPARE(port->lastText(), QString("\r\nshow next\r\n"));
    QCOMPARE(port->writes.first().data, QByteArray(16, 'f'));
    // One raw piece and the next job's command; a restart would have added a write.
    QCOMPARE(port->writes.size(), 2);
    QCOMPARE(log->events, QStringList { "jobFailed(JobTransmitFirmwareBlock)" });
}

void TestSerialPortQueue::removeJobsLeavesOtherRunningJobAlone()
{
    // This job starts at once but writes nothing before it sees the prompt, so it stays running
    // while the pieces wait behind it.
    const auto update = QSharedPointer<SerialPortJobUpdateFirmware>::create(port);
    queue->addJob(update);
    for (int i = 0; i < 10; ++i)
        queue->addJob(firmwareBlock(port));
    QVERIFY(queue->hasJob(JobTransmitFirmwareBlock));
    // The running job does not count: hasJob() covers only those still waiting.
    QVERIFY(!queue->hasJob(JobUpdateFirmware));

    queue->removeJobs(JobTransmitFirmwareBlock);
    QVERIFY(!queue->hasJob(JobTransmitFirmwareBlock));
    QVERIFY(update->isRunning());
    // Taking waiting jobs out is silent, and as a job is still running there is no allJobsDone
    // either.
    QVERIFY(log->events.isEmpty());

    // The running job still gets its input and ends normally, and allJobsDone shows that none of
    // the ten pieces was left.
    port->feed("BOOT");
    QCOMPARE(port->texts(), QStringList { "b" });
    QCOMPARE(log->events, (QStringList { "actionFinished(ActionBootloaderReady,)", "jobFinished(JobUpdateFirmware)", "allJobsDone()" }));
}

void TestSerialPortQueue::removeJobsTakesTheRunningJob()
{
    const auto running = readValue(port, "a");
    queue->addJob(running);
    queue->addJob(QSharedPointer<SerialPortJobReadModel>::create(port));
    queue->addJob(readValue(port, "b"));

    // Takes both the running "a" and the waiting "b". The model job between them is of another
    // type, so it stays and is started at once.
    queue->removeJobs(JobReadValue);
    QVERIFY(!running->isRunning());
    QVERIFY(!queue->hasJob(JobReadValue));
    QCOMPARE(port->lastText(), QString("\r\nshow unit\r\n"));
    QVERIFY(log->events.isEmpty());

    // Removing the last job leaves the queue empty, and that is reported although no job finished.
    queue->removeJobs(JobReadModel);
    QCOMPARE(log->events, QStringList { "allJobsDone()" });
    // The late answer to a removed job must neither be reported nor cause a second allJobsDone.
    port->feed(valueReply("a", "1"));
    QCOMPARE(log->events, QStringList { "allJobsDone()" });
}

void TestSerialPortQueue::receiverDropsTheJobInsideItsEmission()
{
    // Connected directly, so the queue is cleared while its job is still delivering the value.
    connect(queue, &SerialPortQueueInterface::dataRead, this, [this] { queue->clear(); });
    queue->addJob(readValue(port, "a"));
    queue->addJob(readValue(port, "b"));
    port->feed(valueReply("a", "1"));
    // The value is the last thing reported: the cleared job sends no jobFinished, the queue no
    // allJobsDone, and "b" is never written.
    QCOMPARE(log->events, QStringList { "dataRead(a,1)" });
    QCOMPARE(port->texts(), QStringList { "\r\nshow a\r\n" });

    // Clearing from inside a signal must leave the queue able to start new jobs.
    queue->addJob(readValue(port, "c"));
    QCOMPARE(port->lastText(), QString("\r\nshow c\r\n"));
}

void TestSerialPortQueue::receiverRemovesTheFailedJobAndTheNextKeepsRunning()
{
    // As a firmware update is cancelled: the failed piece is removed from inside its own failure.
    connect(queue, &SerialPortQueueInterface::jobFailed, this,
            [this] { queue->removeJobs(JobTransmitFirmwareBlock); });
    queue->addJob(firmwareBlock(port));
    queue->addJob(firmwareBlock(port));
    queue->addJob(readValue(port, "next"));
    port->feed("!");
    QCOMPARE(port->lastText(), QString("\r\nshow next\r\n"));
    port->feed(valueReply("next", "2"));
    // One jobFailed for two pieces: the second was removed before it could start.
    QCOMPARE(log->events,
             (QStringList { "jobFailed(JobTransmitFirmwareBlock)", "dataRead(next,2)", "jobFinished(JobReadValue)", "allJobsDone()" }));
}

void TestSerialPortQueue::nullJobIsIgnored()
{
    QTest::ignoreMessage(QtDebugMsg, "Trying to add null job");
    queue->addJob({});
    queue->addJob(readValue(port, "a"));
    // The null job takes no place in the queue, so the read after it is written at once.
    QCOMPARE(port->texts(), QStringList { "\r\nshow a\r\n" });
}

void TestSerialPortQueue::portHandling()
{
    // Without a port the queue answers with an empty name and a null port, and open() returns
    // false.
    SerialPortQueue fresh;
    QCOMPARE(fresh.portName(), QString());
    QVERIFY(!fresh.serialPort());
    QVERIFY(!fresh.open());

    QCOMPARE(queue->portName(), QString("ttyFAKE0"));
    // Opening an open port succeeds without opening it again, so the count stays at the one call
    // made in init().
    QVERIFY(queue->open());
    QCOMPARE(port->openCalls, 1);

    const auto job = readValue(port, "a");
    queue->addJob(job);
    queue->addJob(readValue(port, "b"));
    // Holds the first port past the exchange, so that it and the bare pointer can still be
    // examined.
    const auto old = queue->serialPort();
    const auto other = QSharedPointer<FakeSerialPort>::create("ttyOTHER");
    // Exchanging the port closes the old one, stops the running job and drops the waiting one:
    // "show b" is never written to either port.
    queue->setSerialPort(other);
    QVERIFY(!old->isOpen());
    QVERIFY(!job->isRunning());
    QCOMPARE(queue->serialPort(), other.staticCast<SerialPortInterface>());
    QCOMPARE(queue->portName(), QString("ttyOTHER"));
    QCOMPARE(port->texts(), QStringList { "\r\nshow a\r\n" });

    // Jobs are bound to a port when they are made, so the ones below need the new port.
    port = other.data();
    QVERIFY(queue->open());
    const auto second = readValue(port, "c");
    queue->addJob(second);
    queue->addJob(readValue(port, "d"));
    queue->close();
    QVERIFY(!second->isRunning());
    QVERIFY(!port->isOpen());
    QVERIFY(queue->open());
    // Opening again resumes nothing: "d" was dropped by close() together with the running "c".
    QCOMPARE(port->texts(), QStringList { "\r\nshow c\r\n" });
}

void TestSerialPortQueue::jobTypeName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    // Indexed by the number of the job type, so the order must follow the enum: 0 is "Connect to
    // device" and 16 is "Write eeprom block to device".
    const char *names[] = { "Connect to device",
                            "Read value",
                            "Write value",
                            "Read measurements",
                            "Read all log entries",
                            "Read single log value",
                            "Writing settings to EEPROM",
                            "Erasing log",
                            "Set device clock",
                            "Read device clock",
                            "Read device model",
                            "Factory reset",
                            "Restart device",
                            "Update firmware",
                            "Transmit firmware to device",
                            "Read eeprom block from device",
                            "Write eeprom block to device" };
    for (int type = 0; type <= 16; ++type)
        QTest::addRow("%d", type) << type << QString(names[type]);
    // The numbers just outside the range, 17 and -1, have no name and yield an empty string.
    QTest::newRow("17") << 17 << QString();
    QTest::newRow("-1") << -1 << QString();
}

void TestSerialPortQueue::jobTypeName()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    // The table holds plain ints so that it can include values the enum does not have; the cast
    // takes place only here.
    QCOMPARE(SerialPortQueue::jobTypeName(SerialPortJobType(type)), name);
}

// Timeouts and queued signals need an event loop but no display, and a QCoreApplication provides
// just that.
QTEST_GUILESS_MAIN(TestSerialPortQueue)
#include "tst_serialportqueue.moc"
