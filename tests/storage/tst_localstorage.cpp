// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/linesampler.h"
#include "storage/localstoragepostgres.h"
#include "storage/localstoragesqlite.h"
#include "support/linefidelity.h"
#include "support/postgresserver.h"
#include "support/storedpolls.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

// In milliseconds, like the epoch times they are added to. As qint64 they keep products in 64
// bits: 40 * day is 3456000000, more than a 32-bit int can hold.
const qint64 minute = 60 * 1000;
const qint64 day = 24 * 60 * minute;

} // namespace

// What every store promises through the interface, on the local file and on a server of the test's own.
class TestLocalStorage : public QObject
{
    Q_OBJECT
private slots:
    // Gives the global rows: each test below runs once with "file" and once with "server".
    void initTestCase_data();
    void initTestCase();
    // Runs before each row of each test, so no test sees the data of another.
    void init();

    void addDevice();
    void addPollStoresValidReadings();
    void timesAreUtc();
    void loadMeasurements();
    void loadMeasurementsAfterClockWentBack();
    void loadDevices();
    void loadMeasurementTypes();
    void idsPastThirtyTwoBits();
    void unitsPerModel();
    void linesFollowPolls_data();
    void linesFollowPolls();

private:
    bool onServer() const;
    // A new, empty store of the row's kind, open.
    std::unique_ptr<LocalStorage> openStore();
    // A store with data for two devices.
    std::unique_ptr<LocalStorage> fill(qint64 &first, qint64 &second);
    // The first column of a statement on the store's own tables, read beside the store.
    QVariantList stored(const QString &statement);
    // Every table's next id set to next, as the store's own counter.
    bool restartIds(qint64 next);

    QTemporaryDir dir;
    PostgresServer server;
};

// A test with rows of its own is run for each pair: linesFollowPolls() has two, which makes four
// runs.
void TestLocalStorage::initTestCase_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

// The server is started once, for the "file" rows as well, since init() resets both kinds of store
// without asking which is in use.
void TestLocalStorage::initTestCase()
{
    QString error;
    QVERIFY2(server.start(&error) && server.prepareSchema(&error), qPrintable(error));
}

void TestLocalStorage::init()
{
    // Fails without harm when there is no file yet, as before the first test.
    QFile::remove(dir.filePath("measurements.db"));
    QString error;
    // The id sequences live in the schema and go with it, so ids start afresh in each test.
    server.query({ "DROP SCHEMA IF EXISTS zeltra CASCADE" }, &error);
    QVERIFY2(error.isEmpty() && server.prepareSchema(&error), qPrintable(error));
}

bool TestLocalStorage::onServer() const
{
    // Declares a local bool named server, which hides the member of that name in this function.
    QFETCH_GLOBAL(bool, server);
    return server;
}

// Null if the store can't be opened, so callers check the pointer first. Path and server address
// stay the same within a test: a second call finds what the first store wrote, which is how tests
// reopen one.
std::unique_ptr<LocalStorage> TestLocalStorage::openStore()
{
    std::unique_ptr<LocalStorage> store;
    if (onServer())
        store = std::make_unique<LocalStoragePostgres>();
    else
        store = std::make_unique<LocalStorageSqlite>();
    if (!store->open(onServer() ? server.url() : dir.filePath("measurements.db")))
        return nullptr;
    return store;
}

// Looks at the tables through a connection of its own, so it shows what the store has really
// written and not what it holds in memory. In the file branch a failed statement gives an empty
// list, which then fails the comparison.
QVariantList TestLocalStorage::stored(const QString &statement)
{
    if (onServer())
        return server.query({ "SET search_path = zeltra", statement });
    QVariantList column;
    {
        // The connection has a name so that it does not replace the default one. Handle and query
        // must be gone before removeDatabase(), or Qt warns that the connection is still in use;
        // the inner block sees to that.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inspect");
        db.setDatabaseName(dir.filePath("measurements.db"));
        QSqlQuery query(db);
        if (db.open() && query.exec(statement)) {
            while (query.next())
                column << query.value(0);
        }
    }
    QSqlDatabase::removeDatabase("inspect");
    return column;
}

