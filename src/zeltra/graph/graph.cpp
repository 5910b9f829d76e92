// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/graph.h"

#include <QHBoxLayout>

Graph::Graph(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&graphQt);
}

void Graph::resetChart()
{
    graphQt.resetChart();
}

void Graph::setTimeRange(const QDateTime &from, const QDateTime &to)
{
    graphQt.setTimeRange(from, to);
}

void Graph::setValueRange(double minimum, double maximum)
{
    graphQt.setValueRange(minimum, maximum);
}

void Graph::addSeries(const GraphSeries &series)
{
    graphQt.addSeries(series);
}

void Graph::applyRanges()
{
    graphQt.applyRanges();
}

void Graph::replacePoints(int series, const QVector<GraphPoint> &points)
{
    graphQt.replacePoints(series, points);
}

int Graph::plotColumns() const
{
    return graphQt.plotColumns();
}
