// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/job.h"
#include "storage/linesampler.h"
#include "storage/localstoragesqlite.h"
#include "support/earlierdatabase.h"
#include "support/linefidelity.h"
#include "support/testfiles.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

namespace
{

// The statements run in order in writeEarlierFile, before its inserts, so every file starts from
// the table layout that EarlierDatabase supplies.
const QStringList tableStatements = EarlierDatabase::tableStatements();

// The order matters: it matches the order in which writeEarlierFile inserts the names, so type ids
// 1 to 3 in its value rows stand for "t", "rh" and "no2". dayIsDrawnPointByPoint also uses the
// position in this list as the index into a record's readings.
const QStringList lineNames = { "t", "rh", "no2" };
const qint64 minute = 60 * 1000;
const qint64 day = 24 * 60 * minute;
// 2023-05-01T00:00:00Z
const qint64 start = 1682899200000;

// Minute polls of the three names as an earlier version stored them, in one transaction, with spikes up and
// down at random polls; the second device gets a copy shifted by a second, which no range may pick up.
void writeEarlierFile(const QString &path, int polls)
{
    {
        // The inner block ends the life of the handle and the queries before removeDatabase runs
        // below, since Qt wants no user of a connection left when it is removed. The name
        // "earlier" is then free for the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "earlier");
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        QSqlQuery query(db);
        for (const QString &statement : tableStatements
                 + QStringList { "insert into device (model, serial) values ('Z200', 'S1')",
                                 "insert into device (model, serial) values ('Z200', 'S2')",
                                 "insert into measurement_type (name) values ('t'), ('rh'), ('no2')" })
            query.exec(statement);
        // Twenty days make 57600 polls and 172800 values. Outside a transaction SQLite would
        // commit each insert on its own, which would make the tests very slow.
        db.transaction();
        QSqlQuery poll(db);
        poll.prepare("insert into measurement_metadata (timestamp, meas_state, device_id) values (?, 1, ?)");
        QSqlQuery value(db);
        value.prepare(
            "insert into measurement_value (measurement_id, measurement_type_id, value) values (?, ?, ?)");
        // The fixed seed gives the same spikes on every run, so a failing row can be repeated.
        QRandomGenerator random(16);
        for (int i = 0; i < polls; ++i) {
            // The devices alternate within each minute, so their polls are interleaved in the
            // order of insertion and a stretch of measurement ids covers both devices. The ids 1
            // and 2 rely on the device table having been empty.
            for (qint64 device = 1; device <= 2; ++device) {
                poll.addBindValue(start + i * minute + (device - 1) * 1000);
                poll.addBindValue(device);
                if (!poll.exec())
                    qFatal("%s", qPrintable(poll.lastError().text()));
                const QVariant id = poll.lastInsertId();
                for (qint64 type = 1; type <= 3; ++type) {
                    // The three lines swing by one around 10, 20 and 30, slowly enough that
                    // neighbouring polls differ little. About one value in 97 becomes a spike of
                    // 1000, which a column that lost its minimum or maximum would fail to show.
                    double v = 10.0 * type + std::sin(i / 300.0 + type);
                    if (random.bounded(97) == 0)
                        v += random.bounded(2) ? 1000 : -1000;
                    // The offset keeps the devices apart even with spikes: device 1 stays at or
                    // below 30 + 1 + 1000 = 1031, device 2 at or above 5000 + 10 - 1 - 1000 =
                    // 4009. A value taken from the wrong device therefore stands out.
                    if (device == 2)
                        v += 5000;
                    value.addBindValue(id);
                    value.addBindValue(type);
                    value.addBindValue(v);
                    value.exec();
                }
            }
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase("earlier");
}

// Runs the upgrade the file needs, if any, with its progress; false when it needed none.
bool upgrade(LocalStorageSqlite &storage, JobResult &result, QVector<int> &progress,
             const std::function<void(Job &, int)> &onProgress = {})
{
    // A null job means there is nothing to upgrade; result and progress are then left as the
    // caller passed them.
    const std::unique_ptr<Job> job(storage.makeSummaryUpgrade(nullptr));
    if (!job)
        return false;
    // The lambda holds references to locals and to the caller's vector. That works because the job
    // is destroyed when this function returns, which ends the connection. onProgress gets the job
    // itself so that a test can cancel it while exec is still running.
    QObject::connect(job.get(), &Job::progress, [&](int percent) {
        progress << percent;
        if (onProgress)
            onProgress(*job, percent);
    });
    result = job->exec();
    return true;
}

} // namespace

// Tests the stored summary by comparing the lines drawn with its help against the single polls.
// The tests that need a database write one in the earlier layout at the shared path, open it with
// LocalStorageSqlite and check what comes back.
class TestMeasurementSummary : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void faithfulColumns_data();
    void faithfulColumns();
    void cancelledUpgradeGoesOnAtNextOpen();
    void dayIsDrawnPointByPoint();
    void fittedColumnsHoldWholeIntervals_data();
    void fittedColumnsHoldWholeIntervals();
    void pollsKeepTheSummary_data();
    void pollsKeepTheSummary();
    void measurementTypesOfDevice();
    void killWhilePolling_data();
    void killWhilePolling();

private:
    QString path() const { return dir.filePath("measurements.db"); }

    QTemporaryDir dir;
};

// Qt Test calls this before each test function and each data row. All of them share one path, and
// the table and device inserts of writeEarlierFile expect a new file. Where no file exists yet,
// remove merely returns false, which is ignored.
void TestMeasurementSummary::init()
{
    QFile::remove(path());
}

void TestMeasurementSummary::faithfulColumns_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<int>("columns");
    // 433 seconds falls on no whole minute and no quarter of an hour, so the edges of the range
    // cut through intervals instead of meeting them.
    const qint64 odd = 7 * minute + 13 * 1000;
    for (const bool readOnly : { false, true }) {
        const QByteArray file
            = readOnly ? "read-only file without summary, " : "older file gaining the summary, ";
        QTest::newRow(file + "twenty days on 1000 columns")
            << readOnly << start << start + 20 * day - 1 << 1000;
        QTest::newRow(file + "odd edges on 997 columns")
            << readOnly << start + odd << start + 17 * day + odd << 997;
        QTest::newRow(file + "odd edges on 61 columns")
            << readOnly << start + odd << start + 19 * day - odd << 61;
        // Three days on 1920 columns leave 135 seconds for each column, little more than two
        // polls.
        QTest::newRow(file + "columns shorter than any interval")
            << readOnly << start + odd << start + 3 * day + odd << 1920;
        QTest::newRow(file + "one column") << readOnly << start + odd << start + 11 * day << 1;
        // The range is 100 days, three hours to a column. The 20 days of polls begin 40 days in
        // and fill columns 320 to 479; the columns on both sides have to stay empty.
        QTest::newRow(file + "beyond the stored polls")
            << readOnly << start - 40 * day << start + 60 * day << 800;
    }
}