// Makes next the id of the next row inserted. The store must have been opened before, since that
// creates the tables, and nothing should have been added yet.
bool TestLocalStorage::restartIds(qint64 next)
{
    // Used for the file. On the server polls get their ids from the table poll, so the list there
    // is a different one.
    const QStringList tables { "device", "measurement_type", "measurement_metadata", "measurement_value" };
    QStringList statements;
    if (onServer()) {
        // RESTART WITH takes the very number to hand out next, unlike the file's counter below.
        for (const char *table : { "device", "measurement_type", "poll" })
            statements << QString("ALTER SEQUENCE zeltra.%1_id_seq RESTART WITH %2").arg(table).arg(next);
        QString error;
        server.query(statements, &error);
        return error.isEmpty();
    }
    bool done = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "counters");
        db.setDatabaseName(dir.filePath("measurements.db"));
        QSqlQuery query(db);
        // SQLite adds a table's row here at its first insert, so a new file has none to update.
        // Clearing the table and inserting works in both cases and leaves no table with two rows.
        done = db.open() && query.exec("DELETE FROM sqlite_sequence");
        // sqlite_sequence holds the last id given out, hence next - 1: for 4294967295 it stores
        // 4294967294.
        for (const QString &table : tables)
            done = done && query.exec(QString("INSERT INTO sqlite_sequence VALUES ('%1', %2)").arg(table).arg(next - 1));
    }
    QSqlDatabase::removeDatabase("counters");
    return done;
}

// The first device gets three polls: at 10 with t and h, at 11 with t alone valid, at 12 with
// nothing valid. The second device's one poll at 10:30 lies between them, so the first one's polls
// don't have consecutive ids. Null if any step fails.
std::unique_ptr<LocalStorage> TestLocalStorage::fill(qint64 &first, qint64 &second)
{
    auto storage = openStore();
    if (!storage || !storage->addDevice({ "1.0", "A", "S1", "Z200" }, first)
        || !storage->addDevice({ "2.0", "B", "S2", "Z300" }, second)
        || !storage->addPoll(first, { MeasurementState::Ready, StoredPolls::utc(10) }, { StoredPolls::reading("t", 21.5), StoredPolls::reading("h", 40) })
        || !storage->addPoll(second, { MeasurementState::Ready, StoredPolls::utc(10, 30) }, { StoredPolls::reading("co", 1.25) })
        || !storage->addPoll(first, { MeasurementState::NotStabilized, StoredPolls::utc(11) },
                             { StoredPolls::reading("t", 22), StoredPolls::reading("h", 0, false) })
        || !storage->addPoll(first, { MeasurementState::Ready, StoredPolls::utc(12) }, { StoredPolls::reading("t", 0, false) }))
        return nullptr;
    return storage;
}

// The serial alone identifies a device. Adding it again with another model and other versions
// returns the old id and leaves the stored row untouched.
void TestLocalStorage::addDevice()
{
    const auto storage = openStore();
    QVERIFY(storage);
    qint64 first = 0;
    qint64 second = 0;
    qint64 again = 0;
    QVERIFY(storage->addDevice({ "1.0", "A", "S1", "Z200" }, first));
    QVERIFY(storage->addDevice({ "1.0", "A", "S2", "Z200" }, second));
    QVERIFY(first != second);
    QVERIFY(storage->addDevice({ "9.9", "X", "S1", "Z999" }, again));
    QCOMPARE(again, first);
    // Joined without separators: "Z200", "1.0" and "A" give "Z2001.0A", the details of the first
    // call and not of the third.
    QCOMPARE(stored("select model || sw_version || hw_version from device where serial = 'S1'"),
             QVariantList({ "Z2001.0A" }));
    // Serial numbers are compared exactly.
    QVERIFY(storage->addDevice({ "1.0", "A", "s1", "Z200" }, again));
    QVERIFY(again != first);
}

// The invalid reading "b" must leave no value, while its neighbours "a" and "c" in the same poll
// are kept.
void TestLocalStorage::addPollStoresValidReadings()
{
    const auto storage = openStore();
    QVERIFY(storage);
    qint64 deviceId = 0;
    QVERIFY(storage->addDevice({ "1.0", "A", "S1", "Z200" }, deviceId));
    QVERIFY(storage->addPoll(deviceId, { MeasurementState::OverTemperature, StoredPolls::utc(10) },
                             { StoredPolls::reading("a", 1.5), StoredPolls::reading("b", 2, false), StoredPolls::reading("c", -3) }));
    QCOMPARE(stored("select meas_state from measurement_metadata"), QVariantList({ 2 }));
    // Asks for names that have a value and not for all names, because a server may keep the name
    // of an invalid reading too.
    QCOMPARE(stored("select name from measurement_type where id in (select measurement_type_id from measurement_value) "
                    "order by id"),
             QVariantList({ "a", "c" }));
    QCOMPARE(stored("select value from measurement_value order by value desc"), QVariantList({ 1.5, -3.0 }));
}

