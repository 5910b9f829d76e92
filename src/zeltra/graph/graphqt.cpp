// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/graphqt.h"

#include "graph/timeaxisutils.h"

#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPen>
#include <QPointF>
#include <QVector>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

using namespace QtCharts;

namespace
{

// Qt Charts builds a path and a hit-test outline through every point, so a year of minute polls
// would take seconds; a line longer than the screen is wide keeps, per chunk of samples, the first,
// lowest, highest and last one, which draws the same picture.
constexpr int chunks = 2048;

// A new poll changes at most the last column's four points of a line, or appends one.
constexpr int firstTailPoints = 8;
// Past this the tail costs more to draw than taking it into the body once.
constexpr int longestTail = 1024;

QPointF pointOf(const GraphPoint &sample)
{
    return QPointF(static_cast<qreal>(sample.time.toMSecsSinceEpoch()), sample.value);
}

QVector<QPointF> drawnPoints(const QVector<GraphPoint> &samples)
{
    QVector<QPointF> points;
    const int count = samples.size();
    if (count <= 4 * chunks) {
        points.reserve(count);
        for (const GraphPoint &sample : samples)
            points.append(pointOf(sample));
        return points;
    }
    points.reserve(4 * chunks);
    const auto byValue = [](const GraphPoint &a, const GraphPoint &b) { return a.value < b.value; };
    for (int chunk = 0; chunk < chunks; ++chunk) {
        const int begin = static_cast<int>(qint64(count) * chunk / chunks);
        const int end = static_cast<int>(qint64(count) * (chunk + 1) / chunks);
        const auto extremes = std::minmax_element(samples.cbegin() + begin, samples.cbegin() + end, byValue);
        int kept[] = { begin, static_cast<int>(extremes.first - samples.cbegin()),
                       static_cast<int>(extremes.second - samples.cbegin()), end - 1 };
        std::sort(std::begin(kept), std::end(kept));
        const int *last = std::unique(std::begin(kept), std::end(kept));
        for (const int *index = kept; index != last; ++index)
            points.append(pointOf(samples.at(*index)));
    }
    return points;
}

}

GraphQt::GraphQt(QWidget *parent)
    : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    // The plot's width is known before anything is drawn: the dialog samples its lines on it.
    resetChart();
}

void GraphQt::resetChart()
{
    // Before the first reset this is the view's own empty chart, which it never deletes itself.
    QChart *oldChart = chart();
    auto *newChart = new QChart();

    dateAxis = new QDateTimeAxis();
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
    lines.clear();
    layOutTimeAxis();
    connect(newChart, &QChart::plotAreaChanged, this, &GraphQt::layOutTimeAxis);
}

void GraphQt::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    layOutTimeAxis();
}

// The axis elides a label wider than the space between two ticks, so the ticks are spaced by the
// widest label: the range's ends or a date of two-digit day, month and hour. Before the chart is
// laid out the view's width stands for the plot's.
void GraphQt::layOutTimeAxis()
{
    const QString format = TimeAxisUtils::labelFormat(from, to);
    dateAxis->setFormat(format);
    const QFontMetricsF metrics(dateAxis->labelsFont());
    qreal labelWidth = 0;
    for (const QDateTime &time : { from, to, QDateTime(QDate(2000, 12, 28), QTime(23, 58)) })
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(time.toLocalTime().toString(format)));
    const qreal plotWidth = chart()->plotArea().isEmpty() ? width() : chart()->plotArea().width();
    dateAxis->setTickCount(TimeAxisUtils::tickCount(plotWidth, labelWidth, metrics.averageCharWidth() * 2));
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
    Line line { new QLineSeries(), new QLineSeries(), {}, 0 };
    line.body->setName(series.name);
    QPen pen = line.body->pen();
    pen.setColor(series.color);
    pen.setWidth(3);
    for (QLineSeries *part : { line.body, line.tail }) {
        part->setPen(pen);
        chart()->addSeries(part);
        part->attachAxis(dateAxis);
        part->attachAxis(valueAxis);
    }
    for (QLegendMarker *marker : chart()->legend()->markers(line.tail))
        marker->setVisible(false);
    split(line, drawnPoints(series.points));
    lines.append(line);
    cacheLinePictures();
}

void GraphQt::split(Line &line, const QVector<QPointF> &points)
{
    line.points = points;
    line.bodyCount = std::max(points.size() - firstTailPoints, 0);
    line.body->replace(points.mid(0, line.bodyCount));
    line.tail->replace(points.mid(std::max(line.bodyCount - 1, 0)));
}

// Redrawing a year's dense lines takes far longer than a new poll may; a line kept as a picture is only
// copied. Qt Charts keeps its line items to itself, so they are found by class.
void GraphQt::cacheLinePictures()
{
    for (QGraphicsItem *item : scene()->items()) {
        const QGraphicsObject *object = item->toGraphicsObject();
        if (object && object->inherits("QtCharts::LineChartItem"))
            item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    }
}

void GraphQt::applyRanges()
{
    dateAxis->setRange(from, to);
    valueAxis->setRange(minimum, maximum);
}

void GraphQt::replacePoints(int series, const QVector<GraphPoint> &points)
{
    if (series < 0 || series >= lines.size())
        return;
    Line &line = lines[series];
    const QVector<QPointF> drawn = drawnPoints(points);
    const int unchanged = static_cast<int>(
        std::mismatch(drawn.cbegin(), drawn.cend(), line.points.cbegin(), line.points.cend()).first
        - drawn.cbegin());
    if (unchanged == drawn.size() && drawn.size() == line.points.size())
        return;
    if (unchanged < line.bodyCount || drawn.size() - line.bodyCount > longestTail) {
        split(line, drawn);
        return;
    }
    line.points = drawn;
    line.tail->replace(drawn.mid(std::max(line.bodyCount - 1, 0)));
}

QVector<QPointF> GraphQt::linePoints(int series) const
{
    return lines.value(series).points;
}

int GraphQt::plotColumns() const
{
    // The chart lays itself out on a later event; a plot as wide as the view would sample too many columns.
    chart()->layout()->activate();
    const int plotWidth = int(chart()->plotArea().width());
    return plotWidth > 0 ? plotWidth : std::max(width(), 1);
}
