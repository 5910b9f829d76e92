// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/measurementdefinition.h"
#include "catalogue/configurationitem.h"

#include <QVector>

// One device model of the catalogue, parameters and measurements in document order.
struct DeviceDefinition {
    QVector<ConfigurationItem> configurationItems;
    QVector<MeasurementDefinition> measurements;
};

Q_DECLARE_TYPEINFO(DeviceDefinition, Q_MOVABLE_TYPE);
