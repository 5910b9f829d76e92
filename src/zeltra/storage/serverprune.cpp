// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/serverprune.h"

#include "storage/pollupkeep.h"
#include "storage/sqlstatement.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace
{

// A drop waiting behind a long reader would hold every station's insert behind it; it gives up instead.
const QString lockWait = QStringLiteral("SET LOCAL lock_timeout = '10s'");

// An SQL expression holding one placeholder for a time in milliseconds. A statement that inserts
// it twice therefore needs two bound values, in the order of the text.
QString timeParameter()
{
    return PollUpkeep::timeOf(QStringLiteral("CAST(? AS bigint)"));
}

// Months and days are cut in UTC whatever the machine's time zone, or the names and bounds of the
// months would shift.
QDateTime utc(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

} // namespace

ServerPrune::ServerPrune(QSqlDatabase &database)
    : PruneTarget(database)
{
}

QString ServerPrune::describe(const QSqlError &failure) const
{
    // 55P03 is PostgreSQL's lock_not_available, raised when lock_timeout runs out. The seconds in
    // the message repeat those of lockWait, so the two change together.
    if (failure.nativeErrorCode() == QLatin1String("55P03"))
        return tr(
            "another session held the poll table for more than 10 seconds (a long export or dashboard query)");
    // An error raised by the driver itself may carry no server text; the general text then stands
    // in.
    const QString text = failure.databaseText().trimmed();
    return text.isEmpty() ? failure.text().trimmed() : text;
}

bool ServerPrune::checkOwner()
{
    QSqlQuery query(database);
    // pg_has_role with USAGE also accepts a member that inherits the owner's rights, and a
    // superuser, not just the owner itself.
    if (!run(query,
             { QStringLiteral("SELECT pg_has_role(current_user, c.relowner, 'USAGE'), "
                              "pg_get_userbyid(c.relowner), current_user FROM pg_class c WHERE c.oid = "
                              "'zeltra.poll'::regclass"),
               {} })
        || !query.next())
        return false;
    if (query.value(0).toBool())
        return true;
    error
        = tr("Only the owner of the measurement tables, the role %1, may prune them; %2 is a station's or a "
             "reader's role: run prune with --database naming %1")
              .arg(query.value(1).toString(), query.value(2).toString());
    return false;
}

QString ServerPrune::monthSuffix(qint64 from)
{
    // The quotes keep y and m as plain letters, as an unquoted m would be read as minutes. Any
    // time within a month gives the same suffix.
    return utc(from).toString(QStringLiteral("'y'yyyy'm'MM"));
}

bool ServerPrune::plan(qint64 before, QVector<PruneSlice> &slices, bool &kept)
{
    slices.clear();
    QSqlQuery query(database);
    if (!run(query,
             { QStringLiteral("SELECT EXISTS (SELECT 1 FROM zeltra.poll WHERE \"time\" >= %1)")
                   .arg(timeParameter()),
               { before } })
        || !query.next())
        return false;
    // Tells whether polls at or after the time exist, thus whether anything remains once all
    // slices are pruned.
    kept = query.value(0).toBool();
    // Whole months come first and the days of the cut month after them, so the slices run from old
    // to new. After a failure the list may be incomplete.
    return planMonths(before, slices) && planDays(before, slices);
}

// Found by their names, which the server gives each month it makes; the count is ANALYZE's, exact for a
// month smaller than its sample and close beyond, so that it costs seconds whatever the month's size.
bool ServerPrune::planMonths(qint64 before, QVector<PruneSlice> &slices)
{
    QSqlQuery query(database);
    // DISTINCT, as a month usually has a partition under both parents; looking under both also
    // finds a month of which one is left. A partition named in another way is passed over.
    if (!run(query,
             { QStringLiteral("SELECT DISTINCT substring(c.relname FROM '_y([0-9]{4}m[0-9]{2})$') FROM "
                              "pg_inherits i JOIN pg_class c ON c.oid = i.inhrelid WHERE i.inhparent IN "
                              "('zeltra.poll'::regclass, 'zeltra.poll_summary'::regclass) AND c.relname ~ "
                              "'^poll(_summary)?_y[0-9]{4}m[0-9]{2}$' ORDER BY 1"),
               {} }))
        return false;
    QVector<PruneSlice> months;
    while (query.next()) {
        const QDate first = QDate::fromString(query.value(0).toString(), QStringLiteral("yyyy'm'MM"));
        PruneSlice month { PruneSlice::Kind::Month,
                           QDateTime(first, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(),
                           QDateTime(first.addMonths(1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(), 0 };
        // Whole months only: with a time of 15 March, February ends on 1 March and is taken, while
        // March is left to planDays(). A time of exactly 1 March still takes February. The name
        // pattern lets a month 13 through, which isValid() stops.
        if (first.isValid() && month.to <= before)
            months.append(month);
    }
    // Counted after the list is read to its end, so that the ANALYZE statements do not run in the
    // middle of it.
    for (PruneSlice &month : months) {
        if (!countMonth(month))
            return false;
    }
    slices += months;
    return true;
}

bool ServerPrune::countMonth(PruneSlice &month)
{
    const QString polls = QStringLiteral("zeltra.poll_%1").arg(monthSuffix(month.from));
    QSqlQuery query(database);
    // to_regclass gives null for a missing table where a cast to regclass would fail.
    if (!run(query, { QStringLiteral("SELECT to_regclass('%1') IS NOT NULL").arg(polls), {} })
        || !query.next())
        return false;
    // A month whose summary alone is left.
    if (!query.value(0).toBool())
        return true;
    if (!run(query, { QStringLiteral("ANALYZE %1").arg(polls), {} })
        || !run(
            query,
            { QStringLiteral("SELECT greatest(reltuples, 0)::bigint FROM pg_class WHERE oid = '%1'::regclass")
                  .arg(polls),
              {} })
        || !query.next())
        return false;
    month.polls = query.value(0).toLongLong();
    return true;
}

bool ServerPrune::planDays(qint64 before, QVector<PruneSlice> &slices)
{
    const QDate day = utc(before).date();
    const qint64 monthStart
        = QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    // A time at the very start of a month cuts none: planMonths() has covered everything before
    // it.
    if (monthStart == before)
        return true;
    QSqlQuery query(database);
    if (!run(query,
             { QStringLiteral("SELECT %1, count(*) FROM zeltra.poll WHERE \"time\" >= %2 AND \"time\" < %2 "
                              "GROUP BY 1 ORDER BY 1")
                   .arg(PollUpkeep::milliseconds(PollUpkeep::bucketStart(QStringLiteral("\"time\""))),
                        timeParameter()),
               { monthStart, before } }))
        return false;
    QVector<QPair<qint64, qint64>> counts;
    while (query.next())
        counts.append({ query.value(0).toLongLong(), query.value(1).toLongLong() });
    // The counts come per summary bucket, and a bucket without polls has no row; PruneSlice::days
    // turns them into the slices.
    slices += PruneSlice::days(counts, before, false);
    return true;
}

bool ServerPrune::prune(const PruneSlice &slice, qint64 &polls)
{
    // Dropping a table tells no row count, so a month reports the planned one; deleteRows() puts
    // the real number in its place.
    polls = slice.polls;
    return inTransaction([&] {
        QSqlQuery wait(database);
        // SET LOCAL lasts until the transaction ends, so it must run inside it and ahead of the
        // statement that waits for the lock. If it fails, nothing is removed.
        return run(wait, { lockWait, {} })
            && (slice.kind == PruneSlice::Kind::Month ? dropMonth(slice) : deleteRows(slice, polls));
    });
}

// Dropping fires no trigger: the newest values of the month go with it, those after it stay right.
bool ServerPrune::dropMonth(const PruneSlice &slice)
{
    QSqlQuery query(database);
    // Both tables go in one statement, and IF EXISTS allows for a month with only one of them.
    // latest_value keeps its time as milliseconds, so slice.to is bound there without
    // timeParameter().
    return run(query,
               { QStringLiteral("DROP TABLE IF EXISTS zeltra.poll_%1, zeltra.poll_summary_%1")
                     .arg(monthSuffix(slice.from)),
                 {} })
        && run(query,
               { QStringLiteral("DELETE FROM zeltra.latest_value WHERE \"timestamp\" < ?"), { slice.to } });
}

bool ServerPrune::deleteRows(const PruneSlice &slice, qint64 &polls)
{
    QSqlQuery query(database);
    // The end is excluded, so that neighbouring slices meet without sharing a poll.
    if (!run(query,
             { QStringLiteral("DELETE FROM zeltra.poll WHERE \"time\" >= %1 AND \"time\" < %1")
                   .arg(timeParameter()),
               { slice.from, slice.to } }))
        return false;
    polls = query.numRowsAffected();
    return true;
}
