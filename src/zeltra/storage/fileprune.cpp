// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/fileprune.h"

#include "storage/linesampler.h"
#include "storage/measurementsummary.h"
#include "storage/sqlstatement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace
{

// Through the index of device and time.
const QString pollRange = QStringLiteral(
    "SELECT id FROM measurement_metadata WHERE device_id IN (SELECT id FROM device) AND timestamp >= ? AND "
    "timestamp < ?");

} // namespace

FilePrune::FilePrune(QSqlDatabase &database)
    : PruneTarget(database)
{
}

// Reads only. It tells through kept whether any poll at or after the given time stays, then counts
// the older polls per interval and has PruneSlice::days cut them into the slices that prune takes
// one by one. False means that a query failed, not that there is nothing to prune.
bool FilePrune::plan(qint64 before, QVector<PruneSlice> &slices, bool &kept)
{
    QSqlQuery query(database);
    if (!run(query,
             { QStringLiteral("SELECT EXISTS (SELECT 1 FROM measurement_metadata WHERE device_id IN (SELECT "
                              "id FROM device) AND timestamp >= ?)"),
               { before } })
        || !query.next())
        return false;
    kept = query.value(0).toBool();
    const qint64 length = LineSampler::summaryIntervals().last();
    // Integer division rounds each time down to the start of its interval, here the longest of the
    // summary: with a length of 1000, 2500 / 1000 * 1000 gives 2000.
    if (!run(
            query,
            { QStringLiteral("SELECT timestamp / %1 * %1 AS start, count(*) FROM measurement_metadata WHERE "
                             "device_id IN (SELECT id FROM device) AND timestamp < ? GROUP BY start ORDER BY "
                             "start")
                  .arg(length),
              { before } }))
        return false;
    QVector<QPair<qint64, qint64>> counts;
    while (query.next())
        counts.append({ query.value(0).toLongLong(), query.value(1).toLongLong() });
    slices
        = PruneSlice::days(counts, before, database.tables().contains(QStringLiteral("measurement_summary")));
    return true;
}

bool FilePrune::unsent(qint64 before, qint64 &polls)
{
    polls = 0;
    // Without this table there is no mark to compare with, so the count stays 0 and the call still
    // succeeds.
    if (!database.tables().contains(QStringLiteral("server_sent")))
        return true;
    QSqlQuery query(database);
    if (!run(query,
             { QStringLiteral("SELECT count(*) FROM measurement_metadata WHERE device_id IN (SELECT id FROM "
                              "device) AND timestamp < ? AND id > (SELECT max(last_measurement_id) FROM "
                              "server_sent)"),
               { before } })
        || !query.next())
        return false;
    polls = query.value(0).toLongLong();
    return true;
}

bool FilePrune::prune(const PruneSlice &slice, qint64 &polls)
{
    return inTransaction([&] {
        return slice.kind == PruneSlice::Kind::WholeIntervals ? deleteWholeIntervals(slice, polls)
                                                              : deletePolls(slice, polls);
    });
}

// The values first, so that a trigger finds the poll of each value it sees go.
bool FilePrune::deletePolls(const PruneSlice &slice, qint64 &polls)
{
    QSqlQuery query(database);
    // Both deletions find their polls through the metadata rows. Were those deleted first, this
    // subquery would come up empty and the values would stay behind without a poll. The range
    // includes from and excludes to, so slices that meet at a time do not share a poll.
    if (!run(query,
             { QStringLiteral("DELETE FROM measurement_value WHERE measurement_id IN (%1)").arg(pollRange),
               { slice.from, slice.to } })
        || !run(query,
                { QStringLiteral("DELETE FROM measurement_metadata WHERE id IN (%1)").arg(pollRange),
                  { slice.from, slice.to } }))
        return false;
    // The query last ran the deletion of the metadata, so this is the number of polls, not of
    // values.
    polls = query.numRowsAffected();
    return true;
}

// Must run inside the transaction begun by prune: a failure after the drops returns with the
// triggers gone, and only undoing the transaction brings them back.
bool FilePrune::deleteWholeIntervals(const PruneSlice &slice, qint64 &polls)
{
    const QStringList names = MeasurementSummary::fileCorrectionTriggerNames();
    QSqlQuery query(database);
    // Noted before the drops, so that a file that had no correction triggers does not gain them at
    // the end.
    if (!run(query,
             { QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN (?, ?)"),
               { names.at(0), names.at(1) } })
        || !query.next())
        return false;
    const bool triggers = query.value(0).toInt() > 0;
    for (const QString &name : names) {
        if (!run(query, { QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name), {} }))
            return false;
    }
    if (!deletePolls(slice, polls))
        return false;
    // With the triggers away nothing corrects the summary, so its intervals are deleted here over
    // the same bounds as the polls.
    for (const SqlStatement &statement : MeasurementSummary::wholeIntervalsDeletion(slice.from, slice.to)) {
        if (!run(query, statement))
            return false;
    }
    // Created again only after all deletions, or they would fire for them; the list is empty when
    // neither trigger stood before.
    for (const QString &statement : triggers ? MeasurementSummary::fileCorrectionTriggers() : QStringList()) {
        if (!run(query, { statement, {} }))
            return false;
    }
    return true;
}
