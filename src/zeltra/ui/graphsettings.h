// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "graph/valueaxis.h"

#include <QDateTime>
#include <QStringList>

// The graph dialog's choices, kept between runs as preferences.
struct GraphSettings {
    QDateTime from;
    QDateTime to;
    QStringList measurementTypes;
    bool manualRange = false;
    bool showLatest = true;
    // The fields' range, which an axis without a range of its own starts from.
    double minimum = 0.0;
    double maximum = 0.0;
    // Each value axis's own range, by its key.
    ValueRanges ranges;
};
