// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/valueaxes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace
{

// The points in the time range, and the last before it and the first after it, between which the line enters
// and leaves the range.
void span(ValueAxis &axis, const GraphSeries &line, qint64 from, qint64 to)
{
    // Each bound is a binary search, which relies on the points being in time order.
    const auto byTime = [](const GraphPoint &point, qint64 time) { return point.time < time; };
    auto point = std::lower_bound(line.points.cbegin(), line.points.cend(), from, byTime);
    // Searching for to + 1 finds the first point after `to`, so a point exactly at `to` counts as
    // inside.
    auto end = std::lower_bound(point, line.points.cend(), to + 1, byTime);
    // One point is added on each side where there is one: for the range 100 to 200, points at 90,
    // 150 and 210 all count.
    point = point == line.points.cbegin() ? point : point - 1;
    end = end == line.points.cend() ? end : end + 1;
    for (; point != end; ++point) {
        axis.lowest = std::min(axis.lowest, point->value);
        axis.highest = std::max(axis.highest, point->value);
    }
}

}

QVector<ValueAxis> ValueAxes::assign(const QVector<GraphSeries> &lines, qint64 from, qint64 to)
{
    QVector<ValueAxis> axes;
    for (int index = 0; index < lines.size(); ++index) {
        const GraphSeries &line = lines.at(index);
        auto axis
            = std::find_if(axes.begin(), axes.end(), [&](const ValueAxis &a) { return a.unit == line.unit; });
        if (axis == axes.end()) {
            ValueAxis added;
            added.unit = line.unit;
            // The size is read before the append, so axes 0, 2, 4 go left and 1, 3, 5 right.
            added.left = axes.size() % 2 == 0;
            // Any first value replaces the infinities; with no points they stay, and the loop
            // below leaves such an axis its default range.
            added.lowest = std::numeric_limits<double>::infinity();
            added.highest = -added.lowest;
            axes.append(added);
            // Appending may move the elements, so the iterator is taken anew.
            axis = axes.end() - 1;
        }
        axis->lines.append(index);
        span(*axis, line, from, to);
    }
    for (ValueAxis &axis : axes) {
        if (axis.lowest <= axis.highest)
            std::tie(axis.minimum, axis.maximum) = widened(axis.lowest, axis.highest);
    }
    return axes;
}

// Ranges set by hand are widened like measured ones; lowest and highest keep telling what the
// lines show.
void ValueAxes::setManualRanges(QVector<ValueAxis> &axes, const ValueRanges &ranges)
{
    for (ValueAxis &axis : axes) {
        const auto range = ranges.constFind(axis.unit);
        if (range != ranges.cend())
            std::tie(axis.minimum, axis.maximum) = widened(range->first, range->second);
    }
}

// Each end moves by a hundredth of its own size: -10 to 20 becomes -10.1 to 20.2.
std::pair<double, double> ValueAxes::widened(double minimum, double maximum)
{
    double bottom = minimum - std::abs(minimum) * 0.01;
    double top = maximum + std::abs(maximum) * 0.01;
    // Near the largest double the widening overflows; the end then stays where it was.
    if (!std::isfinite(bottom))
        bottom = minimum;
    if (!std::isfinite(top))
        top = maximum;
    // A line flat at 0 gains nothing from a percentage and gets -1 to 1.
    if (bottom == top) {
        bottom -= 1.0;
        top += 1.0;
    }
    return { bottom, top };
}

// From 0 to 10 with most 4, the power is 1; steps 1 and 2 give 10 and 5 intervals, step 5 gives 2,
// so the ticks are 0, 5 and 10.
QVector<double> ValueAxes::ticks(double minimum, double maximum, int most)
{
    const double range = maximum - minimum;
    // Written as a negation so that NaN ends here too.
    if (!(range > 0) || !std::isfinite(range) || most < 1)
        return { minimum, maximum };
    const double power = std::pow(10.0, std::floor(std::log10(range / most)));
    double step = power;
    for (double factor : { 1.0, 2.0, 5.0, 10.0 }) {
        step = factor * power;
        if (range / step <= most)
            break;
    }
    QVector<double> values;
    // The tolerance keeps a tick on the edge when rounding makes the quotient 3.0000000000000004
    // instead of 3.
    const double first = std::ceil(minimum / step - 1e-9);
    // Multiplying the index keeps rounding errors from adding up as they would with repeated
    // addition.
    for (double index = first; index * step <= maximum + step * 1e-9; ++index)
        values.append(index * step);
    return values;
}
