// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/measurementsummary.h"

#include "common/logcategories.h"
#include "storage/linesampler.h"
#include "storage/serversummary.h"

#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <iterator>

namespace
{

const QString summaryTable = QStringLiteral("measurement_summary");
// Some 80,000 values of minute polls of eight types: a few megabytes of intervals.
constexpr qint64 pollsPerSlice = 10000;
const QString stateTable = QStringLiteral("measurement_summary_state");
// An interval that exists takes the new values into its four points. Plain comparisons, so that both
// engines take it; on a server a concurrent writer's row is locked and read again before this applies.
const QString mergeStatement = QStringLiteral(
    "ON CONFLICT (device_id, level, bucket, measurement_type_id) DO UPDATE SET "
    "first_value = CASE WHEN excluded.first_time < measurement_summary.first_time THEN excluded.first_value "
    "ELSE measurement_summary.first_value END, "
    "first_time = CASE WHEN excluded.first_time < measurement_summary.first_time THEN excluded.first_time "
    "ELSE measurement_summary.first_time END, "
    "low_value = CASE WHEN excluded.low_value < measurement_summary.low_value THEN excluded.low_value ELSE "
    "measurement_summary.low_value END, "
    "low_time = CASE WHEN excluded.low_value < measurement_summary.low_value THEN excluded.low_time ELSE "
    "measurement_summary.low_time END, "
    "high_value = CASE WHEN excluded.high_value > measurement_summary.high_value THEN excluded.high_value "
    "ELSE measurement_summary.high_value END, "
    "high_time = CASE WHEN excluded.high_value > measurement_summary.high_value THEN excluded.high_time ELSE "
    "measurement_summary.high_time END, "
    "last_value = CASE WHEN excluded.last_time >= measurement_summary.last_time THEN excluded.last_value "
    "ELSE measurement_summary.last_value END, "
    "last_time = CASE WHEN excluded.last_time >= measurement_summary.last_time THEN excluded.last_time ELSE "
    "measurement_summary.last_time END");
// The insert names no columns, so the twelve places follow the column order in createTables, which
// is also the order bindInterval fills.
const QString upsertStatement
    = QStringLiteral("INSERT INTO measurement_summary VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ")
    + mergeStatement;

// The stored record of one interval; merging keeps the earliest first and the latest last value.
struct Interval {
    // Four points of one interval: the earliest, lowest, highest and latest value, each with its
    // time in milliseconds. Together they are enough to draw the interval as one column of a line.
    qint64 firstTime, lowTime, highTime, lastTime;
    double first, low, high, last;

    // Follows the same comparisons as mergeStatement, and the two have to change together, since
    // an interval may be built partly here and partly in the database. At an equal time the value
    // merged later becomes the last; an equal low or high keeps the time it has. Merging (2000,
    // 3.0) into an interval that holds only (1000, 5.0) moves last and low to 3.0 at 2000 and
    // leaves first and high.
    void merge(qint64 time, double value)
    {
        if (time < firstTime) {
            firstTime = time;
            first = value;
        }
        if (time >= lastTime) {
            lastTime = time;
            last = value;
        }
        if (value < low) {
            low = value;
            lowTime = time;
        }
        if (value > high) {
            high = value;
            highTime = time;
        }
    }
};

// The same four columns as the table's primary key, so each entry of the hash becomes one row.
struct IntervalKey {
    qint64 deviceId;
    int level;
    qint64 bucket;
    qint64 typeId;
    bool operator==(const IntervalKey &other) const
    {
        return deviceId == other.deviceId && level == other.level && bucket == other.bucket
            && typeId == other.typeId;
    }
};

// Covers the same four fields as the comparison above; a field added to one belongs in the other,
// or intervals that differ would be merged.
uint qHash(const IntervalKey &key, uint seed = 0)
{
    return ::qHash(qMakePair(qMakePair(key.deviceId, key.typeId), qMakePair(key.level, key.bucket)), seed);
}

// Time comes before value for each point, in the table's column order. Binding by position
// replaces the values of the run before, so one prepared query serves row after row.
void bindInterval(QSqlQuery &query, const IntervalKey &key, const Interval &interval)
{
    const QVariant values[] = { key.deviceId,       key.level,      key.bucket,        key.typeId,
                                interval.firstTime, interval.first, interval.lowTime,  interval.low,
                                interval.highTime,  interval.high,  interval.lastTime, interval.last };
    for (int i = 0; i < int(std::size(values)); ++i)
        query.bindValue(i, values[i]);
}

} // namespace

