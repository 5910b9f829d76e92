// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "graph/graphseries.h"
#include "graph/valueaxis.h"

#include <QVector>
#include <utility>

// How the chart's lines share value axes: one per unit, in the order the units first appear, alternately left
// and right, each spanning its own lines' values in the time range.
class ValueAxes
{
public:
    static QVector<ValueAxis> assign(const QVector<GraphSeries> &lines, qint64 from, qint64 to);
    // An axis whose key has a range there spans it instead.
    static void setManualRanges(QVector<ValueAxis> &axes, const ValueRanges &ranges);
    // Widens a range away from zero on both sides, so every point stays inside whatever its sign; a flat
    // line still gets a band.
    static std::pair<double, double> widened(double minimum, double maximum);
    // Round values (1, 2 or 5 times a power of ten apart) inside the range, at most `most` of them.
    static QVector<double> ticks(double minimum, double maximum, int most);
};
