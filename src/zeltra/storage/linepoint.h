// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// One stored value on a line: its UTC time in milliseconds since the epoch.
struct LinePoint {
    qint64 time = 0;
    double value = 0.0;
};

Q_DECLARE_TYPEINFO(LinePoint, Q_PRIMITIVE_TYPE);
