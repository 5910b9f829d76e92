// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/pollupkeep.h"

#include "storage/linesampler.h"

#include <QDateTime>
#include <QVector>

namespace
{

// Serialises the summary's upkeep of one device between writers, and the making of partitions.
constexpr int upkeepLockKey = 0x5a656c74;
// This key goes to the advisory lock that takes one bigint, while upkeepLockKey goes to the form
// with two integers. PostgreSQL keeps the two kinds apart, so making a month never waits for the
// upkeep of a device.
constexpr qint64 partitionLockKey = 0x5a656c7472610002;
// Bounds what a station's calls can make: at most a year of months a call, and the months of three centuries.
constexpr int firstPartitionYear = 1900;
// Excluded: the last year a station may ask for is 2199, which is why the error text of
// make_partitions shows this value less one.
constexpr int endPartitionYear = 2200;
constexpr int maxPartitionMonths = 12;

// The length of a summary bucket as an SQL interval, from the last of the sampler's intervals.
// bucketStart() and the range that resummarise() reads back must both use it, or a bucket would be
// made again from the wrong polls. Stored rows keep the starts they were given, so after a change
// of the length new polls would no longer meet them.
QString bucketLength()
{
    return QStringLiteral("interval '%1 milliseconds'").arg(LineSampler::summaryIntervals().last());
}

// The body comes without a closing semicolon, because the template adds it. It may use the record
// d, which the loop of lockDevices() needs, and may name tables without their schema, since the
// search path is fixed here. SECURITY DEFINER lets a writer's insert change the summary with the
// rights of the function's owner. The NULL returned is ignored, as these triggers run after the
// statement.
QString triggerFunction(const QString &name, const QString &body)
{
    return QStringLiteral("CREATE OR REPLACE FUNCTION zeltra.%1() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
                          "SET search_path = zeltra, pg_temp AS $body$ DECLARE d record; BEGIN %2; RETURN NULL; "
                          "END $body$")
        .arg(name, body);
}

} // namespace

// Rounds a time down to a multiple of the bucket length counted from the epoch, so every writer
// gets the same start whatever its time zone. With a length of 3600000, for example, 10:25 UTC
// would give 10:00 UTC. The argument is SQL text, pasted in as it is.
QString PollUpkeep::bucketStart(const QString &time)
{
    return QStringLiteral("date_bin(%1, %2, timestamptz 'epoch')").arg(bucketLength(), time);
}

// The cast rounds to the nearest millisecond rather than cutting off: 1.2346 seconds after the
// epoch becomes 1235.
QString PollUpkeep::milliseconds(const QString &time)
{
    return QStringLiteral("(extract(epoch FROM %1) * 1000)::bigint").arg(time);
}

// The reverse of milliseconds(): 1500 gives one and a half seconds after the epoch. The brackets
// around the argument let it be a sum, which the multiplication would otherwise split.
QString PollUpkeep::timeOf(const QString &milliseconds)
{
    return QStringLiteral("(timestamptz 'epoch' + (%1) * interval '1 millisecond')").arg(milliseconds);
}

// The same bound as make_partitions sets in SQL. That function tests the first day of the month
// and this one the time itself, but as both limits fall on 1 January the answers agree.
bool PollUpkeep::stationMayMakeMonth(qint64 milliseconds)
{
    // In UTC like the months themselves; local time would shift both limits by the zone's offset.
    const auto yearStart
        = [](int year) { return QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(); };
    return milliseconds >= yearStart(firstPartitionYear) && milliseconds < yearStart(endPartitionYear);
}

int PollUpkeep::firstStationYear()
{
    return firstPartitionYear;
}

// The first year refused, not the last one allowed.
int PollUpkeep::endStationYear()
{
    return endPartitionYear;
}

