// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/serversummary.h"

#include "storage/pollupkeep.h"

namespace
{

// The spans' polls, each fenced (OFFSET 0) so that the server reads them through the key index span by span
// rather than guessing thousands of polls a span and reading the whole table.
QString pollsOf(const QString &from, const QString &to)
{
    // Takes a span table in front and yields x.t in milliseconds with u.type_id and u.v. The upper
    // bound is exclusive, so callers pass the first instant they do not want. unnest pairs the
    // layout's type ids with the poll's values by position, which makes the order within a layout
    // part of the data's meaning; null values drop out.
    return QStringLiteral("CROSS JOIN LATERAL (SELECT %1 AS t, p.\"time\", p.layout_id, p.\"values\" FROM zeltra.poll p "
                          "WHERE p.device_id = ? AND p.\"time\" >= %2 AND p.\"time\" < %3 OFFSET 0) x JOIN "
                          "zeltra.poll_layout l ON l.id = x.layout_id CROSS JOIN LATERAL unnest(l.type_ids, x.\"values\") "
                          "AS u(type_id, v) WHERE u.v IS NOT NULL")
        .arg(PollUpkeep::milliseconds(QStringLiteral("p.\"time\"")), PollUpkeep::timeOf(from), PollUpkeep::timeOf(to));
}

} // namespace

QString ServerSummary::intervals(bool stored, qint64 length)
{
    return stored ? storedIntervals(length) : madeIntervals(length);
}

QString ServerSummary::storedIntervals(qint64 length)
{
    // A stored row's start divided by the length is its bucket: 7200000 / 3600000 gives 2. Both
    // bounds are inclusive because they are compared with interval starts. The cast to bigint
    // comes before the multiplication, since bucket 500000 times 3600000 does not fit in 32 bits.
    return QStringLiteral(
               "SELECT b.bucket, u.* FROM span CROSS JOIN LATERAL (SELECT s.*, %1 / %2 AS bucket FROM zeltra.poll_summary s "
               "WHERE s.device_id = ? AND s.start >= %3 AND s.start <= %4 OFFSET 0) b JOIN zeltra.poll_layout l ON l.id = "
               "b.layout_id CROSS JOIN LATERAL unnest(l.type_ids, b.first_time, b.first_value, b.low_time, b.low_value, "
               "b.high_time, b.high_value, b.last_time, b.last_value) AS u(type_id, ft, fv, lt, lv, ht, hv, zt, zv) "
               "WHERE u.ft IS NOT NULL")
        .arg(PollUpkeep::milliseconds(QStringLiteral("s.start")))
        .arg(length)
        .arg(PollUpkeep::timeOf(QStringLiteral("CAST(span.first AS bigint) * %1").arg(length)),
             PollUpkeep::timeOf(QStringLiteral("CAST(span.last AS bigint) * %1").arg(length)));
}

QString ServerSummary::madeIntervals(qint64 length)
{
    // date_bin rounds each time down from the epoch: with a length of 60000, 125000 becomes
    // 120000, bucket 2. The columns follow the order of storedIntervals, so one reader serves
    // both. Equal lowest or highest values take the earliest time. The end is (last + 1) * length,
    // so that the last bucket is read in full.
    return QStringLiteral(
               "SELECT %1 / %2 AS bucket, u.type_id, min(x.t), (array_agg(u.v ORDER BY x.t))[1], (array_agg(x.t ORDER "
               "BY u.v, x.t))[1], min(u.v), (array_agg(x.t ORDER BY u.v DESC, x.t))[1], max(u.v), max(x.t), "
               "(array_agg(u.v ORDER BY x.t DESC))[1] FROM span %3 GROUP BY 1, 2")
        .arg(PollUpkeep::milliseconds(
                 QStringLiteral("date_bin(interval '%1 milliseconds', x.\"time\", timestamptz 'epoch')").arg(length)))
        .arg(length)
        .arg(pollsOf(QStringLiteral("CAST(span.first AS bigint) * %1").arg(length),
                     QStringLiteral("(CAST(span.last AS bigint) + 1) * %1").arg(length)));
}

QString ServerSummary::values()
{
    // A span's last time is inclusive here, while pollsOf stops before its end, hence the added
    // millisecond.
    return QStringLiteral("SELECT x.t, u.type_id, u.v FROM span %1")
        .arg(pollsOf(QStringLiteral("span.first"), QStringLiteral("span.last + 1")));
}
