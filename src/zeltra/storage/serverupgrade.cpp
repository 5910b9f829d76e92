// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/serverupgrade.h"

#include "storage/pollupkeep.h"

// Supplies the SQL that turns polls stored one row per value into rows holding arrays of values.
// The statements of setAside free the old table names by renaming; those of moveAll read the
// renamed tables and drop them at the end. The new tables and zeltra.make_partitions must
// therefore exist between the two lists, and each list must run in its order.
const QString ServerUpgrade::earlierPolls = QStringLiteral("zeltra.earlier_measurement_metadata");
// Both names have to match the RENAME targets that setAside writes out in its text.
const QString ServerUpgrade::earlierValues = QStringLiteral("zeltra.earlier_measurement_value");

QStringList ServerUpgrade::setAside()
{
    // Only an ordinary table has relkind 'r'. A view of that name, or no relation at all
    // (to_regclass gives null), skips the block, so a second run changes nothing.
    return {
        QStringLiteral(
            "DO $$ BEGIN IF (SELECT relkind FROM pg_class WHERE oid = to_regclass('zeltra.measurement_metadata')) "
            "= 'r' THEN "
            "DROP TRIGGER IF EXISTS polls_updated ON zeltra.measurement_metadata; "
            "DROP FUNCTION IF EXISTS zeltra.summarise_values(), zeltra.values_deleted(), zeltra.values_updated(), "
            "zeltra.values_truncated() CASCADE; "
            "DROP TABLE IF EXISTS zeltra.measurement_summary; "
            "ALTER TABLE zeltra.measurement_metadata RENAME TO earlier_measurement_metadata; "
            "ALTER TABLE zeltra.measurement_value RENAME TO earlier_measurement_value; "
            "END IF; END $$"),
    };
}

QStringList ServerUpgrade::moveAll()
{
    // The expression refers to the alias m, which each statement using it must give to the earlier
    // polls.
    const QString time = PollUpkeep::timeOf(QStringLiteral("m.\"timestamp\""));
    // Needs one transaction around the list, as the temporary table vanishes at commit. Partitions
    // and layouts come before the polls that need them. Types and values are both aggregated by
    // id, so positions match: type 3 with 1.5 and type 7 with 20 become {3,7} and {1.5,20}. The
    // left join keeps polls without values, as empty arrays. Ids are carried over, so the sequence
    // is then moved to the highest one.
    return {
        // Made again from the polls as they arrive.
        QStringLiteral("DELETE FROM zeltra.latest_value"),
        QStringLiteral("SELECT zeltra.make_partitions(m, 1) FROM (SELECT DISTINCT date_trunc('month', %1 AT TIME "
                       "ZONE 'UTC') AT TIME ZONE 'UTC' AS m FROM %2 m) x")
            .arg(time, earlierPolls),
        QStringLiteral("CREATE TEMPORARY TABLE earlier_poll ON COMMIT DROP AS SELECT m.id, m.device_id, %1 AS "
                       "\"time\", m.meas_state, coalesce(x.types, '{}') AS types, coalesce(x.vals, '{}') AS vals "
                       "FROM %2 m LEFT JOIN (SELECT measurement_id, array_agg(measurement_type_id ORDER BY id) AS "
                       "types, array_agg(value ORDER BY id) AS vals FROM %3 GROUP BY 1) x ON x.measurement_id = m.id")
            .arg(time, earlierPolls, earlierValues),
        QStringLiteral("INSERT INTO zeltra.poll_layout (device_id, type_ids) SELECT DISTINCT device_id, types FROM "
                       "earlier_poll ON CONFLICT DO NOTHING"),
        QStringLiteral("INSERT INTO zeltra.poll (id, device_id, \"time\", meas_state, layout_id, \"values\") SELECT "
                       "e.id, e.device_id, e.\"time\", e.meas_state, l.id, e.vals FROM earlier_poll e JOIN "
                       "zeltra.poll_layout l ON l.device_id = e.device_id AND l.type_ids = e.types ORDER BY "
                       "e.\"time\", e.device_id ON CONFLICT DO NOTHING"),
        QStringLiteral("SELECT setval('zeltra.poll_id_seq', max(id)) FROM zeltra.poll HAVING max(id) IS NOT NULL"),
        QStringLiteral("DROP TABLE %1, %2").arg(earlierValues, earlierPolls),
    };
}
