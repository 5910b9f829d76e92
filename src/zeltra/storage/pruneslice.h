// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPair>
#include <QVector>

// A part of the polls before a prune's time, pruned in one transaction, so that a prune stopped or killed
// leaves whole parts and a second run carries on. Times in milliseconds since 1970 (UTC), from included.
struct PruneSlice {
    enum class Kind {
        // A whole month of a server, dropped as its tables.
        Month,
        // The polls of the range deleted, the summary mended by the store's triggers.
        Rows,
        // The polls of the range deleted, with the summary's intervals that lie wholly in it.
        WholeIntervals,
    };

    Kind kind = Kind::Rows;
    qint64 from = 0;
    qint64 to = 0;
    qint64 polls = 0;

    // Day slices of the polls counted per summary interval (its start, its count), all before `before`,
    // oldest first. With wholeIntervals, the interval `before` cuts is a slice of Rows of its own.
    static QVector<PruneSlice> days(const QVector<QPair<qint64, qint64>> &counts, qint64 before,
                                    bool wholeIntervals);
};