void TestMeasurementSummary::faithfulColumns()
{
    QFETCH(bool, readOnly);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(int, columns);
    writeEarlierFile(path(), 20 * 1440);
    // The file has to become read-only before the storage opens it, because that is the state in
    // which open and makeSummaryUpgrade are to find it.
    if (readOnly)
        QVERIFY(EarlierDatabase::makeReadOnly(path()));
    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    // The summary is built by the upgrade with progress up to its end, or not at all on the read-only file.
    JobResult result;
    QVector<int> progress;
    QCOMPARE(upgrade(storage, result, progress), !readOnly);
    // On the read-only file no job has run, so this looks at a default JobResult, which has to
    // count as succeeded.
    QVERIFY2(result.succeeded(), qPrintable(result.errorText));
    QCOMPARE(progress.isEmpty(), readOnly);
    if (!readOnly) {
        // More than two reports show that the work is done in steps, and the sorted order that
        // progress never goes back.
        QVERIFY(progress.size() > 2);
        QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
        QCOMPARE(progress.last(), 100);
    }
    LineFidelity::expectFaithful(storage, 1, from, to, columns);
}

// A window closed during the upgrade: the file stays whole and summarised up to a slice, its lines are
// drawn from every value meanwhile, and the next open goes on from there.
void TestMeasurementSummary::cancelledUpgradeGoesOnAtNextOpen()
{
    writeEarlierFile(path(), 20 * 1440);
    const qint64 to = start + 20 * day - 1;
    {
        // The block closes the storage before the file is examined from outside and opened again,
        // as closing the window would.
        LocalStorageSqlite storage;
        QVERIFY(storage.open(path()));
        JobResult result;
        QVector<int> progress;
        QVERIFY(upgrade(storage, result, progress, [](Job &job, int percent) {
            // Reports at 30 percent and above all ask for the cancellation, so it does not depend
            // on 30 itself being reported.
            if (percent >= 30)
                job.cancel();
        }));
        QCOMPARE(result.status, JobResult::Cancelled);
        // At this point only part of the polls is summarised, so the drawn lines have to combine
        // both parts without a gap or an overlap.
        LineFidelity::expectFaithful(storage, 1, start, to, 1000);
    }
    QCOMPARE(TestFiles::sqlite(path(), "pragma integrity_check"), QByteArray("ok"));
    // Two devices with 20 * 1440 polls each give ids up to 57600. A value strictly between 0 and
    // that proves that some slices were kept and some are still to do. Text that is no number
    // becomes 0 and fails too.
    const qint64 summarised
        = TestFiles::sqlite(path(), "select last_measurement_id from measurement_summary_state").toLongLong();
    QVERIFY2(summarised > 0 && summarised < 2 * 20 * 1440, qPrintable(QString::number(summarised)));

    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    JobResult result;
    QVector<int> progress;
    QVERIFY(upgrade(storage, result, progress));
    QVERIFY2(result.succeeded(), qPrintable(result.errorText));
    // The first run was cancelled at 30 percent or later, so a first report above 30 shows that
    // the second run did not start over.
    QVERIFY(progress.first() > 30);
    QCOMPARE(progress.last(), 100);
    LineFidelity::expectFaithful(storage, 1, start, to, 1000);
    // Once the upgrade is complete, no further job may be offered.
    QVERIFY(!upgrade(storage, result, progress));
}

