// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/linepoint.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

// The values of a time range as drawn on `columns` pixel columns: a range of a day or less keeps every
// value; a longer one keeps, per line and column, the first, lowest, highest and last value, so the
// picture keeps every column's extremes.
class LineSampler
{
public:
    static constexpr qint64 pointByPointMSecs = 24 * 60 * 60 * 1000;

    // from and to in UTC milliseconds, both included.
    LineSampler(qint64 from, qint64 to, int columns);
    // At least the range, on about `columns` columns of whole intervals of the summary, the longest that fit
    // a column, from the interval that holds `from`: no interval then straddles a column's edge, so the
    // summary alone draws the range. A range of a day or less, or one too short for any interval, as asked.
    static LineSampler fitted(qint64 from, qint64 to, int columns);
    // The summary's interval lengths, shortest first.
    static const QVector<qint64> &summaryIntervals();

    qint64 from() const;
    qint64 to() const;
    int columns() const;
    bool keepsEveryValue() const;
    // The column of a time inside the range.
    int columnOf(qint64 time) const;
    int lineOf(const QString &name);
    // A value outside the range is passed over.
    void add(int line, qint64 time, double value);
    // The latest time added; before the range while nothing was.
    qint64 newest() const;
    // In the order the lines were first asked for.
    QStringList names() const;
    // Time order.
    QVector<LinePoint> points(const QString &name) const;

private:
    struct Column {
        LinePoint first;
        LinePoint low;
        LinePoint high;
        LinePoint last;
        bool used = false;
    };
    struct Line {
        std::vector<Column> columns;
        QVector<LinePoint> all;
    };

    qint64 start;
    qint64 end;
    int columnCount;
    qint64 newestTime;
    bool everyValue;
    QHash<QString, int> lineIndex;
    QStringList lineNames;
    QVector<Line> lines;
};