// A month is named after its first day in UTC, so that whoever drops old months finds them by name. Any station
// may call make_partitions: a call makes at most a year of months within three centuries, months there already
// cost no lock, and a new month is attached, which leaves the tables open to the others' inserts and reads
// meanwhile. The owner makes a month of any time with make_months, as the upgrade of polls stored before the
// bound needs.
QStringList PollUpkeep::partitionFunction()
{
    // From 15 December 2024 with two months, make_months makes poll_y2024m12 and poll_y2025m01,
    // and the same pair for poll_summary. It looks for each table again once it has the lock,
    // because another session may have made it during the wait. The limits carry +00, so the
    // session's time zone cannot move them. Only make_partitions runs with its owner's rights, and
    // it checks the years before it passes the call on.
    return {
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION zeltra.make_months(at timestamptz, months integer DEFAULT 2) RETURNS "
            "void LANGUAGE plpgsql SET search_path = zeltra, pg_temp AS $body$ DECLARE "
            "first timestamp := date_trunc('month', at AT TIME ZONE 'UTC'); low timestamp; parent text; name text; "
            "locked boolean := false; BEGIN "
            "IF first IS NULL OR NOT isfinite(first) THEN RAISE EXCEPTION 'no month of % can be made', at USING "
            "ERRCODE = '22008'; END IF; "
            "IF months IS NULL OR months < 1 OR months > %2 THEN RAISE EXCEPTION 'from 1 to %2 months, not %', "
            "months USING ERRCODE = '22023'; END IF; "
            "FOR i IN 0 .. months - 1 LOOP low := first + make_interval(months => i); "
            "FOREACH parent IN ARRAY ARRAY['poll', 'poll_summary'] LOOP "
            "name := parent || to_char(low, '\"_y\"YYYY\"m\"MM'); "
            "IF NOT locked AND to_regclass(format('zeltra.%I', name)) IS NULL THEN "
            "PERFORM pg_advisory_xact_lock(%1); locked := true; END IF; "
            "IF locked AND to_regclass(format('zeltra.%I', name)) IS NULL THEN "
            "EXECUTE format('CREATE TABLE zeltra.%I (LIKE zeltra.%I INCLUDING DEFAULTS INCLUDING CONSTRAINTS)', name, "
            "parent); "
            "EXECUTE format('ALTER TABLE zeltra.%I ATTACH PARTITION zeltra.%I FOR VALUES FROM (%L) TO (%L)', parent, "
            "name, to_char(low, 'YYYY-MM-DD\"T00:00:00+00\"'), "
            "to_char(low + interval '1 month', 'YYYY-MM-DD\"T00:00:00+00\"')); "
            "EXECUTE format('GRANT SELECT ON zeltra.%I TO zeltra_reader, zeltra_writer', name); "
            "EXECUTE format('COMMENT ON TABLE zeltra.%I IS %L', name, format('The %s rows of %s (UTC), a month of %s', "
            "parent, to_char(low, 'YYYY-MM'), parent)); "
            "END IF; END LOOP; END LOOP; END $body$")
            .arg(partitionLockKey)
            .arg(maxPartitionMonths),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION zeltra.make_partitions(at timestamptz, months integer DEFAULT 2) RETURNS "
            "void LANGUAGE plpgsql SECURITY DEFINER SET search_path = zeltra, pg_temp AS $body$ DECLARE "
            "first timestamp := date_trunc('month', at AT TIME ZONE 'UTC'); BEGIN "
            "IF first IS NULL OR NOT isfinite(first) OR first < timestamp '%1-01-01' OR first >= timestamp "
            "'%2-01-01' THEN RAISE EXCEPTION 'no month of % can be made (%1 to %3 only)', at USING ERRCODE = "
            "'22008'; END IF; "
            "PERFORM zeltra.make_months(at, months); END $body$")
            .arg(firstPartitionYear)
            .arg(endPartitionYear)
            .arg(endPartitionYear - 1),
    };
}

// Must run before the merges in the same transaction. summaryMerge() reads the stored row and
// writes back a whole new one, so of two writers on one bucket the later would wipe out the
// earlier's values. The locks last until the transaction ends. Devices whose hashes coincide
// merely wait for each other.
QString PollUpkeep::lockDevices(const QString &source)
{
    // Sorted, so that two writers with several devices in common take the locks in the same order
    // and cannot deadlock.
    return QStringLiteral("FOR d IN SELECT DISTINCT hashint8(device_id) AS h FROM %1 s ORDER BY 1 LOOP "
                          "PERFORM pg_advisory_xact_lock(%2, d.h); END LOOP")
        .arg(source)
        .arg(upkeepLockKey);
}

