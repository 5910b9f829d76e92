// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/localstoragesqlite.h"
#include "support/earlierdatabase.h"
#include "support/eventloopwait.h"
#include "support/linefidelity.h"
#include "support/smallfilesystem.h"
#include "support/storedpolls.h"
#include "support/testfiles.h"

#include <QCryptographicHash>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Runs LocalStorageSqlite on real files and checks the outcome mostly through a separate
// connection, so that the tests see what the file holds and not what the store remembers. These
// statements are the tables of an earlier file: they build old files to be opened and serve as the
// measure for new ones. The main file is removed before each test, and fill() gives several tests
// the same four polls to start from. Stores are often kept in an inner block, because the file has
// to be closed before it is hashed, cut, edited or opened anew.
const QStringList tableStatements = EarlierDatabase::tableStatements();

// Runs statements on the file through a connection of its own and returns the first column of the last one.
QVariantList sql(const QString &path, const QStringList &statements)
{
    // Declared outside the block below, because the query and the handle must be gone before
    // removeDatabase is called, while the result has to outlive them.
    QVariantList column;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inspect");
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            // Ends the whole run, as an empty column returned after an error could pass for a true
            // result.
            if (!query.exec(statement))
                qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        }
        // The query stands on the statement executed last, so rows of the earlier ones are
        // dropped.
        while (query.next())
            column << query.value(0);
    }
    QSqlDatabase::removeDatabase("inspect");
    return column;
}

// Hidden files are listed too, so a leftover of any name shows, and sorting by name lets two
// listings be compared directly.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QVariantList sql(const QString &path, const QString &statement)
{
    return sql(path, QStringList { statement });
}

// Sorted by name, so the expected lists do not depend on the order in which the indexes were made.
QStringList indexNames(const QString &path)
{
    QStringList names;
    for (const QVariant &name :
         sql(path, "select name from sqlite_master where type = 'index' order by name"))
        names << name.toString();
    return names;
}

// Covers the main file only, not a log beside it. A file that cannot be opened gives an empty
// array in place of a hash.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Stands in for a write that fails half way through (a full disk, an I/O error): storing the value 666
// fails.
void failValuesOf666(const QString &path)
{
    // A trigger is part of the file, so it also acts on a store that is already open. Abort undoes
    // only the failing statement and leaves the transaction open; taking back the rows written
    // before it is left to the store.
    sql(path,
        "create trigger fail before insert on measurement_value when new.value = 666 "
        "begin select raise(abort, 'disk trouble'); end");
}

} // namespace

class TestLocalStorageSqlite : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void openNamesWhyItCannot_data();
    void openNamesWhyItCannot();

    void newFile();
    void reopenKeepsTypeIds();
    void earlierFileGetsIndexes();
    void foreignFile_data();
    void foreignFile();
    void readOnlyFile_data();
    void readOnlyFile();
    void damagedFile();
    void createdByManyAtOnce();
    void writeAheadLogStays_data();
    void writeAheadLogStays();
    void readerCannotFailAWrite();
    void sentMarkKeepsOneRow();
    void rowsChangedByAnotherProgramLeaveTheSummary();

    void failedPollRollsBack();
    void failedValuesRollBack();

private:
    // The one name most tests use; init() clears it between them.
    QString path() const { return dir.filePath("measurements.db"); }
    // A file with data for two devices; the store stays open on it.
    void fill(LocalStorageSqlite &storage, qint64 &first, qint64 &second);

    // Lasts for the whole class. Files under other names than path() stay until the end, so tests
    // that make them need names of their own.
    QTemporaryDir dir;
};

// The first column tells whether a measurement file is made beforehand, the second whether the
// disk is then filled or made read-only. The reason is compared as a whole, with the path put in
// front of it.
void TestLocalStorageSqlite::openNamesWhyItCannot_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("reason");
    QTest::newRow("new file, full disk") << false << true << "database or disk is full";
    QTest::newRow("new file, read-only folder") << false << false << "Read-only file system";
    QTest::newRow("measurement file, read-only folder")
        << true << false
        << "its folder cannot be written (Read-only file system), and SQLite keeps the -wal and -shm files "
           "of "
           "the file's log there";
}

