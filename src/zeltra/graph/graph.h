// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "graph/graphqt.h"
#include "graph/graphseries.h"

#include <QDateTime>
#include <QWidget>

// The chart area of the graph dialog; the ranges apply from the next resetChart on.
class Graph : public QWidget
{
    Q_OBJECT
public:
    explicit Graph(QWidget *parent = nullptr);

    void resetChart();
    void setTimeRange(const QDateTime &from, const QDateTime &to);
    void setValueRange(double minimum, double maximum);
    void addSeries(const GraphSeries &series);
    // The current chart's axes take the stored ranges, and a line its new points, without a new chart.
    void applyRanges();
    void replacePoints(int series, const QVector<GraphPoint> &points);
    // The pixel columns the plot spans.
    int plotColumns() const;

private:
    GraphQt graphQt;
};
