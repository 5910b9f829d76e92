// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <utility>

// One value axis of the chart: the lines of one unit, the values they show and the range drawn.
struct ValueAxis {
    QString unit;
    // What heads the axis: the unit, and its lines' names where the unit has more than one axis.
    QString title;
    // The manual range it takes: its unit, or where the unit has more than one axis, the unit and its
    // first line's name, so that each of them has its own.
    QString key;
    QVector<int> lines;
    bool left = true;
    // The lowest and highest value the lines show in the time range; lowest > highest when they show none.
    double lowest = 0.0;
    double highest = 0.0;
    double minimum = -1.0;
    double maximum = 1.0;
};

// Ranges set by hand, lowest and highest, by the key of the axis they apply to.
using ValueRanges = QHash<QString, std::pair<double, double>>;