// The system's reason, or the folder's, and a new file that cannot be made whole leaves nothing behind.
void TestLocalStorageSqlite::openNamesWhyItCannot()
{
    QFETCH(bool, existing);
    QFETCH(bool, full);
    QFETCH(QString, reason);
    SmallFileSystem disk(1024);
    // Mounting may not be allowed to the user who runs the tests, and then there is nothing to
    // test on.
    if (!disk.isMounted())
        QSKIP("no file system of its own can be mounted here");
    const QString path = disk.filePath("measurements.db");
    // Made and closed while the disk still takes writes, so that only the open under test meets
    // the full or read-only disk.
    if (existing) {
        LocalStorageSqlite earlier;
        QVERIFY(earlier.open(path));
    }
    QVERIFY(full ? disk.fill() : disk.makeReadOnly());
    // Listed after the disk was prepared, so anything the preparation left there is in both lists
    // and only files of the failed open would differ.
    const QStringList before = filesIn(disk.filePath(""));

    LocalStorageSqlite storage;
    QVERIFY(!storage.open(path));
    QCOMPARE(storage.failureText(), path + ": " + reason);
    QCOMPARE(filesIn(disk.filePath("")), before);
}

// Qt calls this before each test and each data row. On the first call there is no file, and the
// failed removal does not matter.
void TestLocalStorageSqlite::init()
{
    QFile::remove(path());
}

// Stores four polls with ids 1 to 4: the first device's at 10:00, 11:00 and 12:00, the second's at
// 10:30. Later checks count on these numbers, such as three records for the first device and a
// sent mark of 4. One poll is not stabilized and two readings carry a false flag, so the data is
// not all of the plain kind.
void TestLocalStorageSqlite::fill(LocalStorageSqlite &storage, qint64 &first, qint64 &second)
{
    QVERIFY(storage.open(path()));
    QVERIFY(storage.addDevice({ "1.0", "A", "S1", "Z200" }, first));
    QVERIFY(storage.addDevice({ "2.0", "B", "S2", "Z300" }, second));
    QVERIFY(storage.addPoll(first, { MeasurementState::Ready, StoredPolls::utc(10) },
                            { StoredPolls::reading("t", 21.5), StoredPolls::reading("h", 40) }));
    QVERIFY(storage.addPoll(second, { MeasurementState::Ready, StoredPolls::utc(10, 30) },
                            { StoredPolls::reading("co", 1.25) }));
    QVERIFY(storage.addPoll(first, { MeasurementState::NotStabilized, StoredPolls::utc(11) },
                            { StoredPolls::reading("t", 22), StoredPolls::reading("h", 0, false) }));
    QVERIFY(storage.addPoll(first, { MeasurementState::Ready, StoredPolls::utc(12) },
                            { StoredPolls::reading("t", 0, false) }));
}

// What another program deletes or changes in the file is gone from the graph, the types and the newest
// values.
void TestLocalStorageSqlite::rowsChangedByAnotherProgramLeaveTheSummary()
{
    const QDateTime start = StoredPolls::utc(0);
    qint64 deviceId = 0;
    {
        LocalStorageSqlite storage;
        QVERIFY(storage.open(path()));
        QVERIFY(storage.addDevice({ "1.0", "A", "EDITED", "Z200" }, deviceId));
        // Two days every ten minutes, "no2" on the second only.
        for (int n = 0; n < 288; ++n) {
            QVector<MeasurementReading> readings { StoredPolls::reading("co2", 400 + n * 37 % 50) };
            if (n >= 144)
                readings.append(StoredPolls::reading("no2", 20 + n % 7));
            QVERIFY(storage.addPoll(deviceId, { MeasurementState::Ready, start.addSecs(600 * n) }, readings));
        }
        QCOMPARE(storage.loadMeasurementTypes(deviceId).values(), QStringList({ "co2", "no2" }));
    }
    // The poll's time in milliseconds since the epoch, as text to be put into the statements
    // below.
    const auto poll = [&](int n) { return QString::number(start.addSecs(600 * n).toMSecsSinceEpoch()); };
    const QString ofPolls = "measurement_id in (select id from measurement_metadata where timestamp %1)";
    // A separate program changes the file while no store is open, so none of the store's own
    // bookkeeping in memory can see the changes.
    QProcess client;
    // The values go before their polls, because they are found through the polls' timestamps.
    // Afterwards poll 143, at 23:50 on the first day, is the newest; it is set to 1, and poll 60
    // in the middle of the day to 9999.
    client.start("sqlite3",
                 { path(),
                   "delete from measurement_value where " + ofPolls.arg(">= " + poll(144)) + ";"
                       + "delete from measurement_metadata where timestamp >= " + poll(144) + ";"
                       + "update measurement_value set value = 9999 where " + ofPolls.arg("= " + poll(60))
                       + ";" + "update measurement_value set value = 1 where " + ofPolls.arg("= " + poll(143))
                       + ";" });
    QVERIFY(client.waitForFinished(30000));
    QVERIFY2(client.exitCode() == 0, client.readAllStandardError().constData());

    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    QCOMPARE(storage.loadMeasurementTypes(deviceId).values(), QStringList({ "co2" }));
    const qint64 from = start.toMSecsSinceEpoch();
    // The range ends on the last millisecond of the second day, so it includes the day that was
    // emptied.
    LineFidelity::expectFaithful(storage, deviceId, from, from + 2 * 86400000LL - 1, 30);
    // A summary that missed the update would still have a maximum below 450, and one that missed
    // the deletion a last time on the second day.
    QCOMPARE(sql(path(), "select max(high_value) || ' ' || max(last_time) from measurement_summary"),
             QVariantList { "9999.0 " + poll(143) });
    // The newest value has to fall back from poll 287 to poll 143 with its new value, and no2 has
    // to vanish, as no poll with it is left.
    QCOMPARE(sql(path(), "select measurement || ' ' || value from latest_values"),
             QVariantList { "co2 1.0" });
}