// Shortest first, which sample, sampleLevel and resummarise rely on. Each length has to be a whole
// multiple of the one before, because the triggers build a longer interval from the shorter ones
// inside it. The numbers are stored in the rows, so changing a number or length makes existing
// rows wrong.
const QVector<MeasurementSummary::Level> MeasurementSummary::levels
    = { { 1, LineSampler::summaryIntervals().at(0) }, { 2, LineSampler::summaryIntervals().at(1) } };

QString MeasurementSummary::mergeClause()
{
    return mergeStatement;
}

// The levels as an SQL row source, number before length: lengths of 1000 and 10000 would give
// (VALUES (1, 1000), (2, 10000)).
QString MeasurementSummary::levelRows()
{
    QStringList rows;
    for (const Level &level : levels)
        rows.append(QStringLiteral("(%1, %2)").arg(level.number).arg(level.length));
    return QStringLiteral("(VALUES %1)").arg(rows.join(QLatin1String(", ")));
}

namespace
{

// One interval of the poll %1's device and time, for type %2.
QString intervalKey(const QString &pollId, const QString &typeId, int level, qint64 length)
{
    // The bucket comes from integer division: with a length of 60000, time 125000 falls in bucket
    // 2. A poll whose header row is gone yields no key, and then nothing is deleted or made again,
    // so the header has to be there while its values change.
    return QStringLiteral(
               "SELECT m.device_id AS device_id, %3 AS level, m.timestamp / %4 AS bucket, %2 AS type_id "
               "FROM measurement_metadata m WHERE m.id = %1")
        .arg(pollId, typeId)
        .arg(level)
        .arg(length);
}

// The interval deleted and made again, when anything is left, from `rows` (which read the key k) by the
// columns' eight picks, each an expression and the order that chooses its row.
QString remakeInterval(const QString &key, const QString &rows, const QVector<QPair<QString, QString>> &picks)
{
    // Each pick becomes a subselect of its own that returns one value, because the row with the
    // lowest value is rarely the one with the first or last time.
    QStringList columns;
    for (const auto &pick : picks)
        columns << QStringLiteral("(SELECT %1 %2 ORDER BY %3 LIMIT 1)").arg(pick.first, rows, pick.second);
    // Deleted first, because the merge clause can only widen an interval while a removed value may
    // have to narrow it. The minimum over no rows is NULL, so an interval whose last value went
    // fails the first_time test and stays deleted. The picks have to be in the table's column
    // order, as the insert names no columns.
    return QStringLiteral(
               "DELETE FROM measurement_summary WHERE (device_id, level, bucket, measurement_type_id) "
               "IN (SELECT device_id, level, bucket, type_id FROM (%1)); "
               "INSERT INTO measurement_summary SELECT * FROM (SELECT k.device_id, k.level, k.bucket, "
               "k.type_id, %2 AS first_time, %3 FROM (%1) k) WHERE first_time IS NOT NULL; ")
        .arg(key, columns.first(), columns.mid(1).join(QLatin1String(", ")));
}

} // namespace