// Compares the sampler with loadMeasurements, poll by poll. 1440 polls on 500 columns are almost
// three to a column, yet each has to come back as a point of its own, with its exact time and
// value.
void TestMeasurementSummary::dayIsDrawnPointByPoint()
{
    writeEarlierFile(path(), 3 * 1440);
    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    // Half a minute past the full minute keeps polls off both edges. The range holds minutes 541
    // to 1980, which is 1440 polls whether or not its ends are included.
    const qint64 from = start + 9 * 60 * minute + 30 * 1000;
    LineSampler sampler(from, from + day, 500);
    storage.loadLines(1, sampler);
    const auto records = storage.loadMeasurements(QDateTime::fromMSecsSinceEpoch(from, Qt::UTC),
                                                  QDateTime::fromMSecsSinceEpoch(from + day, Qt::UTC), 1);
    QCOMPARE(records.size(), 1440);
    for (int line = 0; line < lineNames.size(); ++line) {
        const QVector<LinePoint> points = sampler.points(lineNames.at(line));
        QCOMPARE(points.size(), records.size());
        for (int i = 0; i < records.size(); ++i) {
            QCOMPARE(points.at(i).time, records.at(i).timestamp.toMSecsSinceEpoch());
            QCOMPARE(points.at(i).value, records.at(i).readings.at(line).value);
        }
    }
}

void TestMeasurementSummary::fittedColumnsHoldWholeIntervals_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<int>("columns");
    // The length of the summary's intervals expected for the range; 0 marks a range that fitted
    // has to return unchanged.
    QTest::addColumn<qint64>("interval");
    const qint64 odd = 7 * minute + 13 * 1000;
    QTest::newRow("a day stays as asked") << start + odd << start + day + odd << 1000 << qint64(0);
    QTest::newRow("three days on 1920 columns, too short")
        << start + odd << start + 3 * day + odd << 1920 << qint64(0);
    // A column gets about 28.8 minutes here, room for whole intervals of 15 minutes. Columns of
    // two intervals would come to about 960, within the bounds checked below.
    QTest::newRow("twenty days on 1000 columns")
        << start + odd << start + 20 * day - odd << 1000 << 15 * minute;
    // 365 days on 1200 columns are 7.3 hours each, which calls for the longer interval of four
    // hours.
    QTest::newRow("a year on 1200 columns") << start + odd << start + 365 * day << 1200 << 4 * 60 * minute;
    // Negative times check that rounding goes down to an earlier boundary, not towards zero.
    QTest::newRow("before 1970") << -20 * day - odd << -odd << 700 << 15 * minute;
}