void TestLocalStorageSqlite::newFile()
{
    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    QVERIFY(QFile::exists(path()));
    QVariantList expected;
    for (const QString &statement : tableStatements)
        expected << statement;
    // SQLite keeps the text of each create statement, so this compares the wording and not just
    // the columns. Ordering by root page has to give the order of tableStatements. The summary and
    // unit tables are left out because they are not among those statements.
    QCOMPARE(sql(path(),
                 "select sql from sqlite_master where type = 'table' and name not like 'sqlite_%' "
                 "and name not like 'measurement_summary%' and name != 'measurement_unit' order by rootpage"),
             expected);
    QCOMPARE(indexNames(path()),
             QStringList({ "measurement_metadata_device_timestamp", "measurement_metadata_time",
                           "measurement_summary_types", "measurement_value_measurement" }));
    // A new file has its tables but no rows, and an empty list is a valid answer.
    QVERIFY(storage.loadDevices().isEmpty());
}

// The second store starts with no names in memory and has to find "t" in the file before it adds
// anything.
void TestLocalStorageSqlite::reopenKeepsTypeIds()
{
    {
        LocalStorageSqlite storage;
        qint64 deviceId = 0;
        QVERIFY(storage.open(path()));
        QVERIFY(storage.addDevice({ "1.0", "A", "S1", "Z200" }, deviceId));
        QVERIFY(storage.addPoll(deviceId, { MeasurementState::Ready, StoredPolls::utc(10) },
                                { StoredPolls::reading("t", 1) }));
    }
    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    qint64 deviceId = 0;
    QVERIFY(storage.addDevice({ "1.0", "A", "S1", "Z200" }, deviceId));
    QVERIFY(storage.addPoll(deviceId, { MeasurementState::Ready, StoredPolls::utc(11) },
                            { StoredPolls::reading("t", 2), StoredPolls::reading("h", 3) }));
    // A store that gave "t" a new id after the reopen would leave a second row, and the list would
    // read t, t, h.
    QCOMPARE(sql(path(), "select name from measurement_type order by id"), QVariantList({ "t", "h" }));
    const QVector<MeasurementRecord> records
        = storage.loadMeasurements(StoredPolls::utc(0), StoredPolls::utc(23), deviceId);
    QCOMPARE(records.size(), 2);
    QCOMPARE(StoredPolls::names(records.at(1)), QStringList({ "t", "h" }));
}

