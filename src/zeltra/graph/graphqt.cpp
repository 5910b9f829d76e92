#include "graph/graphqt.h"

#include <QPen>
#include <QPointF>
#include <QVector>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

GraphQt::GraphQt(QWidget *parent)
    : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
}

void GraphQt::resetChart()
{
    // Before the first reset this is the view's own empty chart, which it never deletes itself.
    QChart *oldChart = chart();
    auto *newChart = new QChart();

    dateAxis = new QDateTimeAxis();
    dateAxis->setTickCount(10);
    dateAxis->setFormat(QStringLiteral("dd.MM.yyyy hh:mm"));
    dateAxis->setTitleText(tr("Date"));
    newChart->addAxis(dateAxis, Qt::AlignBottom);

    valueAxis = new QValueAxis();
    valueAxis->setTitleText(tr("Value"));

    dateAxis->setRange(from, to);
    valueAxis->setRange(minimum, maximum);
    newChart->addAxis(valueAxis, Qt::AlignLeft);

    setChart(newChart);
    // The view only releases the previous chart; deleting it deletes its axes and series too.
    delete oldChart;
}

void GraphQt::setTimeRange(const QDateTime &from, const QDateTime &to)
{
    this->from = from;
    this->to = to;
}

void GraphQt::setValueRange(double minimum, double maximum)
{
    this->minimum = minimum;
    this->maximum = maximum;
}

void GraphQt::addSeries(const GraphSeries &series)
{
    if (!dateAxis)
        return;
    auto *line = new QLineSeries();
    line->setName(series.name);

    QVector<QPointF> points;
    points.reserve(series.points.size());
    for (const GraphPoint &point : series.points)
        points.append(QPointF(static_cast<qreal>(point.time.toMSecsSinceEpoch()), point.value));
    line->replace(points);

    QPen pen = line->pen();
    pen.setColor(series.color);
    pen.setWidth(3);
    line->setPen(pen);

    chart()->addSeries(line);
    line->attachAxis(dateAxis);
    line->attachAxis(valueAxis);
}