// Per bucket and layout one row of arrays in the layout's order: the first, lowest, highest and last value of
// each type with their times, a null where the bucket holds no valid value of it.
QString PollUpkeep::summaryMerge(const QString &source)
{
    // Each fresh value enters as its own first, lowest, highest and last, beside the four stored
    // points of its position, and the grouping picks the winners. If a bucket holds 5 then 8 and a
    // later 3 arrives, lowest and last become 3 while first and highest stay. Equal extremes keep
    // the earliest time. The series over the layout's length fills positions without a value with
    // nulls, so the arrays stay aligned. A poll with nothing but nulls yields no key and so no
    // row.
    static const QString merge = QStringLiteral(
        "WITH fresh AS (SELECT p.device_id, %2 AS start, p.layout_id, u.n, %3 AS t, u.v FROM %1 p CROSS JOIN "
        "LATERAL unnest(p.\"values\") WITH ORDINALITY AS u(v, n) WHERE u.v IS NOT NULL), "
        "keys AS (SELECT DISTINCT device_id, start, layout_id FROM fresh), "
        "points AS (SELECT device_id, start, layout_id, n, t AS ft, v AS fv, t AS lt, v AS lv, t AS ht, v AS hv, "
        "t AS zt, v AS zv FROM fresh UNION ALL SELECT s.device_id, s.start, s.layout_id, u.n, u.ft, u.fv, u.lt, "
        "u.lv, u.ht, u.hv, u.zt, u.zv FROM keys k JOIN poll_summary s ON s.device_id = k.device_id AND s.start = "
        "k.start AND s.layout_id = k.layout_id CROSS JOIN LATERAL unnest(s.first_time, s.first_value, s.low_time, "
        "s.low_value, s.high_time, s.high_value, s.last_time, s.last_value) WITH ORDINALITY AS u(ft, fv, lt, lv, "
        "ht, hv, zt, zv, n) WHERE u.ft IS NOT NULL), "
        "merged AS (SELECT device_id, start, layout_id, n, min(ft) AS ft, (array_agg(fv ORDER BY ft))[1] AS fv, "
        "(array_agg(lt ORDER BY lv, lt))[1] AS lt, min(lv) AS lv, (array_agg(ht ORDER BY hv DESC, ht))[1] AS ht, "
        "max(hv) AS hv, max(zt) AS zt, (array_agg(zv ORDER BY zt DESC))[1] AS zv FROM points GROUP BY 1, 2, 3, 4) "
        "INSERT INTO poll_summary AS s SELECT k.device_id, k.start, k.layout_id, array_agg(m.ft ORDER BY g.n), "
        "array_agg(m.fv ORDER BY g.n), array_agg(m.lt ORDER BY g.n), array_agg(m.lv ORDER BY g.n), "
        "array_agg(m.ht ORDER BY g.n), array_agg(m.hv ORDER BY g.n), array_agg(m.zt ORDER BY g.n), "
        "array_agg(m.zv ORDER BY g.n) FROM keys k JOIN poll_layout l ON l.id = k.layout_id CROSS JOIN LATERAL "
        "generate_series(1, cardinality(l.type_ids)) AS g(n) LEFT JOIN merged m ON m.device_id = k.device_id AND "
        "m.start = k.start AND m.layout_id = k.layout_id AND m.n = g.n GROUP BY 1, 2, 3 ORDER BY 1, 2, 3 "
        "ON CONFLICT (device_id, start, layout_id) DO UPDATE SET first_time = excluded.first_time, first_value = "
        "excluded.first_value, low_time = excluded.low_time, low_value = excluded.low_value, high_time = "
        "excluded.high_time, high_value = excluded.high_value, last_time = excluded.last_time, last_value = "
        "excluded.last_value");
    // Both expressions use the alias p that the template gives the source, so the source may be a
    // table name or a query in brackets.
    return merge.arg(source, bucketStart(QStringLiteral("p.\"time\"")), milliseconds(QStringLiteral("p.\"time\"")));
}

// DISTINCT ON leaves one row per device and type, which the upsert needs, as it may not touch the
// same row twice in one statement. A late poll changes nothing: with 2000 stored, one of time 1000
// is passed over, while one of 2000 replaces the value. Where a layout lists a type twice, the
// later position wins.
QString PollUpkeep::latestMerge(const QString &source)
{
    static const QString latest = QStringLiteral(
        "INSERT INTO latest_value AS l (device_id, measurement_type_id, \"timestamp\", value) SELECT DISTINCT ON "
        "(p.device_id, u.type_id) p.device_id, u.type_id, %2, u.v FROM %1 p JOIN poll_layout y ON y.id = "
        "p.layout_id CROSS JOIN LATERAL unnest(y.type_ids, p.\"values\") WITH ORDINALITY AS u(type_id, v, n) "
        "WHERE u.v IS NOT NULL ORDER BY p.device_id, u.type_id, p.\"time\" DESC, u.n DESC "
        "ON CONFLICT (device_id, measurement_type_id) DO UPDATE SET \"timestamp\" = excluded.\"timestamp\", "
        "value = excluded.value WHERE excluded.\"timestamp\" >= l.\"timestamp\"");
    return latest.arg(source, milliseconds(QStringLiteral("p.\"time\"")));
}

