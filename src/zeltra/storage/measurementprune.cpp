// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/measurementprune.h"

#include "storage/prunetarget.h"

#include <QDateTime>
#include <QTimer>

namespace
{

// Shown in UTC whatever the machine's zone, for example 0 as 1970-01-01T00:00:00Z, the zone in
// which tell also names a month.
QString timeText(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODate);
}

} // namespace

MeasurementPrune::MeasurementPrune(PruneTarget *target, const Request &request, QObject *parent)
    : Job(parent)
    , target(target)
    , request(request)
{
}

void MeasurementPrune::begin()
{
    next = 0;
    months = 0;
    polls = 0;
    bool kept = false;
    qint64 waiting = 0;
    // Both reads come before anything is removed, so a failure here leaves the store as it was.
    if (!target->plan(request.before, slices, kept) || !target->unsent(request.before, waiting))
        return fail(
            tr("Unable to find the polls before %1: %2").arg(timeText(request.before), target->errorText()));
    const QString refusal = request.dryRun || request.forced ? QString() : guard(kept, waiting);
    if (!refusal.isEmpty())
        return fail(refusal);
    if (!request.dryRun) {
        QTimer::singleShot(0, this, &MeasurementPrune::pruneNext);
        return;
    }
    for (const PruneSlice &slice : qAsConst(slices))
        tell(slice, slice.polls);
    succeed();
}

QString MeasurementPrune::guard(bool kept, qint64 waiting) const
{
    // Nothing kept is only a problem when there is something to remove: an empty plan passes and
    // then succeeds with nothing done.
    if (!kept && !slices.isEmpty())
        return tr("No poll is stored at or after %1, so the prune would remove every poll: give --really if "
                  "that is what you mean")
            .arg(timeText(request.before));
    if (waiting > 0)
        return tr("%1 polls before %2 have not reached the measurement server yet: let the station send them "
                  "first, or give --really to prune them all the same")
            .arg(waiting)
            .arg(timeText(request.before));
    return QString();
}

void MeasurementPrune::pruneNext()
{
    // Stopped in between.
    if (!isRunning())
        return;
    // An empty plan ends here at the first call.
    if (next == slices.size())
        return succeed();
    const PruneSlice &slice = slices.at(next);
    qint64 removed = 0;
    if (!target->prune(slice, removed))
        return fail(tr("The prune stopped at the polls from %1 to %2: %3. What was pruned before them stays "
                       "pruned; run it again to carry on")
                        .arg(timeText(slice.from), timeText(slice.to), target->errorText()));
    // Counts what the target says it removed, which need not equal the planned slice.polls; tell
    // has to run before next moves on.
    tell(slice, removed);
    ++next;
    // Queued instead of looped, so that the event loop runs between two slices and a stop is seen
    // by the check at the top.
    QTimer::singleShot(0, this, &MeasurementPrune::pruneNext);
}

void MeasurementPrune::tell(const PruneSlice &slice, qint64 removed)
{
    // A dry run comes through here with the planned counts, so the totals add up the same way in
    // both modes. A month slice adds to both counters, any other slice to the polls alone.
    polls += removed;
    if (slice.kind == PruneSlice::Kind::Month) {
        ++months;
        const QString month
            = QDateTime::fromMSecsSinceEpoch(slice.from, Qt::UTC).toString(QStringLiteral("yyyy-MM"));
        emit noted(request.dryRun ? tr("Would drop the month %1: %2 polls").arg(month).arg(removed)
                                  : tr("Dropped the month %1: %2 polls").arg(month).arg(removed));
        return;
    }
    const QString from = timeText(slice.from), to = timeText(slice.to);
    emit noted(request.dryRun ? tr("Would delete %1 polls from %2 to %3").arg(removed).arg(from, to)
                              : tr("Deleted %1 polls from %2 to %3").arg(removed).arg(from, to));
}
