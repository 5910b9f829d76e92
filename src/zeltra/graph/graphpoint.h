// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

// One sample of a line: the stored UTC time and the value already in display units.
struct GraphPoint {
    QDateTime time;
    double value = 0.0;
};