// Per row, as SQLite's triggers run: the finest interval of the row's poll and type is made again from the
// values stored now, each coarser one from the finer intervals it holds. A row then costs a few hundred
// lookups instead of a scan of its coarsest interval for every column.
QString MeasurementSummary::resummarise(const QString &pollId, const QString &typeId)
{
    // In column order: time and value of the first, low, high and last point. Equal lows or highs
    // take the earliest time, and values of one time are ordered by id, so that the last is the
    // one stored latest, as when merging. The order 1 is a filler for the aggregates, which give a
    // single row anyway.
    static const QVector<QPair<QString, QString>> fromValues {
        { QStringLiteral("min(m.timestamp)"), QStringLiteral("1") },
        { QStringLiteral("v.value"), QStringLiteral("m.timestamp, v.id") },
        { QStringLiteral("m.timestamp"), QStringLiteral("v.value, m.timestamp") },
        { QStringLiteral("min(v.value)"), QStringLiteral("1") },
        { QStringLiteral("m.timestamp"), QStringLiteral("v.value DESC, m.timestamp") },
        { QStringLiteral("max(v.value)"), QStringLiteral("1") },
        { QStringLiteral("max(m.timestamp)"), QStringLiteral("1") },
        { QStringLiteral("v.value"), QStringLiteral("m.timestamp DESC, v.id DESC") },
    };
    // The same eight columns picked from finished intervals. Shorter intervals do not overlap, so
    // no two of them share a first or last time and those orders need no second key.
    static const QVector<QPair<QString, QString>> fromIntervals {
        { QStringLiteral("min(s.first_time)"), QStringLiteral("1") },
        { QStringLiteral("s.first_value"), QStringLiteral("s.first_time") },
        { QStringLiteral("s.low_time"), QStringLiteral("s.low_value, s.low_time") },
        { QStringLiteral("min(s.low_value)"), QStringLiteral("1") },
        { QStringLiteral("s.high_time"), QStringLiteral("s.high_value DESC, s.high_time") },
        { QStringLiteral("max(s.high_value)"), QStringLiteral("1") },
        { QStringLiteral("max(s.last_time)"), QStringLiteral("1") },
        { QStringLiteral("s.last_value"), QStringLiteral("s.last_time DESC") },
    };
    const Level &finest = levels.first();
    // The upper bound is left out of the range: with a length of 60000, bucket 2 reads the times
    // from 120000 to 179999.
    QString statements = remakeInterval(
        intervalKey(pollId, typeId, finest.number, finest.length),
        QStringLiteral(
            "FROM measurement_value v JOIN measurement_metadata m ON m.id = v.measurement_id WHERE "
            "m.device_id = k.device_id AND v.measurement_type_id = k.type_id AND v.value IS NOT NULL "
            "AND m.timestamp >= k.bucket * %1 AND m.timestamp < (k.bucket + 1) * %1")
            .arg(finest.length),
        fromValues);
    // The order of the statements matters: each level reads the one just made again before it.
    // With lengths of 60000 and 600000 the ratio is 10, and bucket 3 of the longer level reads
    // buckets 30 to 39 of the shorter.
    for (int i = 1; i < levels.size(); ++i) {
        const Level &finer = levels.at(i - 1), &level = levels.at(i);
        statements += remakeInterval(
            intervalKey(pollId, typeId, level.number, level.length),
            QStringLiteral("FROM measurement_summary s WHERE s.device_id = k.device_id AND s.level = %1 AND "
                           "s.bucket >= k.bucket * %2 AND s.bucket < (k.bucket + 1) * %2 AND "
                           "s.measurement_type_id = k.type_id")
                .arg(finer.number)
                .arg(level.length / finer.length),
            fromIntervals);
    }
    return statements;
}

QStringList MeasurementSummary::fileCorrectionTriggers()
{
    // A trigger that exists is left as it is, so a changed body reaches an existing file only once
    // the old trigger is dropped. It runs after the change, so its reads already see the new state
    // of the values.
    const QString trigger = QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON %3 BEGIN %4 END");
    const QString oldRow
        = resummarise(QStringLiteral("OLD.measurement_id"), QStringLiteral("OLD.measurement_type_id"));
    // An update may move a value to another poll or type, so the intervals of the old row and of
    // the new one are both made again. Inserts have no trigger here, because addPoll merges new
    // values itself.
    return {
        trigger.arg(QStringLiteral("measurement_value_deleted"), QStringLiteral("DELETE"),
                    QStringLiteral("measurement_value"), oldRow),
        trigger.arg(QStringLiteral("measurement_value_updated"), QStringLiteral("UPDATE"),
                    QStringLiteral("measurement_value"),
                    oldRow
                        + resummarise(QStringLiteral("NEW.measurement_id"),
                                      QStringLiteral("NEW.measurement_type_id"))),
    };
}

// The database is not touched yet; until prepare has succeeded, addPoll stores nothing in the
// summary.
MeasurementSummary::MeasurementSummary(QSqlDatabase &database, Execute execute, Dialect dialect)
    : database(database)
    , execute(std::move(execute))
    , dialect(dialect)
{
}

MeasurementSummary::~MeasurementSummary() = default;

bool MeasurementSummary::isAvailable() const
{
    return available;
}