void TestLocalStorageSqlite::earlierFileGetsIndexes()
{
    // With an earlier version's view, which started from every value.
    sql(path(), tableStatements
                    + QStringList { "insert into device (model, serial) values ('Z200', 'S1')",
                                    "create view measurements as select v.value from measurement_value v",
                                    "create table measurement_unit(name text primary key, unit text not null)",
                                    "insert into measurement_unit values ('CO2', 'ppm')" });
    LocalStorageSqlite storage;
    // Opening alone brings the file up to date; the test calls nothing else for it.
    QVERIFY(storage.open(path()));
    QCOMPARE(indexNames(path()),
             QStringList({ "measurement_metadata_device_timestamp", "measurement_metadata_time",
                           "measurement_summary_types", "measurement_value_measurement" }));
    QCOMPARE(storage.loadDevices().size(), 1);
    // In SQLite a CROSS JOIN fixes the order of the tables, so the view in its new form goes from
    // the polls to their values. Finding this text shows that the old view was replaced and not
    // kept because of its name.
    QVERIFY(sql(path(), "select sql from sqlite_master where name = 'measurements'")
                .value(0)
                .toString()
                .contains("measurement_metadata m CROSS JOIN measurement_value v"));
    // Its units by name alone, for every model it holds.
    QCOMPARE(sql(path(), "select model || ' ' || name || ' ' || unit from measurement_unit"),
             QVariantList({ "Z200 CO2 ppm" }));
}

// Each row is a file that exists but is not a measurement file. Where statements are given, they
// turn the empty content into a real database of another kind.
void TestLocalStorageSqlite::foreignFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("text") << QByteArray("model,serial\nZ200,S1\n") << QStringList();
    // The signature takes 16 bytes with its closing zero, hence the explicit length; 4080 more
    // bytes fill up a page of 4096.
    QTest::newRow("garbage header") << QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xff')
                                    << QStringList();
    QTest::newRow("other database") << QByteArray() << QStringList { "create table notes(text)" };
    // Has the table the type cache reads, but not the others.
    QTest::newRow("partial") << QByteArray() << QStringList { tableStatements.at(1), tableStatements.at(0) };
}

void TestLocalStorageSqlite::foreignFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, statements);
    QVERIFY(TestFiles::writeFile(path(), content));
    // SQLite takes a file of no bytes for a new database, so the statements can run on the empty
    // file just written.
    if (!statements.isEmpty())
        sql(path(), statements);
    // Taken after the statements have run, so a difference later can only come from the store.
    const QByteArray before = fileHash(path());

    LocalStorageSqlite storage;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to open local database:"));
    QVERIFY(!storage.open(path()));
    qint64 id = 0;
    // After a failed open the store must turn down writes by returning false, and must not make
    // its tables in the foreign file on the way.
    QVERIFY(!storage.addDevice({ "1.0", "A", "S1", "Z200" }, id));
    QVERIFY(!storage.addPoll(1, { MeasurementState::Ready, StoredPolls::utc(10) },
                             { StoredPolls::reading("t", 1) }));
    QCOMPARE(fileHash(path()), before);
}

// Two ways to make a file refuse writes: the first depends on the user who runs the test, the
// second does not.
void TestLocalStorageSqlite::readOnlyFile_data()
{
    QTest::addColumn<bool>("byPermissions");
    QTest::newRow("permissions") << true;
    // SQLite refuses writes to a file whose header asks for a newer writer, even for root.
    QTest::newRow("file format") << false;
}

void TestLocalStorageSqlite::readOnlyFile()
{
    QFETCH(bool, byPermissions);
    qint64 first = 0;
    qint64 second = 0;
    {
        LocalStorageSqlite storage;
        fill(storage, first, second);
    }
    // As an earlier version left it.
    sql(path(),
        { "drop index measurement_metadata_device_timestamp", "drop index measurement_value_measurement" });
    if (byPermissions) {
        QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Permission bits do not hold back root, so the file is opened for writing once to see
        // whether they count here.
        QFile probe(path());
        if (probe.open(QIODevice::ReadWrite))
            QSKIP("the file stays writable for this user");
    } else {
        QVERIFY(EarlierDatabase::makeReadOnly(path()));
    }
    const QByteArray before = fileHash(path());

    LocalStorageSqlite storage;
    // The two dropped indexes cannot be made again in this file, and that must not keep the store
    // from opening it for reading.
    QVERIFY(storage.open(path()));
    QCOMPARE(storage.loadDevices().size(), 2);
    QCOMPARE(storage.loadMeasurements(StoredPolls::utc(0), StoredPolls::utc(23), first).size(), 3);
    QVERIFY(!storage.addPoll(first, { MeasurementState::Ready, StoredPolls::utc(13) },
                             { StoredPolls::reading("new", 1) }));
    // The operator is told which file refused and why, in SQLite's words.
    QVERIFY2(storage.failureText().startsWith(path() + ": attempt to write a readonly database"),
             qPrintable(storage.failureText()));
    qint64 id = 0;
    QVERIFY(!storage.addDevice({ "1.0", "C", "S3", "Z200" }, id));
    // Neither the open nor the two refused writes changed a byte.
    QCOMPARE(fileHash(path()), before);
    // Writable again before init() or the temporary directory removes the file.
    QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
}

