#pragma once

#include "graph/graphseries.h"

#include <QDateTime>
#include <QtCharts/QChartView>

namespace QtCharts
{
class QChart;
class QDateTimeAxis;
class QValueAxis;
}

// The chart view: every resetChart builds a fresh chart from the stored ranges.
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
    // The pixel columns the plot spans.
    int plotColumns() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOutTimeAxis();

    QtCharts::QDateTimeAxis *dateAxis = nullptr;
    QtCharts::QValueAxis *valueAxis = nullptr;
    double minimum = 0.0;
    double maximum = 0.0;
    QDateTime from;
    QDateTime to;
};
