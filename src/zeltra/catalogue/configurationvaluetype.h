// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>

// Selects how a parameter's value is parsed and limited.
enum class ConfigurationValueType {
    Text = 0,
    Int = 1,
    Float = 2,
};

Q_DECLARE_METATYPE(ConfigurationValueType)