void TestLocalStorageSqlite::damagedFile()
{
    qint64 first = 0;
    qint64 second = 0;
    {
        LocalStorageSqlite storage;
        fill(storage, first, second);
        // 2000 readings with 2000 new names add enough rows to make the file much longer than the
        // part kept below.
        QVector<MeasurementReading> many;
        for (int i = 0; i < 2000; ++i)
            many << StoredPolls::reading(QString("n%1").arg(i), i);
        QVERIFY(storage.addPoll(first, { MeasurementState::Ready, StoredPolls::utc(13) }, many));
    }
    QFile file(path());
    // Makes sure that the cut takes something away: 3 * 4096 is 12288 bytes, and a file no longer
    // than that would stay whole.
    QVERIFY(file.size() > 3 * 4096);
    QVERIFY(file.resize(3 * 4096));

    // Whatever SQLite makes of it, nothing may crash and the loaders give what they can.
    LocalStorageSqlite storage;
    // Either outcome of the open is accepted and no result is checked, because what can still be
    // read depends on which pages survived.
    if (storage.open(path())) {
        storage.loadDevices();
        storage.loadMeasurementTypes(first);
        storage.loadMeasurementMetadata(first);
        storage.loadMeasurements(StoredPolls::utc(0), StoredPolls::utc(23), first);
    }
}

void TestLocalStorageSqlite::failedPollRollsBack()
{
    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    qint64 deviceId = 0;
    QVERIFY(storage.addDevice({ "1.0", "A", "S1", "Z200" }, deviceId));
    QVERIFY(storage.addPoll(deviceId, { MeasurementState::Ready, StoredPolls::utc(9) },
                            { StoredPolls::reading("old", 1) }));
    // Set after one good poll, so the file holds exactly one poll, one value and the name "old"
    // when the failure comes.
    failValuesOf666(path());

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Query failed when \"adding measurement values\""));
    // The order of the readings matters: "fresh" needs a new name and "old" uses a known one, and
    // both come before the value that fails. There is therefore work of both kinds to undo.
    QVERIFY(!storage.addPoll(deviceId, { MeasurementState::Ready, StoredPolls::utc(10) },
                             { StoredPolls::reading("fresh", 1), StoredPolls::reading("old", 2),
                               StoredPolls::reading("bad", 666) }));
    // The counts are those from before the failed poll, so the poll itself, its first two values
    // and the new name are all gone.
    QCOMPARE(sql(path(), "select count(*) from measurement_metadata"), QVariantList({ 1 }));
    QCOMPARE(sql(path(), "select count(*) from measurement_value"), QVariantList({ 1 }));
    QCOMPARE(sql(path(), "select name from measurement_type order by id"), QVariantList({ "old" }));

    // The names of the failed poll must not keep ids that no longer exist in the file.
    QVERIFY(storage.addPoll(deviceId, { MeasurementState::Ready, StoredPolls::utc(11) },
                            { StoredPolls::reading("fresh", 5) }));
    // The same time as start and end picks the 11:00 poll alone.
    const QVector<MeasurementRecord> records
        = storage.loadMeasurements(StoredPolls::utc(11), StoredPolls::utc(11), deviceId);
    QCOMPARE(records.size(), 1);
    QCOMPARE(StoredPolls::names(records.at(0)), QStringList({ "fresh" }));
    QCOMPARE(records.at(0).readings.at(0).value, 5.0);
}

