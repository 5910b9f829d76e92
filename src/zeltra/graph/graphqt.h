// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "graph/graphseries.h"

#include <QDateTime>
#include <QPointF>
#include <QVector>
#include <QtCharts/QChartView>

namespace QtCharts
{
class QChart;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;
}

// The chart view: every resetChart builds a fresh chart from the stored ranges; the view starts with one.
class GraphQt : public QtCharts::QChartView
{
    Q_OBJECT
public:
    explicit GraphQt(QWidget *parent = nullptr);

    void resetChart();
    void setTimeRange(const QDateTime &from, const QDateTime &to);
    void setValueRange(double minimum, double maximum);
    void addSeries(const GraphSeries &series);
    // The current chart's axes take the stored ranges, and a line its new points, without a new chart.
    void applyRanges();
    void replacePoints(int series, const QVector<GraphPoint> &points);
    // What a line draws, in time order.
    QVector<QPointF> linePoints(int series) const;
    // The pixel columns the plot spans.
    int plotColumns() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A line is two series: the body, which new points leave alone, so that its cached picture stays, and the
    // short tail after it, which takes them; the tail repeats the body's last point.
    struct Line {
        QtCharts::QLineSeries *body;
        QtCharts::QLineSeries *tail;
        QVector<QPointF> points;
        int bodyCount;
    };

    void layOutTimeAxis();
    void split(Line &line, const QVector<QPointF> &points);
    void cacheLinePictures();

    QVector<Line> lines;

    QtCharts::QDateTimeAxis *dateAxis = nullptr;
    QtCharts::QValueAxis *valueAxis = nullptr;
    double minimum = 0.0;
    double maximum = 0.0;
    QDateTime from;
    QDateTime to;
};
