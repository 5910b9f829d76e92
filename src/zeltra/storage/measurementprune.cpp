// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/measurementprune.h"

#include "storage/prunetarget.h"

#include <QDateTime>
#include <QTimer>

namespace
{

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
    if (!target->plan(request.before, slices, kept))
        return fail(
            tr("Unable to find the polls before %1: %2").arg(timeText(request.before), target->errorText()));
    if (!kept && !slices.isEmpty() && !request.dryRun && !request.emptying)
        return fail(
            tr("No poll is stored at or after %1, so the prune would remove every poll: give --really if "
               "that is what you mean")
                .arg(timeText(request.before)));
    if (!request.dryRun) {
        QTimer::singleShot(0, this, &MeasurementPrune::pruneNext);
        return;
    }
    for (const PruneSlice &slice : qAsConst(slices))
        tell(slice, slice.polls);
    succeed();
}

void MeasurementPrune::pruneNext()
{
    // Stopped in between.
    if (!isRunning())
        return;
    if (next == slices.size())
        return succeed();
    const PruneSlice &slice = slices.at(next);
    qint64 removed = 0;
    if (!target->prune(slice, removed))
        return fail(tr("The prune stopped at the polls from %1 to %2: %3. What was pruned before them stays "
                       "pruned; run it again to carry on")
                        .arg(timeText(slice.from), timeText(slice.to), target->errorText()));
    tell(slice, removed);
    ++next;
    QTimer::singleShot(0, this, &MeasurementPrune::pruneNext);
}

void MeasurementPrune::tell(const PruneSlice &slice, qint64 removed)
{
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