// Here the poll and its values are stored by two calls. The poll is already in the file when the
// values fail, so only the values and their names are to be undone.
void TestLocalStorageSqlite::failedValuesRollBack()
{
    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    qint64 measurementId = 0;
    QVERIFY(storage.addMeasurement(1, { MeasurementState::Ready, StoredPolls::utc(10) }, measurementId));
    failValuesOf666(path());
    // The result is read from the file below. "a" goes in before "b" fails, so a count of 0 shows
    // that it was taken back.
    storage.addMeasurementValues(measurementId,
                                 { StoredPolls::reading("a", 1), StoredPolls::reading("b", 666) });
    QCOMPARE(sql(path(), "select count(*) from measurement_value"), QVariantList({ 0 }));
    QCOMPARE(sql(path(), "select count(*) from measurement_type"), QVariantList({ 0 }));

    // The names come in the other order this time. Ids remembered from the failed attempt would
    // point to no name or to the wrong one, and the join below would not give b, a.
    storage.addMeasurementValues(measurementId,
                                 { StoredPolls::reading("b", 2), StoredPolls::reading("a", 1) });
    QCOMPARE(sql(path(),
                 "select t.name from measurement_value v, measurement_type t "
                 "where t.id = v.measurement_type_id order by v.id"),
             QVariantList({ "b", "a" }));
}

// Station and cron job started together on a new install: every writer stores all of its polls in the one
// file, none loses the file another made, and a device is stored once.
void TestLocalStorageSqlite::createdByManyAtOnce()
{
    constexpr int writers = 8;
    constexpr int polls = 3;
    // The race is over who makes the file, so each round needs a file that does not exist yet;
    // five rounds give it more chances to show.
    for (int round = 0; round < 5; ++round) {
        const QString file = dir.filePath(QString("shared%1.db").arg(round));
        const QString go = dir.filePath(QString("go%1").arg(round));
        std::vector<std::unique_ptr<QProcess>> started;
        for (int writer = 0; writer < writers; ++writer) {
            // The writers take turns between two serials, S0 and S1, so four of them try to store
            // the same device at the same time.
            started.push_back(std::make_unique<QProcess>());
            started.back()->start(POLL_WRITER_PATH,
                                  { file, QString::number(polls), QString("S%1").arg(writer % 2), go });
        }
        // All processes are started before any is waited for, so that they run side by side.
        for (const auto &process : started)
            QVERIFY(process->waitForStarted());
        // Each has loaded its libraries and waits for the file; the watcher wakes the wait for each one.
        const QFileSystemWatcher watcher({ dir.path() });
        // Counts the marker files named after this round's go file; the round's number in the name
        // keeps those of earlier rounds out.
        const auto ready = [&] {
            return QDir(dir.path()).entryList({ QFileInfo(go).fileName() + ".ready-*" }, QDir::Files).size();
        };
        // Returns after a minute at the latest. The comparison that follows then tells how many
        // writers had come so far.
        EventLoopWait::until([&] { return ready() == writers; }, 60000);
        QCOMPARE(ready(), writers);
        // The go file needs no content: its appearance sets all the waiting writers off together.
        QVERIFY(TestFiles::writeFile(go, QByteArray()));
        for (const auto &process : started) {
            QVERIFY(process->waitForFinished(60000));
            QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                     process->readAllStandardError().constData());
        }
        // Two devices, each stored by four writers at once.
        QCOMPARE(sql(file, "select count(*) from device"), QVariantList { 2 });
        // Eight writers with three polls each make 24, so no writer's polls went into a file that
        // another one replaced.
        QCOMPARE(sql(file, "select count(*) from measurement_metadata"), QVariantList { writers * polls });
        QCOMPARE(sql(file, "select count(*) from measurement_type"), QVariantList { 8 });
        QCOMPARE(sql(file, "pragma integrity_check"), QVariantList { "ok" });
    }
    // Nothing of the making is left beside the files.
    QCOMPARE(QDir(dir.path()).entryList({ "*.new-*" }, QDir::Files), QStringList());
}

// The mode has to be set both when a file is made and when one without it is opened.
void TestLocalStorageSqlite::writeAheadLogStays_data()
{
    QTest::addColumn<bool>("earlier");
    QTest::newRow("new file") << false;
    QTest::newRow("earlier version's file") << true;
}

