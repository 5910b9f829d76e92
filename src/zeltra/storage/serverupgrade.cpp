// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/serverupgrade.h"

#include "storage/pollupkeep.h"

const QString ServerUpgrade::earlierPolls = QStringLiteral("zeltra.earlier_measurement_metadata");
const QString ServerUpgrade::earlierValues = QStringLiteral("zeltra.earlier_measurement_value");

namespace
{

// The UTC month a time in ms falls in, as a timestamp without zone.
QString monthOf(const QString &milliseconds)
{
    return QStringLiteral("date_trunc('month', %1 AT TIME ZONE 'UTC')").arg(PollUpkeep::timeOf(milliseconds));
}

QString millisecondsOf(const QString &utcTimestamp)
{
    return QStringLiteral("(extract(epoch FROM %1) * 1000)::bigint").arg(utcTimestamp);
}

QString monthEnd(const QString &milliseconds)
{
    return millisecondsOf(monthOf(milliseconds) + QStringLiteral(" + interval '1 month'"));
}

} // namespace

QStringList ServerUpgrade::setAside()
{
    return {
        QStringLiteral("DO $$ BEGIN IF (SELECT relkind FROM pg_class WHERE oid = "
                       "to_regclass('zeltra.measurement_metadata')) "
                       "= 'r' THEN "
                       "DROP TRIGGER IF EXISTS polls_updated ON zeltra.measurement_metadata; "
                       "DROP FUNCTION IF EXISTS zeltra.summarise_values(), zeltra.values_deleted(), "
                       "zeltra.values_updated(), "
                       "zeltra.values_truncated() CASCADE; "
                       "DROP TABLE IF EXISTS zeltra.measurement_summary; "
                       "ALTER TABLE zeltra.measurement_metadata RENAME TO earlier_measurement_metadata; "
                       "ALTER TABLE zeltra.measurement_value RENAME TO earlier_measurement_value; "
                       // A batch removes a poll's values with it: no check of each deleted poll against them.
                       "ALTER TABLE zeltra.earlier_measurement_value DROP CONSTRAINT IF EXISTS "
                       "measurement_value_measurement_id_fkey; "
                       // Moved polls keep their ids: new ones come after them.
                       "PERFORM setval('zeltra.poll_id_seq', max(id)) FROM "
                       "zeltra.earlier_measurement_metadata HAVING max(id) "
                       "IS NOT NULL; "
                       "END IF; END $$"),
    };
}

QString ServerUpgrade::earlierRows(const QString &view)
{
    // A poll a station sent again meanwhile is shown once, as the move keeps it.
    const QString notMoved
        = QStringLiteral("NOT EXISTS (SELECT FROM zeltra.poll p WHERE p.device_id = m.device_id AND "
                         "p.\"time\" = %1)")
              .arg(PollUpkeep::timeOf(QStringLiteral("m.\"timestamp\"")));
    if (view == QLatin1String("measurements"))
        return QStringLiteral(
                   "SELECT to_timestamp(m.\"timestamp\" / 1000.0), d.serial, d.model, t.name, u.unit, "
                   "v.value FROM %1 "
                   "v JOIN %2 m ON m.id = v.measurement_id JOIN zeltra.device d ON d.id = m.device_id JOIN "
                   "zeltra.measurement_type t ON t.id = v.measurement_type_id LEFT JOIN "
                   "zeltra.measurement_unit u ON "
                   "u.model = d.model AND u.name = t.name WHERE v.value IS NOT NULL AND %3")
            .arg(earlierValues, earlierPolls, notMoved);
    if (view == QLatin1String("measurement_metadata"))
        return QStringLiteral("SELECT m.id, m.\"timestamp\", m.meas_state, m.device_id FROM %1 m WHERE %2")
            .arg(earlierPolls, notMoved);
    if (view == QLatin1String("measurement_value"))
        return QStringLiteral(
                   "SELECT v.measurement_id, v.measurement_type_id, v.value FROM %1 v JOIN %2 m ON m.id = "
                   "v.measurement_id WHERE v.value IS NOT NULL AND %3")
            .arg(earlierValues, earlierPolls, notMoved);
    return QString();
}

