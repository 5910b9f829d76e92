// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/valueaxes.h"

#include <QStringList>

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
    const auto byTime = [](const GraphPoint &point, qint64 time) { return point.time < time; };
    // Needs the points in time order. With a range of 10 to 20 and points at 5, 8, 12, 20, 25 and
    // 30, those from 8 to 25 count; to + 1 keeps a point exactly on the end inside.
    auto point = std::lower_bound(line.points.cbegin(), line.points.cend(), from, byTime);
    auto end = std::lower_bound(point, line.points.cend(), to + 1, byTime);
    point = point == line.points.cbegin() ? point : point - 1;
    end = end == line.points.cend() ? end : end + 1;
    for (; point != end; ++point) {
        // The old bound comes first in both calls, so a NaN value, which compares false, leaves it
        // unchanged.
        axis.lowest = std::min(axis.lowest, point->value);
        axis.highest = std::max(axis.highest, point->value);
    }
}

// The largest size of the values a line shows in the range; 0 when it shows none.
double magnitude(const GraphSeries &line, qint64 from, qint64 to)
{
    ValueAxis probe;
    // Reversed infinities let the first value set both bounds; still reversed afterwards, they
    // mean no values.
    probe.lowest = std::numeric_limits<double>::infinity();
    probe.highest = -probe.lowest;
    span(probe, line, from, to);
    return probe.lowest <= probe.highest ? std::max(std::abs(probe.lowest), std::abs(probe.highest)) : 0.0;
}

// Lines this far apart in size share no axis: the smaller would lie flat along the bottom.
constexpr double apartFactor = 100.0;

bool comparable(double one, double other)
{
    const double small = std::min(one, other);
    // A line of size 0 goes with any other, which also avoids dividing by zero; 1 and 99 share an
    // axis, 1 and 100 don't.
    return small <= 0.0 || std::max(one, other) / small < apartFactor;
}

// A unit with more than one axis names its lines on each.
void title(QVector<ValueAxis> &axes, const QVector<GraphSeries> &lines)
{
    for (ValueAxis &axis : axes) {
        axis.title = axis.key = axis.unit;
        const auto sameUnit = std::count_if(axes.cbegin(), axes.cend(), [&](const ValueAxis &other) { return other.unit == axis.unit; });
        if (sameUnit < 2)
            continue;
        QStringList names;
        for (int index : qAsConst(axis.lines))
            names.append(lines.at(index).name);
        // Both texts go in at once, so a %2 in the unit stays as it is. Without a unit, trimming
        // drops the leading space.
        axis.title = QStringLiteral("%1 (%2)").arg(axis.unit, names.join(QStringLiteral(", "))).trimmed();
        axis.key = QStringLiteral("%1 (%2)").arg(axis.unit, names.constFirst()).trimmed();
    }
}

}

QVector<ValueAxis> ValueAxes::assign(const QVector<GraphSeries> &lines, qint64 from, qint64 to)
{
    QVector<ValueAxis> axes;
    QVector<double> sizes;
    for (int index = 0; index < lines.size(); ++index) {
        const GraphSeries &line = lines.at(index);
        const double size = magnitude(line, from, to);
        int at = 0;
        // The first axis that suits takes the line, so the order counts: of sizes 5, 800 and 300
        // in one unit, 800 gets a second axis, while 300 joins 5, whose axis then has size 300.
        while (at < axes.size() && (axes.at(at).unit != line.unit || !comparable(sizes.at(at), size)))
            ++at;
        if (at == axes.size()) {
            ValueAxis added;
            added.unit = line.unit;
            added.left = axes.size() % 2 == 0;
            added.lowest = std::numeric_limits<double>::infinity();
            added.highest = -added.lowest;
            axes.append(added);
            sizes.append(size);
        }
        sizes[at] = std::max(sizes.at(at), size);
        axes[at].lines.append(index);
        span(axes[at], line, from, to);
    }
    title(axes, lines);
    for (ValueAxis &axis : axes) {
        // An axis without values keeps its default range of -1 to 1.
        if (axis.lowest <= axis.highest)
            std::tie(axis.minimum, axis.maximum) = widened(axis.lowest, axis.highest);
    }
    return axes;
}

void ValueAxes::setManualRanges(QVector<ValueAxis> &axes, const ValueRanges &ranges)
{
    for (ValueAxis &axis : axes) {
        const auto range = ranges.constFind(axis.key);
        if (range != ranges.cend())
            std::tie(axis.minimum, axis.maximum) = widened(range->first, range->second);
    }
}

std::pair<double, double> ValueAxes::widened(double minimum, double maximum)
{
    double bottom = minimum - std::abs(minimum) * 0.01;
    double top = maximum + std::abs(maximum) * 0.01;
    // Near the largest double the margin overflows to infinity; that side then goes without it.
    if (!std::isfinite(bottom))
        bottom = minimum;
    if (!std::isfinite(top))
        top = maximum;
    // A flat line at 5 already spans 4.95 to 5.05; at 0 the margin is 0, so it gets -1 to 1.
    if (bottom == top) {
        bottom -= 1.0;
        top += 1.0;
    }
    return { bottom, top };
}

QVector<double> ValueAxes::ticks(double minimum, double maximum, int most)
{
    const double range = maximum - minimum;
    // Written as a negation so that a NaN range ends here too, before the logarithm.
    if (!(range > 0) || !std::isfinite(range) || most < 1)
        return { minimum, maximum };
    // For 0 to 95 and most 5 the power is 10: a step of 10 fits 9.5 times, 20 fits 4.75 times and
    // is taken, with ticks from 0 to 80.
    const double power = std::pow(10.0, std::floor(std::log10(range / most)));
    double step = power;
    for (double factor : { 1.0, 2.0, 5.0, 10.0 }) {
        step = factor * power;
        if (range / step <= most)
            break;
    }
    QVector<double> values;
    // The tolerance of a billionth of a step keeps a tick that rounding puts just outside a bound.
    const double first = std::ceil(minimum / step - 1e-9);
    // Multiplying, rather than adding up the step, keeps rounding errors from growing.
    for (double index = first; index * step <= maximum + step * 1e-9; ++index)
        values.append(index * step);
    return values;
}
