// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QStringList>

// The graph dialog's choices, kept between runs as preferences.
struct GraphSettings {
    QDateTime from;
    QDateTime to;
    QStringList measurementTypes;
    bool manualRange = false;
    bool showLatest = true;
    double minimum = 0.0;
    double maximum = 0.0;
};