// Set by a prepare that returned false because too many polls are waiting, as opposed to one that
// failed.
bool MeasurementSummary::isBehind() const
{
    return behind;
}

// The prepared queries go along with the flags, since they belong to the connection and must not
// outlive it. Without them addPoll and markSummarised do nothing and report success.
void MeasurementSummary::reset()
{
    available = false;
    behind = false;
    upsert.reset();
    mark.reset();
}

// A summary without its state would not tell how far it reaches, so one table alone counts as
// none.
bool MeasurementSummary::hasTables() const
{
    const QStringList tables = database.tables();
    return tables.contains(summaryTable) && tables.contains(stateTable);
}

// May run again on a file that has the tables: the state row is added only where there is none,
// and starts at 0, nothing summarised. It opens no transaction, so the callers do and roll back
// when a statement fails.
bool MeasurementSummary::createTables()
{
    const QStringList statements {
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS measurement_summary(device_id integer, level integer, "
            "bucket integer, measurement_type_id integer, first_time integer, first_value real, "
            "low_time integer, low_value real, high_time integer, high_value real, last_time "
            "integer, last_value real, primary key(device_id, level, bucket, measurement_type_id)) "
            "WITHOUT ROWID"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS measurement_summary_state(last_measurement_id integer)"),
        QStringLiteral(
            "INSERT INTO measurement_summary_state (last_measurement_id) SELECT 0 WHERE NOT EXISTS "
            "(SELECT 1 FROM measurement_summary_state)"),
    };
    for (const QString &statement : statements) {
        QSqlQuery query(database);
        if (!query.prepare(statement) || !execute(query, {}, QStringLiteral("creating measurement summary")))
            return false;
    }
    return true;
}

// Brings a file's summary up to date when that is quick and prepares the statements for new polls.
// False means that reads have to do without the summary; isBehind then tells whether an upgrade
// would help.
bool MeasurementSummary::prepare()
{
    reset();
    // The server's schema holds the summary and keeps it itself.
    if (dialect == Dialect::Postgres) {
        available = true;
        return available;
    }
    qint64 lastId = 0;
    qint64 newestId = 0;
    if (!readState(lastId, newestId))
        return false;
    // Many polls behind (a file of an earlier version): left to the upgrade, which shows its progress.
    // A file that cannot take the tables (read-only) stays on the slow path.
    if (newestId - lastId > pollsPerSlice) {
        // The distance is one of ids: a newest id of 25000 without a summary is left to the
        // upgrade, while a distance of exactly 10000 is caught up below. The flag is set only
        // after the commit, so a file that refuses the tables is not offered an upgrade it could
        // not finish.
        behind = database.transaction() && createTables() && database.commit();
        if (!behind)
            database.rollback();
        return false;
    }
    // The tables are asked for as well, because in an empty file both ids are 0 and would look up
    // to date without any table.
    const bool current = hasTables() && lastId == newestId;
    if (!current) {
        // One transaction: a summary is complete up to its state or not there at all.
        if (!database.transaction())
            return false;
        if (!createTables() || !summariseFrom(lastId, newestId) || !database.commit()) {
            database.rollback();
            return false;
        }
    }

    // A file that cannot take the index still reads its types, only slower.
    QSqlQuery(database).exec(
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS measurement_summary_types ON measurement_summary(device_id, "
            "measurement_type_id) WHERE level = %1")
            .arg(levels.last().number));
    // Prepared only now, since a statement cannot be prepared against a table that does not exist
    // yet.
    upsert = std::make_unique<QSqlQuery>(database);
    mark = std::make_unique<QSqlQuery>(database);
    // max keeps the mark from moving back when a poll with a lower id is marked after a higher
    // one.
    available = upsert->prepare(upsertStatement)
        && mark->prepare(QStringLiteral(
            "UPDATE measurement_summary_state SET last_measurement_id = max(last_measurement_id, ?)"));
    if (!available)
        reset();
    return available;
}

// Gives the last id summarised, 0 without the tables, and the newest id stored.
bool MeasurementSummary::readState(qint64 &lastId, qint64 &newestId)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    lastId = 0;
    if (hasTables()) {
        query.prepare(QStringLiteral("SELECT last_measurement_id FROM measurement_summary_state"));
        // A state table without its row is a failure here and not a 0, which would summarise the
        // whole file again.
        if (!execute(query, {}, QStringLiteral("reading measurement summary state")) || !query.next())
            return false;
        lastId = query.value(0).toLongLong();
    }
    query.prepare(QStringLiteral("SELECT max(id) FROM measurement_metadata"));
    if (!execute(query, {}, QStringLiteral("reading newest measurement")) || !query.next())
        return false;
    // max over an empty table returns one row holding NULL, which reads as 0.
    newestId = query.value(0).toLongLong();
    return true;
}

