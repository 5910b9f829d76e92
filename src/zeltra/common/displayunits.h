// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>

// The operator's choice of units for what is shown.
struct DisplayUnits {
    bool celsius = true;
    bool ppm = true;
    bool hideUndefinedUnit = true;
};

Q_DECLARE_METATYPE(DisplayUnits)