// A property of the file, left in place when the store closes, so that a reader who comes between two
// runs of the tool finds it too.
void TestLocalStorageSqlite::writeAheadLogStays()
{
    QFETCH(bool, earlier);
    // Made over a plain connection that does not ask for a write-ahead log, so the mode found
    // later comes from the store.
    if (earlier)
        sql(path(), tableStatements);
    {
        LocalStorageSqlite storage;
        QVERIFY(storage.open(path()));
    }
    // Asked after the store has closed, over a new connection: SQLite records this mode in the
    // file, so every later connection finds it.
    QCOMPARE(sql(path(), "pragma journal_mode"), QVariantList { "wal" });
    // Nothing but the file itself is left behind.
    QCOMPARE(QDir(dir.path()).entryList({ "measurements.db*" }, QDir::Files),
             QStringList { "measurements.db" });
}

// A script, a spreadsheet or a backup holding a read transaction between two runs of the tool and while it
// stores.
void TestLocalStorageSqlite::readerCannotFailAWrite()
{
    qint64 first = 0;
    qint64 second = 0;
    {
        LocalStorageSqlite storage;
        fill(storage, first, second);
    }
    QProcess reader;
    // With isolation_level=None Python opens and ends no transaction by itself. A plain begin
    // takes no snapshot until the first select, so the script prints that count to tell the test
    // that its read has started. It then waits for a line on its input with the transaction still
    // open.
    reader.start("python3",
                 { "-c",
                   "import sqlite3,sys\n"
                   "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                   "c.execute('begin')\n"
                   "print(c.execute('select count(*) from measurement_metadata').fetchone()[0],"
                   "flush=True)\n"
                   "sys.stdin.readline()\n"
                   "print(c.execute('select count(*) from measurement_metadata').fetchone()[0])\n"
                   "c.execute('commit')",
                   path() });
    // Whole: Python unbuffered writes a line and its end apart.
    while (!reader.canReadLine() && reader.waitForReadyRead(60000)) { }
    // The four polls of fill(). From here on the reader holds its snapshot, and only now is the
    // store opened.
    QCOMPARE(reader.readLine(), QByteArray("4\n"));

    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    // With a write-ahead log a writer does not wait for readers, so the three polls must go in
    // while the transaction is open.
    for (int hour = 13; hour < 16; ++hour)
        QVERIFY2(storage.addPoll(first, { MeasurementState::Ready, StoredPolls::utc(hour) },
                                 { StoredPolls::reading("t", hour) }),
                 qPrintable(storage.failureText()));
    // Ends the script's wait; it counts a second time within the same transaction before it
    // commits.
    reader.write("\n");
    reader.closeWriteChannel();
    QVERIFY(reader.waitForFinished(60000));
    QCOMPARE(reader.exitCode(), 0);
    // The reader kept the picture it began with.
    QCOMPARE(reader.readAllStandardOutput().trimmed(), QByteArray("4"));
    // A new connection sees the four old polls and the three added meanwhile.
    QCOMPARE(sql(path(), "select count(*) from measurement_metadata"), QVariantList { 7 });
}

void TestLocalStorageSqlite::sentMarkKeepsOneRow()
{
    qint64 first = 0;
    qint64 second = 0;
    {
        LocalStorageSqlite storage;
        fill(storage, first, second);
        // The mark is first made when four polls are in the file, so it starts at the newest id,
        // 4, and those polls do not count as pending.
        QVERIFY(storage.prepareSentMark());
    }
    // Each pass is a start of the tool with nothing new to send; a row added at each would make
    // the list read 4,4,4,4.
    for (int start = 0; start < 3; ++start) {
        LocalStorageSqlite storage;
        QVERIFY(storage.open(path()));
        QVERIFY(storage.prepareSentMark());
    }
    QCOMPARE(sql(path(), "select group_concat(last_measurement_id) from server_sent"), QVariantList { "4" });

    // As earlier versions left it: a mark at every start, the first the one that was read and kept.
    sql(path(), { "delete from server_sent", "insert into server_sent values (1), (4), (4)" });
    LocalStorageSqlite storage;
    QVERIFY(storage.open(path()));
    // Has to reduce the three rows to one and keep the first, 1. Keeping a 4 would pass over polls
    // that were never sent.
    QVERIFY(storage.prepareSentMark());
    QCOMPARE(sql(path(), "select group_concat(last_measurement_id) from server_sent"), QVariantList { "1" });
    // After mark 1 the polls 2, 3 and 4 are pending, fewer than the 10 asked for.
    QCOMPARE(storage.pendingPolls(10).size(), 3);
}

QTEST_GUILESS_MAIN(TestLocalStorageSqlite)
#include "tst_localstoragesqlite.moc"