// A merged bucket cannot forget a value, so the buckets the touched polls (device_id, "time") fall in are
// summarised again from the polls now stored, and the newest values of their devices found again.
QString PollUpkeep::resummarise(const QString &touched)
{
    const QString buckets = QStringLiteral("(SELECT DISTINCT device_id, %1 AS start FROM (%2) t)")
                                .arg(bucketStart(QStringLiteral("t.\"time\"")), touched);
    const QString devices = QStringLiteral("(SELECT DISTINCT device_id FROM (%1) t)").arg(touched);
    // The order matters. summaryMerge() mixes in whatever row is stored, so the old rows must go
    // first: of 3, 5 and 9 with the 9 deleted, the highest would otherwise stay 9 instead of 5.
    // The deletion takes a bucket's rows of every layout, and the polls read back cover every
    // layout too. A bucket or device left without polls gets no rows again.
    const QStringList statements {
        lockDevices(QStringLiteral("(%1)").arg(touched)),
        QStringLiteral("DELETE FROM poll_summary s USING %1 a WHERE s.device_id = a.device_id AND s.start = a.start")
            .arg(buckets),
        summaryMerge(QStringLiteral("(SELECT p.* FROM %1 a JOIN poll p ON p.device_id = a.device_id AND p.\"time\" "
                                    ">= a.start AND p.\"time\" < a.start + %2)")
                         .arg(buckets, bucketLength())),
        QStringLiteral("DELETE FROM latest_value l USING %1 a WHERE l.device_id = a.device_id").arg(devices),
        // The device's polls newest first through the key index, each poll's value of the type picked in it, up
        // to the first that has one.
        QStringLiteral(
            "INSERT INTO latest_value (device_id, measurement_type_id, \"timestamp\", value) SELECT a.device_id, "
            "ty.type_id, x.t, x.v FROM %1 a CROSS JOIN LATERAL (SELECT DISTINCT unnest(type_ids) AS type_id FROM "
            "poll_layout WHERE device_id = a.device_id) ty CROSS JOIN LATERAL (SELECT z.t, z.v FROM (SELECT %2 AS t, "
            "(SELECT u.v FROM unnest(y.type_ids, p.\"values\") WITH ORDINALITY AS u(type_id, v, n) WHERE u.type_id = "
            "ty.type_id AND u.v IS NOT NULL ORDER BY u.n DESC LIMIT 1) AS v FROM poll p JOIN poll_layout y ON y.id = "
            "p.layout_id WHERE p.device_id = a.device_id ORDER BY p.\"time\" DESC) z WHERE z.v IS NOT NULL LIMIT 1) x")
            .arg(devices, milliseconds(QStringLiteral("p.\"time\""))),
    };
    return statements.join(QStringLiteral("; "));
}

QStringList PollUpkeep::triggers()
{
    const QString oldPolls = QStringLiteral("SELECT device_id, \"time\" FROM old_polls");
    const QString newPolls = QStringLiteral("SELECT device_id, \"time\" FROM new_polls");
    struct Trigger {
        QString name, event, transitions, body;
    };
    // An insert can only extend a bucket, so merging the new polls is enough. An update needs old
    // and new rows alike, since a poll moved from one bucket or device to another changes both.
    // TRUNCATE offers no transition tables, and with every poll gone both derived tables are
    // simply emptied.
    const QVector<Trigger> all {
        { QStringLiteral("polls_inserted"), QStringLiteral("INSERT"), QStringLiteral("NEW TABLE AS new_polls"),
          QStringList { lockDevices(QStringLiteral("new_polls")), summaryMerge(QStringLiteral("new_polls")),
                        latestMerge(QStringLiteral("new_polls")) }
              .join(QStringLiteral("; ")) },
        { QStringLiteral("polls_updated"), QStringLiteral("UPDATE"),
          QStringLiteral("OLD TABLE AS old_polls NEW TABLE AS new_polls"),
          resummarise(oldPolls + QStringLiteral(" UNION ALL ") + newPolls) },
        { QStringLiteral("polls_deleted"), QStringLiteral("DELETE"), QStringLiteral("OLD TABLE AS old_polls"),
          resummarise(oldPolls) },
        { QStringLiteral("polls_truncated"), QStringLiteral("TRUNCATE"), QString(),
          QStringLiteral("DELETE FROM poll_summary; DELETE FROM latest_value") },
    };
    QStringList statements;
    for (const Trigger &t : all) {
        // The function comes before the trigger that names it, and the old trigger is dropped so
        // that the statements can be run again. PostgreSQL lets everyone execute a new function by
        // default, hence the REVOKE; a trigger that fires does not need that right from the
        // writer.
        statements << triggerFunction(t.name, t.body)
                   << QStringLiteral("REVOKE ALL ON FUNCTION zeltra.%1() FROM PUBLIC").arg(t.name)
                   << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON zeltra.poll").arg(t.name)
                   << QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON zeltra.poll %3 FOR EACH STATEMENT EXECUTE "
                                     "FUNCTION zeltra.%1()")
                          .arg(t.name, t.event,
                               t.transitions.isEmpty() ? QString() : QStringLiteral("REFERENCING ") + t.transitions);
    }
    return statements;
}

// To be run in this order once the table poll exists, because CREATE TRIGGER looks it up at once,
// whereas the function bodies look up their tables only when they run.
QStringList PollUpkeep::statements()
{
    return partitionFunction() + triggers();
}