// Noon at two hours east of UTC is 10:00 UTC; that instant has to be stored and come back.
void TestLocalStorage::timesAreUtc()
{
    const auto storage = openStore();
    QVERIFY(storage);
    qint64 deviceId = 0;
    QVERIFY(storage->addDevice({ "1.0", "A", "S1", "Z200" }, deviceId));
    const QDateTime local(QDate(2023, 5, 17), QTime(12, 0), Qt::OffsetFromUTC, 2 * 3600);
    // A poll without readings is still a poll: it is stored and loaded with an empty list.
    QVERIFY(storage->addPoll(deviceId, { MeasurementState::Ready, local }, {}));
    QCOMPARE(stored("select timestamp from measurement_metadata"), QVariantList({ StoredPolls::utc(10).toMSecsSinceEpoch() }));

    // Start and end are the same instant, so the poll is found only if both ends belong to the
    // range.
    const QVector<MeasurementRecord> records = storage->loadMeasurements(StoredPolls::utc(10), StoredPolls::utc(10), deviceId);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).timestamp, StoredPolls::utc(10));
    // QDateTime compares instants, so the line above would also pass for a local time. The offset
    // shows that the result is expressed in UTC.
    QCOMPARE(records.at(0).timestamp.offsetFromUtc(), 0);
    QVERIFY(records.at(0).readings.isEmpty());
}

void TestLocalStorage::loadMeasurements()
{
    qint64 first = 0;
    qint64 second = 0;
    const auto storage = fill(first, second);
    QVERIFY(storage);

    // The first and the last poll lie exactly on the ends of the range, and both are returned.
    QVector<MeasurementRecord> records = storage->loadMeasurements(StoredPolls::utc(10), StoredPolls::utc(12), first);
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(0).timestamp, StoredPolls::utc(10));
    QCOMPARE(records.at(0).state, MeasurementState(MeasurementState::Ready));
    QCOMPARE(StoredPolls::names(records.at(0)), QStringList({ "t", "h" }));
    QCOMPARE(records.at(0).readings.at(0).value, 21.5);
    QVERIFY(records.at(0).readings.at(0).valid);
    QCOMPARE(records.at(1).state, MeasurementState(MeasurementState::NotStabilized));
    // "h" was not valid at 11 and is left out of the record altogether instead of being returned
    // as invalid.
    QCOMPARE(StoredPolls::names(records.at(1)), QStringList({ "t" }));
    // The poll at 12 had no valid reading, yet its record is there.
    QVERIFY(records.at(2).readings.isEmpty());

    // One minute inside on either side drops the polls at 10 and 12.
    records = storage->loadMeasurements(StoredPolls::utc(10, 1), StoredPolls::utc(11, 59), first);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).timestamp, StoredPolls::utc(11));
    QVERIFY(storage->loadMeasurements(StoredPolls::utc(13), StoredPolls::utc(14), first).isEmpty());
    // A range whose end lies before its start is empty, not an error and not swapped.
    QVERIFY(storage->loadMeasurements(StoredPolls::utc(12), StoredPolls::utc(10), first).isEmpty());

    records = storage->loadMeasurements(StoredPolls::utc(0), StoredPolls::utc(23), second);
    QCOMPARE(records.size(), 1);
    QCOMPARE(StoredPolls::names(records.at(0)), QStringList({ "co" }));

    // The map is sorted by its key, the poll's id, so first() and last() are the polls stored
    // first and last.
    const QMap<qint64, MeasurementMetadata> metadata = storage->loadMeasurementMetadata(first);
    QCOMPARE(metadata.size(), 3);
    QCOMPARE(metadata.first().timestamp, StoredPolls::utc(10));
    QCOMPARE(metadata.last().timestamp, StoredPolls::utc(12));
}