// Runs inside the caller's transaction, so that intervals and state are stored together or not at
// all. With nothing new it succeeds without writing.
bool MeasurementSummary::summariseFrom(qint64 lastId, qint64 newestId)
{
    if (newestId <= lastId)
        return true;
    upsert = std::make_unique<QSqlQuery>(database);
    if (!upsert->prepare(upsertStatement) || !summariseSlice(lastId, newestId))
        return false;
    // This statement serves the catching up alone; prepare makes the lasting one.
    upsert.reset();
    QSqlQuery state(database);
    state.prepare(QStringLiteral("UPDATE measurement_summary_state SET last_measurement_id = ?"));
    state.addBindValue(newestId);
    return execute(state, {}, QStringLiteral("storing measurement summary state"));
}

// A slice of polls at a time, each in a transaction of its own with the state: the intervals held in
// memory stay those of one slice whatever the file's history, and an upgrade stopped between slices
// goes on from the last one next time.
bool MeasurementSummary::upgradeSlice(qint64 &lastId, qint64 &newestId)
{
    if (!database.transaction())
        return false;
    // The state is read inside the transaction, so the slice starts where the file says and not at
    // the ids the caller passed in. From 20000 with a newest id of 25000 the slice ends at 25000,
    // not at 30000.
    if (!createTables() || !readState(lastId, newestId)
        || !summariseFrom(lastId, std::min(lastId + pollsPerSlice, newestId)) || !database.commit()) {
        database.rollback();
        upsert.reset();
        return false;
    }
    // Moved on only after the commit. The caller is done when both ids are equal.
    lastId = std::min(lastId + pollsPerSlice, newestId);
    return true;
}

// The lower id is left out and the upper one included, so slices that follow each other neither
// overlap nor leave a gap. The upsert has to be prepared before the call.
bool MeasurementSummary::summariseSlice(qint64 after, qint64 upTo)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT measurement_metadata.device_id, measurement_metadata.timestamp, "
        "measurement_value.measurement_type_id, measurement_value.value FROM measurement_metadata, "
        "measurement_value WHERE measurement_metadata.id > ? AND measurement_metadata.id <= ? AND "
        "measurement_value.measurement_id = measurement_metadata.id"));
    query.addBindValue(after);
    query.addBindValue(upTo);
    if (!execute(query, {}, QStringLiteral("reading measurements to summarise")))
        return false;
    // Gathered in memory first, so that an interval costs one write per slice instead of one for
    // each value in it.
    QHash<IntervalKey, Interval> intervals;
    while (query.next()) {
        const qint64 deviceId = query.value(0).toLongLong();
        const qint64 time = query.value(1).toLongLong();
        const qint64 typeId = query.value(2).toLongLong();
        const double value = query.value(3).toDouble();
        for (const Level &level : levels) {
            // Every value goes into one interval of each level; the first value of an interval is
            // all four of its points at once.
            const IntervalKey key { deviceId, level.number, bucketOf(time, level.length), typeId };
            auto found = intervals.find(key);
            if (found == intervals.end())
                intervals.insert(key, { time, time, time, time, value, value, value, value });
            else
                found->merge(time, value);
        }
    }
    // Ends the read before the writes on the same connection begin.
    query.finish();
    for (auto it = intervals.cbegin(); it != intervals.cend(); ++it) {
        // An interval cut by the border of two slices already has a row from the earlier one, and
        // the upsert joins the two parts.
        bindInterval(*upsert, it.key(), it.value());
        if (!execute(*upsert, {}, QStringLiteral("summarising measurements")))
            return false;
    }
    return true;
}

