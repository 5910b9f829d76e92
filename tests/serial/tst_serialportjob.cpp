// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjob.h"
#include "support/fakeserialport.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{

// Complete once the collected text ends with "done"; remembers every text it was shown.
class ProbeJob : public SerialPortJob
{
public:
    explicit ProbeJob(SerialPortInterface *port)
        : SerialPortJob(port, JobReadValue)
    {
    }

    QStringList replies;

protected:
    void sendCommand() override { port->write(QStringLiteral("\r\nprobe\r\n")); }
    void processReply(const QString &reply) override
    {
        replies.append(reply);
        if (reply.endsWith(QLatin1String("done"))) {
            // The job stops before it emits, so a slot on finished() already sees isRunning() as
            // false and a chunk fed from there is no longer collected.
            stop();
            emit finished();
        }
    }
};

} // namespace

class TestSerialPortJob : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaults();
    void replyInChunks();
    void chunksAfterStopAreDropped();
    void restartWhileRunningKeepsTextAndDeliversOnce();
    void timeOutForgetsText();
    void fiveTimeOutsUseUpTheRestarts();
    void replyLengthIsBounded_data();
    void replyLengthIsBounded();

private:
    FakeSerialPort *port = nullptr;
    ProbeJob *job = nullptr;
};

// Qt Test calls this before each test function and each data row, so no collected text or restart
// count carries over from one test to the next.
void TestSerialPortJob::init()
{
    port = new FakeSerialPort;
    job = new ProbeJob(port);
}

void TestSerialPortJob::cleanup()
{
    // The job goes first because it holds a plain pointer to the port.
    delete job;
    delete port;
}

void TestSerialPortJob::defaults()
{
    QCOMPARE(job->type(), JobReadValue);
    QCOMPARE(job->timeout(), 500);
    QVERIFY(job->canRestart());
    QVERIFY(!job->isRunning());
    job->setTimeout(1234);
    QCOMPARE(job->timeout(), 1234);
}

void TestSerialPortJob::replyInChunks()
{
    QSignalSpy finished(job, &SerialPortJobInterface::finished);
    job->start();
    QVERIFY(job->isRunning());
    // start() writes the command before it returns. No event loop has run at this point.
    QCOMPARE(port->texts(), QStringList { "\r\nprobe\r\n" });

    port->feed("one ");
    port->feed("two ");
    QCOMPARE(finished.count(), 0);
    port->feed("done");
    // Each call gets the whole text collected so far, not just the new chunk. That is how an end
    // marker split over chunks would still be found.
    QCOMPARE(job->replies, (QStringList { "one ", "one two ", "one two done" }));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!job->isRunning());
}

void TestSerialPortJob::chunksAfterStopAreDropped()
{
    job->start();
    port->feed("early ");
    job->stop();
    port->feed("late");
    QCOMPARE(job->replies, QStringList { "early " });

    // A new start begins with empty text. If "early " were kept, the last reply would be "early
    // fresh".
    job->start();
    port->feed("fresh");
    QCOMPARE(job->replies.last(), QString("fresh"));
}

void TestSerialPortJob::restartWhileRunningKeepsTextAndDeliversOnce()
{
    job->start();
    port->feed("old ");
    // Two restarts in a row would show a port signal connected anew each time: "new" would then be
    // collected more than once. The text "old " stays because the attempt was never ended.
    QVERIFY(job->restart());
    QVERIFY(job->restart());
    port->feed("new");
    QCOMPARE(job->replies, (QStringList { "old ", "old new" }));
    // One command from start() and one from each of the two restarts.
    QCOMPARE(port->texts().size(), 3);
}

void TestSerialPortJob::timeOutForgetsText()
{
    QSignalSpy timedOut(job, &SerialPortJobInterface::timedOut);
    job->setTimeout(5);
    job->start();
    port->feed("partial ");
    // wait() runs the event loop, which the 5 ms timer needs in order to fire.
    QVERIFY(timedOut.wait());
    QVERIFY(!job->isRunning());

    // Unlike a restart while running, this one follows a time-out, so "partial " is gone and the
    // reply is "done" alone.
    QVERIFY(job->restart());
    port->feed("done");
    QCOMPARE(job->replies.last(), QString("done"));
}

void TestSerialPortJob::fiveTimeOutsUseUpTheRestarts()
{
    QSignalSpy timedOut(job, &SerialPortJobInterface::timedOut);
    job->setTimeout(5);
    job->start();
    // The attempts count up from the first send: after the restart in pass 1 there are 2 texts,
    // after pass 4 there are 5. The fifth time-out then finds no restart left.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        QVERIFY(timedOut.wait());
        QVERIFY(job->restart());
        QCOMPARE(port->texts().size(), attempt + 1);
    }
    QVERIFY(timedOut.wait());
    // Asked twice to show that a refusal does not reset the count. Each call prints the message
    // once, so each needs its own ignoreMessage() beforehand.
    for (int call = 0; call < 2; ++call) {
        QTest::ignoreMessage(QtDebugMsg,
                             "virtual bool SerialPortJob::restart() Job failed after 5 restart attempts");
        QVERIFY(!job->restart());
    }
    QCOMPARE(port->texts().size(), 5);
    QVERIFY(!job->isRunning());
    QCOMPARE(timedOut.count(), 5);
}

void TestSerialPortJob::replyLengthIsBounded_data()
{
    QTest::addColumn<QList<int>>("chunkSizes");
    QTest::addColumn<bool>("timesOut");
    const int bound = SerialPortJob::maxReplyLength;
    QTest::newRow("at the bound") << QList<int> { bound / 2, bound / 2 } << false;
    QTest::newRow("past it in one chunk") << QList<int> { bound + 1 } << true;
    // The first two chunks add up to exactly the bound and are still accepted. The single
    // character after them makes bound + 1.
    QTest::newRow("past it by one character") << QList<int> { 1000, bound - 1000, 1 } << true;
}

// A device that streams text without the answer ends the attempt at once, as silence would.
void TestSerialPortJob::replyLengthIsBounded()
{
    QFETCH(QList<int>, chunkSizes);
    QFETCH(bool, timesOut);
    QSignalSpy timedOut(job, &SerialPortJobInterface::timedOut);
    job->start();
    for (int size : chunkSizes)
        port->feed(QString(size, QLatin1Char('x')));
    // The signal is counted without running the event loop, so it must come from inside feed() and
    // not from the timer.
    QCOMPARE(timedOut.count(), timesOut ? 1 : 0);
    QCOMPARE(job->isRunning(), !timesOut);
    // The chunk that goes past the bound is not shown to processReply(). Three chunks in the last
    // row give two replies, and the single oversized chunk gives none.
    QCOMPARE(job->replies.size(), chunkSizes.size() - (timesOut ? 1 : 0));
    if (!timesOut)
        return;
    QVERIFY(job->restart());
    port->feed("done");
    QCOMPARE(job->replies.last(), QString("done"));
}

QTEST_GUILESS_MAIN(TestSerialPortJob)
#include "tst_serialportjob.moc"
