// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/pruneslice.h"

#include "storage/linesampler.h"

#include <algorithm>

namespace
{

// Groups poll counts per summary interval into slices of one UTC day, adding up neighbours of the
// same start and kind. Only the last slice is compared, so the counts must come oldest first.
constexpr qint64 dayMSecs = 86400000;

// Rounds down before 1970 too, where plain division would round towards zero: -1 with a day's
// length gives -86400000, not 0.
qint64 floorTo(qint64 time, qint64 length)
{
    return (time >= 0 ? time / length : -((-time - 1) / length) - 1) * length;
}

} // namespace

// Days and summary intervals both begin at UTC midnight, so a day slice holds whole intervals.
QVector<PruneSlice> PruneSlice::days(const QVector<QPair<qint64, qint64>> &counts, qint64 before,
                                     bool wholeIntervals)
{
    const qint64 length = LineSampler::summaryIntervals().last();
    const qint64 cutStart = floorTo(before, length);
    QVector<PruneSlice> slices;
    for (const auto &count : counts) {
        const bool cut = wholeIntervals && count.first >= cutStart;
        PruneSlice slice;
        slice.kind = cut || !wholeIntervals ? Kind::Rows : Kind::WholeIntervals;
        slice.from = cut ? cutStart : floorTo(count.first, dayMSecs);
        // With wholeIntervals no day slice reaches past cutStart, so none overlaps the Rows slice
        // from there to before.
        slice.to = cut ? before : std::min(slice.from + dayMSecs, wholeIntervals ? cutStart : before);
        slice.polls = count.second;
        if (!slices.isEmpty() && slices.last().from == slice.from && slices.last().kind == slice.kind)
            slices.last().polls += slice.polls;
        else
            slices.append(slice);
    }
    return slices;
}