void TestLocalStorage::loadMeasurementsAfterClockWentBack()
{
    qint64 first = 0;
    qint64 second = 0;
    const auto storage = fill(first, second);
    QVERIFY(storage);
    // Stored last but with the earliest time, and with h before t, the reverse of the other polls.
    // This tells apart order by id from order by time, and the poll's own order of readings from
    // the order of the types.
    QVERIFY(storage->addPoll(first, { MeasurementState::Ready, StoredPolls::utc(9) }, { StoredPolls::reading("h", 50), StoredPolls::reading("t", 19) }));

    // Still in the order the polls were stored, each with its own values.
    const QVector<MeasurementRecord> records = storage->loadMeasurements(StoredPolls::utc(9), StoredPolls::utc(11), first);
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(0).timestamp, StoredPolls::utc(10));
    QCOMPARE(records.at(1).timestamp, StoredPolls::utc(11));
    QCOMPARE(records.at(2).timestamp, StoredPolls::utc(9));
    QCOMPARE(StoredPolls::names(records.at(2)), QStringList({ "h", "t" }));
    // 19 belongs to t, now the second reading: names and values must move together.
    QCOMPARE(records.at(2).readings.at(1).value, 19.0);
    QCOMPARE(StoredPolls::names(records.at(0)), QStringList({ "t", "h" }));
}

// Devices come with the latest measurement first, and one that was never polled comes last with
// null times.
void TestLocalStorage::loadDevices()
{
    qint64 first = 0;
    qint64 second = 0;
    const auto storage = fill(first, second);
    QVERIFY(storage);
    qint64 third = 0;
    QVERIFY(storage->addDevice({ "3.0", "C", "S3", "Z400" }, third));
    // Has no readings but still counts: it moves the second device's last measurement to 15:00,
    // ahead of the first device's 12:00.
    QVERIFY(storage->addPoll(second, { MeasurementState::Ready, StoredPolls::utc(15) }, {}));

    const QVector<StoredDevice> devices = storage->loadDevices();
    QCOMPARE(devices.size(), 3);
    QCOMPARE(devices.at(0).id, second);
    QCOMPARE(devices.at(0).firstMeasurement, StoredPolls::utc(10, 30));
    QCOMPARE(devices.at(0).lastMeasurement, StoredPolls::utc(15));
    QCOMPARE(devices.at(1).id, first);
    QCOMPARE(devices.at(1).serial, QStringLiteral("S1"));
    QCOMPARE(devices.at(1).model, QStringLiteral("Z200"));
    QCOMPARE(devices.at(1).swVersion, QStringLiteral("1.0"));
    QCOMPARE(devices.at(1).hwVersion, QStringLiteral("A"));
    QCOMPARE(devices.at(1).firstMeasurement, StoredPolls::utc(10));
    QCOMPARE(devices.at(1).lastMeasurement, StoredPolls::utc(12));
    QCOMPARE(devices.at(2).id, third);
    QVERIFY(devices.at(2).firstMeasurement.isNull());
    QVERIFY(devices.at(2).lastMeasurement.isNull());
}

void TestLocalStorage::loadMeasurementTypes()
{
    qint64 first = 0;
    qint64 second = 0;
    const auto storage = fill(first, second);
    QVERIFY(storage);
    qint64 typeId = 0;
    // A name no poll has used must not turn up for either device.
    QVERIFY(storage->addMeasurementType("unused", typeId));

    // values() follows the keys, so the names come in the order of their type ids.
    QCOMPARE(storage->loadMeasurementTypes(first).values(), QStringList({ "t", "h" }));
    QCOMPARE(storage->loadMeasurementTypes(second).values(), QStringList({ "co" }));
    // Ids start low in a new store, so no device has this one; the answer is an empty map.
    QVERIFY(storage->loadMeasurementTypes(99).isEmpty());
}

