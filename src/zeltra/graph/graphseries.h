// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "graph/graphpoint.h"

#include <QColor>
#include <QString>
#include <QVector>

// One line of the chart, its points in drawing order.
struct GraphSeries {
    QString name;
    QColor color;
    QVector<GraphPoint> points;
};
