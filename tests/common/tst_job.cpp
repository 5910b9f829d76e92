// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/job.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace
{

// Ends as the test says: at once inside begin(), or when the test ends it.
class TestJob : public Job
{
    Q_OBJECT
public:
    // Chooses what begin() does. Later leaves the job running until endWith() or cancel() ends it.
    enum Start { Later, SucceedAtOnce, FailAtOnce, RefuseAtOnce };

    Start atStart = Later;
    int begun = 0;
    int abandoned = 0;
    int released = 0;

    // Ends the job from outside, as a late answer would. Every status but Succeeded goes through
    // fail(), which carries it into the result.
    void endWith(JobResult::Status status)
    {
        status == JobResult::Succeeded ? succeed() : fail("broke", status);
    }

protected:
    void begin() override
    {
        ++begun;
        switch (atStart) {
        case Later:
            break;
        case SucceedAtOnce:
            succeed();
            break;
        case FailAtOnce:
            fail("broke");
            break;
        case RefuseAtOnce:
            refuse("not now");
            break;
        }
    }
    // Counts the calls, so the tests can tell that a job is abandoned at most once and released
    // once per run.
    void abandon() override { ++abandoned; }
    void release() override { ++released; }
};

} // namespace

class tst_Job : public QObject
{
    Q_OBJECT

private slots:
    void endAtStartComesFromEventLoop_data();
    void endAtStartComesFromEventLoop();
    void cancelEndsAtOnce();
    void exec_data();
    void exec();
    void deletedInsideFinished();
};

void tst_Job::endAtStartComesFromEventLoop_data()
{
    QTest::addColumn<int>("atStart");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<int>("abandoned");
    QTest::newRow("succeeded") << int(TestJob::SucceedAtOnce) << int(JobResult::Succeeded) << QString() << 0;
    // begin() had started the work before it failed, so abandon() is expected once, unlike after a
    // refusal.
    QTest::newRow("failed") << int(TestJob::FailAtOnce) << int(JobResult::Failed) << "broke" << 1;
    // Nothing got under way, so there is nothing to abandon.
    QTest::newRow("refused") << int(TestJob::RefuseAtOnce) << int(JobResult::Failed) << "not now" << 0;
}

void tst_Job::endAtStartComesFromEventLoop()
{
    QFETCH(int, atStart);
    QFETCH(int, status);
    QFETCH(QString, errorText);
    QFETCH(int, abandoned);
    TestJob job;
    job.atStart = TestJob::Start(atStart);
    QSignalSpy finished(&job, &Job::finished);

    job.start();
    // The job has already ended inside begin(), but finished must not be emitted within start(): a
    // caller may rely on start() returning first.
    QCOMPARE(finished.count(), 0);
    QVERIFY(!job.isRunning());
    // Decided already: neither a second start nor a cancel changes it.
    job.start();
    job.cancel();
    QCOMPARE(job.begun, 1);

    // The wait runs the event loop, which delivers the result held back by start().
    QVERIFY(finished.wait(1000));
    QCOMPARE(finished.count(), 1);
    const JobResult result = finished.at(0).at(0).value<JobResult>();
    QCOMPARE(int(result.status), status);
    QCOMPARE(result.errorText, errorText);
    QCOMPARE(job.abandoned, abandoned);
    QCOMPARE(job.released, 1);
    // Gives a wrongly queued second finished the chance to arrive before the count is checked
    // again.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 1);

    // Once finished has been delivered the same object can be started again, and begin() runs a
    // second time.
    job.start();
    QCOMPARE(job.begun, 2);
}

void tst_Job::cancelEndsAtOnce()
{
    TestJob job;
    QSignalSpy finished(&job, &Job::finished);
    job.start();
    QVERIFY(job.isRunning());

    job.cancel();
    // No event loop has run since cancel(), so the signal must have been emitted inside that call,
    // unlike an end within start().
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<JobResult>().status, JobResult::Cancelled);
    QVERIFY(!job.isRunning());
    QCOMPARE(job.abandoned, 1);
    QCOMPARE(job.released, 1);

    // What the work reports after its cancel is not news.
    job.cancel();
    job.endWith(JobResult::Succeeded);
    job.endWith(JobResult::NoAnswer);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(job.abandoned, 1);
}

void tst_Job::exec_data()
{
    QTest::addColumn<int>("atStart");
    QTest::addColumn<int>("later");
    QTest::addColumn<int>("status");
    QTest::newRow("ends later") << int(TestJob::Later) << int(JobResult::NoAnswer)
                                << int(JobResult::NoAnswer);
    // A value of -1 means that no timer is set, because the job ends by itself in begin().
    QTest::newRow("refused at start") << int(TestJob::RefuseAtOnce) << -1 << int(JobResult::Failed);
}

void tst_Job::exec()
{
    QFETCH(int, atStart);
    QFETCH(int, later);
    QFETCH(int, status);
    TestJob job;
    job.atStart = TestJob::Start(atStart);
    // Set up before exec(), which doesn't return until the job ends. The timer can't fire before
    // an event loop runs, so endWith() reaches a job that has already begun.
    if (later >= 0)
        QTimer::singleShot(0, &job, [&] { job.endWith(JobResult::Status(later)); });
    QCOMPARE(int(job.exec().status), status);
    QVERIFY(!job.isRunning());
}

// The window drops its job inside finished; the sanitizers watch what happens after.
void tst_Job::deletedInsideFinished()
{
    auto *job = new TestJob;
    job->atStart = TestJob::FailAtOnce;
    // The deletion is requested while finished is still being emitted and takes place once control
    // is back in the event loop. The job must not be touched after the wait below, as it's gone by
    // then.
    connect(job, &Job::finished, job, &QObject::deleteLater);
    QSignalSpy destroyed(job, &QObject::destroyed);
    job->start();
    QVERIFY(destroyed.wait(1000));
}

QTEST_GUILESS_MAIN(tst_Job)
#include "tst_job.moc"
