// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// One sample of a line: its UTC time in milliseconds since the epoch and the value already in display units.
struct GraphPoint {
    qint64 time = 0;
    double value = 0.0;
};

Q_DECLARE_TYPEINFO(GraphPoint, Q_PRIMITIVE_TYPE);