void TestMeasurementSummary::fittedColumnsHoldWholeIntervals()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(int, columns);
    QFETCH(qint64, interval);
    const LineSampler fitted = LineSampler::fitted(from, to, columns);
    if (interval == 0) {
        QCOMPARE(fitted.from(), from);
        QCOMPARE(fitted.to(), to);
        QCOMPARE(fitted.columns(), columns);
        return;
    }
    // Alignment may only widen the range, so nothing that was asked for is cut off. Widening can
    // cost one extra column, and more than half of the requested columns have to remain so that
    // the line does not turn coarse.
    QVERIFY(fitted.from() <= from && fitted.to() >= to);
    QVERIFY(fitted.columns() <= columns + 1);
    QVERIFY(fitted.columns() > columns / 2);
    // Every interval of the summary's length lies in one column, the first starts at the range.
    QCOMPARE((fitted.from() % interval + interval) % interval, 0);
    for (qint64 begin = fitted.from(); begin < fitted.to(); begin += interval)
        QCOMPARE(fitted.columnOf(begin), fitted.columnOf(begin + interval - 1));
}

// earlierWriter needs reopen as well: that branch closes the storage, and only the reopen branch
// creates a new one for the checks at the end.
void TestMeasurementSummary::pollsKeepTheSummary_data()
{
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<bool>("earlierWriter");
    QTest::newRow("polls added while open") << false << false;
    QTest::newRow("polls added, then reopened") << true << false;
    QTest::newRow("an earlier version added polls in between") << true << true;
}

// New polls, spikes and a clock that went back among them, land in the summary as they are stored.
void TestMeasurementSummary::pollsKeepTheSummary()
{
    QFETCH(bool, reopen);
    QFETCH(bool, earlierWriter);
    writeEarlierFile(path(), 4 * 1440);
    auto storage = std::make_unique<LocalStorageSqlite>();
    QVERIFY(storage->open(path()));
    const qint64 first = start + 4 * day;
    for (int i = 0; i < 600; ++i) {
        // Poll 300 lands at start + 1 day + 17 minutes, amid the polls already in the file and at
        // the very time of one of them. The summary therefore has to accept a poll older than its
        // latest and a repeated timestamp.
        const qint64 time = i == 300 ? first - 3 * day + 17 * minute : first + i * minute;
        // The spikes are mirrored between the names: at i = 7, "t" is -1980 and "rh" 2040. Every
        // third "rh" reading carries false, and "pm10" is a name that writeEarlierFile does not
        // insert.
        const double spike = i % 50 == 7 ? -2000 : i % 50 == 30 ? 3000 : 0;
        QVERIFY(storage->addPoll(
            1, { MeasurementState::Ready, QDateTime::fromMSecsSinceEpoch(time, Qt::UTC) },
            { { "t", true, 20 + spike }, { "rh", i % 3 != 0, 40 - spike }, { "pm10", true, double(i) } }));
    }
    if (earlierWriter) {
        // The storage is closed first, so the rows below are written by plain SQL behind its back,
        // without addPoll.
        storage.reset();
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "earlier");
        db.setDatabaseName(path());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(
            query.exec(QString("insert into measurement_metadata (timestamp, meas_state, device_id) values "
                               "(%1, 1, 1)")
                           .arg(first + 2 * day)));
        // The argument is built before exec runs, so lastInsertId still refers to the metadata row
        // inserted just above. -9999 lies below every other value of "t", so a column that misses
        // this poll shows the wrong minimum.
        QVERIFY(
            query.exec(QString("insert into measurement_value (measurement_id, measurement_type_id, value) "
                               "values (%1, 1, -9999)")
                           .arg(query.lastInsertId().toLongLong())));
        query.finish();
        db.close();
        // db is still in scope here, so an empty handle is assigned to drop its hold on the
        // connection before the name is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("earlier");
    }
    if (reopen) {
        storage.reset();
        storage = std::make_unique<LocalStorageSqlite>();
        QVERIFY(storage->open(path()));
    }
    LineFidelity::expectFaithful(*storage, 1, start, start + 7 * day - 1, 640);
    // This range starts after the poll with the set-back clock and ends before the one of the
    // earlier writer, so neither may show up in it.
    LineFidelity::expectFaithful(*storage, 1, start + 2 * day + 11 * minute, first + 600 * minute, 333);
}

void TestMeasurementSummary::measurementTypesOfDevice()
{
    writeEarlierFile(path(), 1440);
    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    qint64 other = 0;
    QVERIFY(storage.addDevice({ "1.0", "A", "S3", "Z200" }, other));
    QVERIFY(storage.addPoll(other, { MeasurementState::Ready, QDateTime::currentDateTimeUtc() },
                            { { "co", true, 1 }, { "t", true, 2 }, { "o3", false, 0 } }));
    QCOMPARE(storage.loadMeasurementTypes(1).values(), lineNames);
    // "co" is polled first but "t" is listed first, since "t" already had its row in the file.
    // "o3" came only with false and is not listed, and device 1 above does not gain "co".
    QCOMPARE(storage.loadMeasurementTypes(other).values(), QStringList({ "t", "co" }));
}

