// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/linesampler.h"

#include <algorithm>

// Reduces the values of named lines to what a graph of limited width can show. A caller takes an
// index from lineOf, feeds values through add and reads the result with points. The constructor
// settles the storage once, in everyValue: a range of up to a day appends each accepted value to
// Line::all, a longer one folds values into four points per column. newestTime starts one
// millisecond before the range, which marks a sampler that has taken nothing.
LineSampler::LineSampler(qint64 from, qint64 to, int columns)
    : start(from)
    , end(to)
    , columnCount(std::max(columns, 1))
    , newestTime(from - 1)
    , everyValue(to - from <= pointByPointMSecs)
{
}

LineSampler LineSampler::fitted(qint64 from, qint64 to, int columns)
{
    columns = std::max(columns, 1);
    const qint64 column = (to - from + 1) / columns;
    qint64 length = 0;
    for (const qint64 interval : summaryIntervals()) {
        if (interval <= column)
            length = interval;
    }
    if (to - from <= pointByPointMSecs || length == 0)
        return LineSampler(from, to, columns);
    // Rounds down to an interval's start for times before 1970 too, where plain division would
    // round towards zero: with a length of 900000, from = -1 gives -0 - 1 = -1 and a start of
    // -900000, not 0.
    const qint64 start = (from >= 0 ? from / length : -((-from - 1) / length) - 1) * length;
    // Rounds up to whole intervals, so there may be fewer columns than asked: 20 minutes over
    // 15-minute intervals become 30.
    const qint64 columnLength = (column + length - 1) / length * length;
    const qint64 count = (to - start) / columnLength + 1;
    return LineSampler(start, start + count * columnLength - 1, int(count));
}

// Fifteen minutes fit a month on a screen; four hours a year.
const QVector<qint64> &LineSampler::summaryIntervals()
{
    static const QVector<qint64> lengths { 15 * 60 * 1000LL, 4 * 60 * 60 * 1000LL };
    return lengths;
}

qint64 LineSampler::from() const
{
    return start;
}

qint64 LineSampler::to() const
{
    return end;
}

int LineSampler::columns() const
{
    return columnCount;
}

bool LineSampler::keepsEveryValue() const
{
    return everyValue;
}

int LineSampler::columnOf(qint64 time) const
{
    // Multiplies before dividing to keep the fraction. The + 1 counts the included end: for 0 to
    // 99 on 10 columns, time 99 gives 990 / 100 = 9, the last column.
    return static_cast<int>((time - start) * columnCount / (end - start + 1));
}

int LineSampler::lineOf(const QString &name)
{
    const auto found = lineIndex.constFind(name);
    if (found != lineIndex.constEnd())
        return *found;
    const int index = lines.size();
    lineIndex.insert(name, index);
    lineNames.append(name);
    lines.append({ std::vector<Column>(everyValue ? 0 : std::size_t(columnCount)), {} });
    return index;
}

void LineSampler::add(int line, qint64 time, double value)
{
    if (time < start || time > end)
        return;
    newestTime = std::max(newestTime, time);
    Line &target = lines[line];
    const LinePoint point { time, value };
    if (everyValue) {
        target.all.append(point);
        return;
    }
    Column &column = target.columns[std::size_t(columnOf(time))];
    if (!column.used) {
        column = { point, point, point, point, true };
        return;
    }
    // Values may come in any order. At equal times the first point stays with the value added
    // earlier and the last point moves to the later one.
    if (time < column.first.time)
        column.first = point;
    if (time >= column.last.time)
        column.last = point;
    if (value < column.low.value)
        column.low = point;
    if (value > column.high.value)
        column.high = point;
}

qint64 LineSampler::newest() const
{
    return newestTime;
}

QStringList LineSampler::names() const
{
    return lineNames;
}

QVector<LinePoint> LineSampler::points(const QString &name) const
{
    const auto found = lineIndex.constFind(name);
    if (found == lineIndex.constEnd())
        return {};
    const Line &line = lines.at(*found);
    const auto byTime = [](const LinePoint &a, const LinePoint &b) { return a.time < b.time; };
    QVector<LinePoint> points;
    if (everyValue) {
        points = line.all;
        if (!std::is_sorted(points.cbegin(), points.cend(), byTime))
            std::stable_sort(points.begin(), points.end(), byTime);
        return points;
    }
    points.reserve(4 * columnCount);
    for (const Column &column : line.columns) {
        if (!column.used)
            continue;
        LinePoint kept[] = { column.first, column.low, column.high, column.last };
        // Puts the extremes in their place in time and then drops neighbours that are the same
        // point: a column with a single value holds it four times and yields it once.
        std::stable_sort(std::begin(kept), std::end(kept), byTime);
        const auto last
            = std::unique(std::begin(kept), std::end(kept), [](const LinePoint &a, const LinePoint &b) {
                  return a.time == b.time && a.value == b.value;
              });
        for (const LinePoint *point = kept; point != last; ++point)
            points.append(*point);
    }
    return points;
}