QString ServerUpgrade::nextBatch()
{
    const QString time = QStringLiteral("m.\"timestamp\"");
    // The unique index on (device_id, "timestamp") finds it past the rows moved already.
    return QStringLiteral(
               "SELECT m.device_id, coalesce(d.serial, m.device_id::text), %1, %2, to_char(%3, 'YYYY-MM') "
               "FROM %4 m LEFT JOIN zeltra.device d ON d.id = m.device_id WHERE (m.device_id, %5) >= (CAST(? "
               "AS bigint), "
               "CAST(? AS bigint)) "
               "ORDER BY m.device_id, %5 LIMIT 1")
        .arg(millisecondsOf(monthOf(time)), monthEnd(time), monthOf(time), earlierPolls, time);
}

QString ServerUpgrade::batchesLeft()
{
    // One index lookup a batch, rather than a pass over every poll.
    return QStringLiteral(
               "WITH RECURSIVE b(device_id, e) AS ((SELECT m.device_id, %1 FROM %2 m ORDER BY m.device_id, "
               "m.\"timestamp\" LIMIT 1) UNION ALL SELECT n.device_id, n.e FROM b CROSS JOIN LATERAL (SELECT "
               "m.device_id, %1 AS e FROM %2 m WHERE (m.device_id, m.\"timestamp\") >= (b.device_id, b.e) "
               "ORDER BY "
               "m.device_id, m.\"timestamp\" LIMIT 1) n) SELECT count(*) FROM b")
        .arg(monthEnd(QStringLiteral("m.\"timestamp\"")), earlierPolls);
}

QString ServerUpgrade::moveBatch()
{
    // A layout another session adds meanwhile is not seen by this statement: its polls find none, and the
    // caller rolls the batch back to try it again.
    return QStringLiteral(
               "WITH polls AS (DELETE FROM %1 m WHERE m.device_id = ? AND m.\"timestamp\" >= ? AND "
               "m.\"timestamp\" < ? "
               "RETURNING m.id, m.device_id, m.\"timestamp\", m.meas_state), "
               "vals AS (DELETE FROM %2 v USING polls p WHERE v.measurement_id = p.id RETURNING v.id, "
               "v.measurement_id, v.measurement_type_id, v.value), "
               "grouped AS (SELECT p.id, p.device_id, %3 AS \"time\", p.meas_state, coalesce(x.types, '{}') "
               "AS types, "
               "coalesce(x.vals, '{}') AS vals FROM polls p LEFT JOIN (SELECT measurement_id, "
               "array_agg(measurement_type_id ORDER BY id) AS types, array_agg(value ORDER BY id) AS vals "
               "FROM vals "
               "GROUP BY 1) x ON x.measurement_id = p.id), "
               "added AS (INSERT INTO zeltra.poll_layout (device_id, type_ids) SELECT DISTINCT device_id, "
               "types FROM "
               "grouped ON CONFLICT DO NOTHING RETURNING id, device_id, type_ids), "
               "layouts AS (SELECT id, device_id, type_ids FROM added UNION ALL SELECT id, device_id, "
               "type_ids FROM "
               "zeltra.poll_layout WHERE device_id = ?), "
               "placed AS (SELECT g.*, l.id AS layout_id FROM grouped g JOIN layouts l ON l.type_ids = "
               "g.types), "
               // A poll a station stored meanwhile is the same poll: kept once.
               "moved AS (INSERT INTO zeltra.poll (id, device_id, \"time\", meas_state, layout_id, "
               "\"values\") SELECT "
               "id, device_id, \"time\", meas_state, layout_id, vals FROM placed ORDER BY \"time\" ON "
               "CONFLICT DO "
               "NOTHING RETURNING 1) "
               "SELECT (SELECT count(*) FROM polls), (SELECT count(*) FROM placed), (SELECT count(*) FROM "
               "moved)")
        .arg(earlierPolls, earlierValues, PollUpkeep::timeOf(QStringLiteral("p.\"timestamp\"")));
}