void TestMeasurementSummary::killWhilePolling_data()
{
    QTest::addColumn<int>("pollsBeforeKill");
    QTest::newRow("early") << 3;
    QTest::newRow("later") << 150;
    QTest::newRow("after many") << 700;
}

// Killed at any moment, the file stays whole and holds every poll whose commit was reported, with the
// summary.
void TestMeasurementSummary::killWhilePolling()
{
    QFETCH(int, pollsBeforeKill);
    writeEarlierFile(path(), 1440);
    QProcess writer;
    // The polls are written by a separate program, because only a whole process can be killed in
    // the middle of a write while the test lives on to look at the file.
    writer.start(POLL_WRITER_PATH, { path() });
    QVERIFY(writer.waitForStarted());
    // The writer prints the number of each stored poll, counting from 0, so -1 means none yet and
    // reported + 1 is the count.
    int reported = -1;
    QByteArray pending;
    QDeadlineTimer deadline(60000);
    while (reported + 1 < pollsBeforeKill && !deadline.hasExpired()) {
        QVERIFY(writer.state() == QProcess::Running);
        // The short wait lets the loop return to the deadline and to the check that the writer
        // still runs, even when no output comes.
        writer.waitForReadyRead(100);
        pending += writer.readAllStandardOutput();
        // A read may end inside a number, so only text up to the last line break counts. From
        // "12\n13\n1" the loop takes 13 and keeps "1" for the next read.
        const int end = pending.lastIndexOf('\n');
        if (end < 0)
            continue;
        reported = pending.left(end).split('\n').last().toInt();
        pending = pending.mid(end + 1);
    }
    QVERIFY(reported + 1 >= pollsBeforeKill);
    ::kill(pid_t(writer.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the writer has no chance to finish or tidy up. Waiting for its
    // end also makes sure that it no longer writes while the file is checked.
    QVERIFY(writer.waitForFinished());
    // Lines still in the pipe report polls that were committed before the kill, so they raise the
    // number the file has to hold.
    pending += writer.readAllStandardOutput();
    if (pending.endsWith('\n'))
        reported = pending.trimmed().split('\n').last().toInt();

    {
        // The file is first read over a plain connection, before LocalStorageSqlite opens it and
        // could change it.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(path());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("pragma integrity_check"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QString("ok"));
        // A poll committed but not yet reported may be there too; each is there whole or not at all.
        QVERIFY(query.exec("select count(*), count(distinct measurement_id) from measurement_value where "
                           "measurement_id in (select id from measurement_metadata where device_id = 3)"));
        QVERIFY(query.next());
        const int polls = query.value(1).toInt();
        // With 149 as the last report there may be 150 polls, or 151 if the kill fell between
        // commit and report. At eight values a poll that makes 1200 or 1208 rows; any other number
        // would mean a poll stored in part.
        QVERIFY2(polls == reported + 1 || polls == reported + 2, qPrintable(QString::number(polls)));
        QCOMPARE(query.value(0).toInt(), polls * 8);
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("check");

    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    const QVector<MeasurementRecord> records
        = storage.loadMeasurements(QDateTime(QDate(2024, 2, 1), QTime(0, 0), Qt::UTC),
                                   QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC), 3);
    QVERIFY(records.size() >= reported + 1);
    // Each value encodes its poll and its reading: reading 7 of poll 12 is 127. A lost, doubled or
    // misplaced poll would shift all those after it.
    for (int poll = 0; poll <= reported; ++poll)
        QCOMPARE(records.at(poll).readings.at(7).value, poll * 10.0 + 7);
    // The summary holds what the polls hold.
    LineSampler sampler(records.first().timestamp.toMSecsSinceEpoch(),
                        records.first().timestamp.toMSecsSinceEpoch() + 2 * day, 7);
    storage.loadLines(3, sampler);
    QCOMPARE(sampler.names().size(), 8);
    // The newest poll is the one closest to the kill, so its value at the end of the line shows
    // that the drawn data reaches as far as the records do.
    QCOMPARE(sampler.points("v7").last().value, records.last().readings.at(7).value);
}

// The main without a GUI lets the test run where there is no display. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMeasurementSummary)
#include "tst_measurementsummary.moc"