// Writes an interval of a single value for each level and leaves the merging to the database, so
// the row need not be read first. It uses the prepared upsert unchecked, which is why addPoll
// tests available before.
bool MeasurementSummary::addValue(qint64 deviceId, qint64 time, qint64 typeId, double value)
{
    for (const Level &level : levels) {
        bindInterval(*upsert, { deviceId, level.number, bucketOf(time, level.length), typeId },
                     { time, time, time, time, value, value, value, value });
        if (!execute(*upsert, {}, QStringLiteral("adding to measurement summary")))
            return false;
    }
    return true;
}

bool MeasurementSummary::markSummarised(qint64 measurementId)
{
    // Without a prepared statement there is no summary to keep, which is no failure.
    if (!mark)
        return true;
    mark->bindValue(0, measurementId);
    return execute(*mark, {}, QStringLiteral("storing measurement summary state"));
}

// Merges one new poll into the summary. A failure may leave some intervals with the poll and
// others without it, so it belongs in the transaction that stores the poll, to be rolled back as a
// whole.
bool MeasurementSummary::addPoll(qint64 deviceId, qint64 time, qint64 measurementId,
                                 const QVector<MeasurementReading> &readings,
                                 const QMap<QString, qint64> &typeIds)
{
    // Success without a summary lets the poll itself be stored. The mark stays where it is, so a
    // later prepare or upgrade starts from there and picks the poll up.
    if (!available || dialect == Dialect::Postgres)
        return true;
    QVector<QPair<qint64, double>> values;
    for (const MeasurementReading &reading : readings) {
        const auto typeId = typeIds.constFind(reading.name);
        // Invalid readings and names without a type id are left out.
        if (reading.valid && typeId != typeIds.constEnd())
            values.append({ *typeId, reading.value });
    }
    // Every writer takes the interval rows in the same order, so that two polls of one device never
    // wait on each other in a circle.
    std::stable_sort(
        values.begin(), values.end(),
        [](const QPair<qint64, double> &a, const QPair<qint64, double> &b) { return a.first < b.first; });
    for (const auto &value : qAsConst(values)) {
        if (!addValue(deviceId, time, value.first, value.second))
            return false;
    }
    // A poll without one valid value is marked too; otherwise the file would look behind at the
    // next prepare.
    return markSummarised(measurementId);
}

// Turns the map round, because the summary's rows carry ids while the sampler knows its lines by
// name.
MeasurementSummary::TypeNames MeasurementSummary::namesOf(const QMap<QString, qint64> &typeIds)
{
    TypeNames names;
    for (auto it = typeIds.cbegin(); it != typeIds.cend(); ++it)
        names.insert(it.value(), it.key());
    return names;
}

QMap<qint64, QString> MeasurementSummary::types(qint64 deviceId, const TypeNames &names)
{
    QMap<qint64, QString> types;
    // An id without a name is left out, as lineFor does with its values.
    for (const qint64 id : typeIds(deviceId)) {
        const auto name = names.constFind(id);
        if (name != names.constEnd())
            types.insert(id, *name);
    }
    return types;
}

// Feeds polls already read into the sampler without using the summary, value by value, with times
// in milliseconds as the summary has them.
void MeasurementSummary::sampleRecords(const QVector<MeasurementRecord> &records, LineSampler &sampler)
{
    for (const MeasurementRecord &record : records) {
        const qint64 time = record.timestamp.toMSecsSinceEpoch();
        for (const MeasurementReading &reading : record.readings)
            sampler.add(sampler.lineOf(reading.name), time, reading.value);
    }
}

QVector<qint64> MeasurementSummary::typeIds(qint64 deviceId)
{
    // In the file a seek per type through the index of the longest intervals' types, instead of reading
    // every interval of the device's history.
    const QString level = QString::number(levels.last().number);
    // Each step asks for the smallest id above the last one: types 1, 3 and 7 take four steps, the
    // last giving the NULL that ends the recursion and is filtered out. The inner select is needed
    // because SQLite allows no aggregate directly in a recursive step. The level is written into
    // the text and not bound, so that SQLite can match it to the partial index made in prepare.
    const QString statement = dialect == Dialect::Postgres
        ? QStringLiteral("SELECT measurement_type_id FROM zeltra.latest_value WHERE device_id = ?")
        : QStringLiteral(
              "WITH RECURSIVE type(id) AS (SELECT min(measurement_type_id) FROM measurement_summary "
              "WHERE device_id = ? AND level = %1 UNION ALL SELECT (SELECT min(measurement_type_id) "
              "FROM measurement_summary WHERE device_id = ? AND level = %1 AND measurement_type_id "
              "> type.id) FROM type WHERE type.id IS NOT NULL) SELECT id FROM type WHERE id IS NOT "
              "NULL")
              .arg(level);
    QVector<qint64> ids;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // The file's statement names the device in both of its reads.
    const QVariantList values = dialect == Dialect::Postgres ? QVariantList { deviceId }
                                                             : QVariantList { deviceId, deviceId };
    // A failed read returns no ids, the same as a device without values.
    if (!execute(query, { statement, values }, QStringLiteral("loading measurement types")))
        return ids;
    while (query.next())
        ids.append(query.value(0).toLongLong());
    return ids;
}