// Counters just below 2^32: the polls past it keep their own ids and values, none lands on an older poll.
void TestLocalStorage::idsPastThirtyTwoBits()
{
    // 4294967295, the largest number that fits in 32 unsigned bits. The next id, 4294967296, would
    // become 0 if cut to 32 bits. The cast comes before the shift because an int can't be shifted
    // by 32.
    const qint64 start = (qint64(1) << 32) - 1;
    auto storage = openStore();
    QVERIFY(storage);
    // After opening, which creates the tables, and before the first insert, so that devices, types
    // and polls all begin at start.
    QVERIFY(restartIds(start));
    qint64 first = 0;
    qint64 second = 0;
    QVERIFY(storage->addDevice({ "1.0", "A", "S1", "Z200" }, first));
    QVERIFY(storage->addDevice({ "1.0", "A", "S2", "Z200" }, second));
    QCOMPARE(stored("select id from device order by id"), QVariantList({ start, start + 1 }));
    // The middle poll goes to the second device, so the first owns start and start + 2 and the
    // second start + 1, the first id past 32 bits.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(storage->addPoll(i == 1 ? second : first, { MeasurementState::Ready, StoredPolls::utc(10 + i) },
                                 { StoredPolls::reading("t", 20 + i), StoredPolls::reading("h", 40 + i) }));
    }
    QCOMPARE(stored("select id from measurement_metadata order by id"), QVariantList({ start, start + 1, start + 2 }));
    // Two readings per poll, so each id is there twice.
    QCOMPARE(stored("select measurement_id from measurement_value order by measurement_id"),
             QVariantList({ start, start, start + 1, start + 1, start + 2, start + 2 }));

    // The old store is closed before the new one opens, so what follows is read from storage and
    // not from anything kept in memory.
    storage.reset();
    storage = openStore();
    QVERIFY(storage);
    QCOMPARE(storage->loadMeasurementMetadata(first).keys(), QList<qint64>({ start, start + 2 }));
    QCOMPARE(storage->loadMeasurementTypes(first).keys(), QList<qint64>({ start, start + 1 }));
    const QVector<MeasurementRecord> records = storage->loadMeasurements(StoredPolls::utc(0), StoredPolls::utc(23), first);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(1).timestamp, StoredPolls::utc(12));
    QCOMPARE(StoredPolls::names(records.at(1)), QStringList({ "t", "h" }));
    // h of the last poll: 40 + 2.
    QCOMPARE(records.at(1).readings.at(1).value, 42.0);
    const QVector<MeasurementRecord> other = storage->loadMeasurements(StoredPolls::utc(0), StoredPolls::utc(23), second);
    QCOMPARE(other.size(), 1);
    // t of the middle poll: 20 + 1. If ids were mixed up, a value of the first device would
    // appear.
    QCOMPARE(other.at(0).readings.at(0).value, 21.0);
    // Its last poll is at 12, the second device's at 11, and the later one comes first.
    QCOMPARE(storage->loadDevices().at(0).id, first);
    LineSampler sampler(StoredPolls::utc(0).toMSecsSinceEpoch(), StoredPolls::utc(23).toMSecsSinceEpoch(), 100);
    storage->loadLines(second, sampler);
    // The second device has one poll, so one point; more would mean values of the other device's
    // polls.
    QCOMPARE(sampler.points("h").size(), 1);
}

// Two models reporting one name in different units: each value in its own model's unit.
void TestLocalStorage::unitsPerModel()
{
    const auto storage = openStore();
    QVERIFY(storage);
    qint64 first = 0;
    qint64 second = 0;
    QVERIFY(storage->addDevice({ "1.0", "A", "S1", "Z200" }, first));
    QVERIFY(storage->addDevice({ "1.0", "A", "S2", "Z300" }, second));
    QVERIFY(storage->recordUnits("Z200", { { "NO2", "ppm" }, { "T", "°C" } }));
    // Leaves T without a unit for this model. It must then show as "-" and not borrow the °C
    // recorded for Z200.
    QVERIFY(storage->recordUnits("Z300", { { "NO2", "µg/m³" } }));
    QVERIFY(storage->addPoll(first, { MeasurementState::Ready, StoredPolls::utc(10) },
                             { StoredPolls::reading("NO2", 0.02), StoredPolls::reading("T", 20) }));
    QVERIFY(storage->addPoll(second, { MeasurementState::Ready, StoredPolls::utc(10) },
                             { StoredPolls::reading("NO2", 38), StoredPolls::reading("T", 21) }));
    const QVariantList expected { "S1 NO2 ppm", "S1 T °C", "S2 NO2 µg/m³", "S2 T -" };
    // coalesce() is needed because joining with NULL makes the whole text NULL.
    QCOMPARE(stored("select serial || ' ' || measurement || ' ' || coalesce(unit, '-') from measurements order by "
                    "serial, measurement"),
             expected);
    // Each device has one poll, so the latest values are the same rows as all measurements.
    QCOMPARE(stored("select serial || ' ' || measurement || ' ' || coalesce(unit, '-') from latest_values order by "
                    "serial, measurement"),
             expected);
}

void TestLocalStorage::linesFollowPolls_data()
{
    // Reopening shows that the lines don't depend on what the store that took the polls still has
    // in memory.
    QTest::addColumn<bool>("reopen");
    QTest::newRow("while open") << false;
    QTest::newRow("reopened") << true;
}

