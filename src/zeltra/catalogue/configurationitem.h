// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/configurationvaluetype.h"

#include <QString>

// One configuration parameter of a device model.
struct ConfigurationItem {
    QString group;
    // The label shown to the operator.
    QString name;
    // The parameter's key in the device's show and set commands.
    QString alias;
    float min = 0;
    // For a text parameter, the maximum length.
    float max = 0;
    ConfigurationValueType type = ConfigurationValueType::Text;
};

Q_DECLARE_TYPEINFO(ConfigurationItem, Q_MOVABLE_TYPE);