// Chooses the cheapest read that still gives the exact points of every column: whole intervals
// where they fit into a column, single values where they do not.
bool MeasurementSummary::sample(qint64 deviceId, LineSampler &sampler, const TypeNames &names)
{
    const Spans whole { { sampler.from(), sampler.to() } };
    if (sampler.keepsEveryValue())
        return sampleValues(deviceId, whole, sampler, names);
    // The coarsest intervals no longer than a column; a column shorter than every interval needs every value.
    const qint64 columnLength = (sampler.to() - sampler.from() + 1) / sampler.columns();
    // The levels run from short to long, so the last one that fits is the longest. A day over 1000
    // columns gives 86400 ms each; of lengths 60000 and 600000 only the first fits.
    int chosen = -1;
    for (int i = 0; i < levels.size(); ++i) {
        if (levels.at(i).length <= columnLength)
            chosen = i;
    }
    if (chosen < 0)
        return sampleValues(deviceId, whole, sampler, names);
    // The first and last bucket may reach beyond the range; sampleLevel takes those apart.
    const qint64 length = levels.at(chosen).length;
    return sampleLevel(deviceId, chosen,
                       { { bucketOf(sampler.from(), length), bucketOf(sampler.to(), length) } }, sampler,
                       names);
}

// The spans as a table to join, one read for all of them: the intervals across a thousand column edges would
// otherwise cost a thousand reads. The numbers are the program's own.
QString MeasurementSummary::spanTable(const Spans &spans)
{
    // Spans (3, 5) and (9, 9) become VALUES (3, 5),(9, 9), both ends included. No spans would give
    // invalid SQL, so callers pass at least one.
    QStringList rows;
    rows.reserve(spans.size());
    for (const auto &span : spans)
        rows.append(QStringLiteral("(%1, %2)").arg(span.first).arg(span.second));
    return QStringLiteral("WITH span(first, last) AS (VALUES %1) ").arg(rows.join(QLatin1Char(',')));
}

