// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "graph/graphpoint.h"

#include <QColor>
#include <QString>
#include <QVector>

// One line of the chart, its points in time order; lines of one unit share a value axis.
struct GraphSeries {
    QString name;
    QString unit;
    QColor color;
    QVector<GraphPoint> points;
};