// Minute polls with spikes up and down and a clock that went back among them, drawn from the summary as
// they are stored: every column keeps its extremes, a day keeps every value.
void TestLocalStorage::linesFollowPolls()
{
    QFETCH(bool, reopen);
    auto storage = openStore();
    QVERIFY(storage);
    qint64 deviceId = 0;
    qint64 other = 0;
    QVERIFY(storage->addDevice({ "1.0", "A", "S1", "Z200" }, deviceId));
    QVERIFY(storage->addDevice({ "1.0", "A", "S2", "Z200" }, other));
    // 2023-05-01T00:00:00Z
    const qint64 start = 1682899200000;
    constexpr int polls = 3 * 1440;
    for (int i = 0; i < polls; ++i) {
        // Poll 2000 would fall on 09:20 of the second day. Its clock went back to 00:17:30 of the
        // first day, between polls 17 and 18, and its own minute stays empty.
        const qint64 time = i == 2000 ? start + 17 * minute + 30 * 1000 : start + i * minute;
        // Single polls jump far out: i = 7 down by 2000, i = 30 up by 3000. The periods 97 and 89
        // share no factor, so the spikes keep shifting against each other. Where both match, the
        // downward one wins.
        const double spike = i % 97 == 7 ? -2000 : i % 89 == 30 ? 3000 : 0;
        // rh takes the spike with the opposite sign and is invalid in every third poll, which
        // leaves gaps in its line. pm10 climbs from 0 to 399 and drops back.
        QVERIFY(storage->addPoll(deviceId, { MeasurementState::Ready, QDateTime::fromMSecsSinceEpoch(time, Qt::UTC) },
                                 { { "t", true, 20 + spike + std::sin(i / 50.0) },
                                   { "rh", i % 3 != 0, 40 - spike },
                                   { "pm10", true, double(i % 400) } }));
    }
    // Shares the time and the name t with the first device but has extreme values, so any mixing
    // of devices would show in the extremes.
    QVERIFY(storage->addPoll(other, { MeasurementState::Ready, QDateTime::fromMSecsSinceEpoch(start, Qt::UTC) },
                             { { "co", true, 9999 }, { "t", true, -9999 } }));
    if (reopen) {
        storage.reset();
        storage = openStore();
        QVERIFY(storage);
    }
    // Not a whole number of minutes, so ranges begin and end between polls.
    const qint64 odd = 7 * minute + 13 * 1000;
    // Both ends belong to the range, hence - 1: the last millisecond of the third day.
    LineFidelity::expectFaithful(*storage, deviceId, start, start + 3 * day - 1, 1000);
    LineFidelity::expectFaithful(*storage, deviceId, start + odd, start + 3 * day - odd, 61);
    LineFidelity::expectFaithful(*storage, deviceId, start + odd, start + 2 * day + odd, 7);
    // Reaches 40 days before the first poll and about 57 days past the last, so large parts of the
    // range hold no data.
    LineFidelity::expectFaithful(*storage, deviceId, start - 40 * day, start + 60 * day, 800);

    // A range of exactly one day, but from 00:07:13 to 00:07:13, so it crosses midnight.
    LineSampler sampler(start + odd, start + odd + day, 500);
    storage->loadLines(deviceId, sampler);
    // Takes the sampler's own bounds so that both reads cover the same range. The minutes inside
    // are polls 8 to 1447, which makes 1440.
    const auto records = storage->loadMeasurements(QDateTime::fromMSecsSinceEpoch(sampler.from(), Qt::UTC),
                                                   QDateTime::fromMSecsSinceEpoch(sampler.to(), Qt::UTC), deviceId);
    // The minutes of the day and the poll whose clock went back into it.
    QCOMPARE(records.size(), 1441);
    // pm10 is valid in each poll, so its line must have one point per record, with nothing thinned
    // out.
    QCOMPARE(sampler.points("pm10").size(), records.size());
    // By name: a server keeps a name whose value was not valid in the list of the poll's names.
    QStringList names = storage->loadMeasurementTypes(deviceId).values();
    names.sort();
    QCOMPARE(names, QStringList({ "pm10", "rh", "t" }));
    // The second device lists its own two names, although t is shared and the first device has
    // others.
    names = storage->loadMeasurementTypes(other).values();
    names.sort();
    QCOMPARE(names, QStringList({ "co", "t" }));
}

QTEST_GUILESS_MAIN(TestLocalStorage)
#include "tst_localstorage.moc"