// The level is an index into levels, not the number stored in the rows, and the spans are bucket
// numbers, not times. Intervals inside one column go to the sampler as they are; the others are
// collected and read again one level shorter.
bool MeasurementSummary::sampleLevel(qint64 deviceId, int level, const Spans &buckets, LineSampler &sampler,
                                     const TypeNames &names)
{
    const qint64 length = levels.at(level).length;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // Both reads have to return the bucket, the type and then four pairs of time and value, since
    // the loop below goes by position. Only the file's read binds the level's number.
    const SqlStatement read = dialect == Dialect::Postgres
        ? SqlStatement(spanTable(buckets) + ServerSummary::intervals(level == levels.size() - 1, length), { deviceId })
        : SqlStatement(spanTable(buckets)
                           + QStringLiteral("SELECT bucket, measurement_type_id, first_time, first_value, low_time, "
                                            "low_value, high_time, high_value, last_time, last_value FROM span CROSS "
                                            "JOIN measurement_summary WHERE device_id = ? AND level = ? AND bucket "
                                            "BETWEEN span.first AND span.last"),
                       { deviceId, levels.at(level).number });
    if (!execute(query, read, QStringLiteral("loading measurement summary")))
        return false;
    Spans split;
    QHash<qint64, int> lines;
    while (query.next()) {
        const qint64 bucket = query.value(0).toLongLong();
        const qint64 start = bucket * length;
        // Both ends belong to the interval: with a length of 600000, bucket 3 runs from 1800000 to
        // 2399999.
        if (straddles(sampler, start, start + length - 1)) {
            // An interval across an edge is taken apart into the next shorter ones, the shortest into values.
            const QPair<qint64, qint64> parts = level == 0
                ? qMakePair(std::max(start, sampler.from()), std::min(start + length - 1, sampler.to()))
                : qMakePair(bucketOf(start, levels.at(level - 1).length),
                            bucketOf(start + length - 1, levels.at(level - 1).length));
            // Each type has a row for the bucket and asks for the same parts, so a repeat of the
            // last entry is dropped; this works while a bucket's rows come one after another. With
            // a shorter length of 60000, bucket 3 above becomes buckets 30 to 39. At the shortest
            // level the parts are times cut to the range; an interval wholly outside it gets a
            // start after its end and matches no row.
            if (split.isEmpty() || split.last() != parts)
                split.append(parts);
            continue;
        }
        // Asked only for intervals that are used whole, so a type seen only in split ones gets its
        // line in the next read.
        const int line = lineFor(query.value(1).toLongLong(), lines, sampler, names);
        if (line < 0)
            continue;
        // Columns 2, 4, 6 and 8 are the times, each followed by its value. They come as first,
        // low, high and last, which need not be in order of time.
        for (int column = 2; column < 10; column += 2)
            sampler.add(line, query.value(column).toLongLong(), query.value(column + 1).toDouble());
    }
    // Closes this read before the next one starts on the same connection.
    query.finish();
    if (split.isEmpty())
        return true;
    // The level falls by one with each call and the shortest ends in single values, so the
    // recursion is no deeper than the number of levels.
    return level == 0 ? sampleValues(deviceId, split, sampler, names)
                      : sampleLevel(deviceId, level - 1, split, sampler, names);
}

// Here the spans are times in milliseconds, both ends included, unlike the bucket numbers of
// sampleLevel.
bool MeasurementSummary::sampleValues(qint64 deviceId, const Spans &spans, LineSampler &sampler,
                                      const TypeNames &names)
{
    // SQLite joins in the order written.
    static const QString sqliteRead
        = QStringLiteral("SELECT measurement_metadata.timestamp, measurement_value.measurement_type_id, "
                         "measurement_value.value "
                         "FROM span CROSS JOIN measurement_metadata CROSS JOIN measurement_value WHERE "
                         "measurement_metadata.device_id = ? AND measurement_metadata.timestamp BETWEEN "
                         "span.first AND span.last "
                         "AND measurement_value.measurement_id = measurement_metadata.id");
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // Either statement has to return time, type and value in this order, and takes the device as
    // its only bound value.
    if (!execute(query, { spanTable(spans) + (dialect == Dialect::Postgres ? ServerSummary::values() : sqliteRead), { deviceId } },
                 QStringLiteral("loading measurement values")))
        return false;
    QHash<qint64, int> lines;
    while (query.next()) {
        const int line = lineFor(query.value(1).toLongLong(), lines, sampler, names);
        if (line >= 0)
            sampler.add(line, query.value(0).toLongLong(), query.value(2).toDouble());
    }
    return true;
}

// Remembers the line of each type for one read, so that the lookups by id and name happen once per
// type and not once per row.
int MeasurementSummary::lineFor(qint64 typeId, QHash<qint64, int> &lines, LineSampler &sampler,
                                const TypeNames &names)
{
    auto line = lines.constFind(typeId);
    if (line != lines.constEnd())
        return *line;
    // A value without a type row is passed over.
    const auto name = names.constFind(typeId);
    // The -1 is remembered as well, and callers skip rows with a negative line.
    return *lines.insert(typeId, name == names.constEnd() ? -1 : sampler.lineOf(*name));
}

bool MeasurementSummary::straddles(const LineSampler &sampler, qint64 from, qint64 to) const
{
    // The range is tested first, so columnOf is asked only about times inside it.
    return from < sampler.from() || to > sampler.to() || sampler.columnOf(from) != sampler.columnOf(to);
}

qint64 MeasurementSummary::bucketOf(qint64 time, qint64 length)
{
    // Rounds down for times before 1970 too, where plain division rounds towards zero and would
    // put -1 into bucket 0 beside 1. With a length of 1000, 1500 gives 1, both -1 and -1000 give
    // -1, and -1001 gives -2.
    return time >= 0 ? time / length : -((-time - 1) / length) - 1;
}
