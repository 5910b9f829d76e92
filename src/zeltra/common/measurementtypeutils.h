// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/displayunits.h"
#include "common/measurementdefinition.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Turns a device value into the value, unit text and name shown to the operator.
class MeasurementTypeUtils
{
public:
    static bool findMeasurement(const QString &name, const QVector<MeasurementDefinition> &measurements,
                                MeasurementDefinition &out);
    static double convertValue(double value, const QString &name, const DisplayUnits &units,
                               const QVector<MeasurementDefinition> &measurements);
    static double convertByType(double value, MeasurementType type, MeasurementUnit unit, double multiplier,
                                const DisplayUnits &units);
    static double convertTemperature(double value, MeasurementUnit unit, const DisplayUnits &units);
    static bool isPreferredTemperatureUnit(MeasurementUnit unit, const DisplayUnits &units);
    static double convertPollutant(double value, MeasurementUnit unit, double multiplier,
                                   const DisplayUnits &units);
    static MeasurementUnit preferredUnit(MeasurementType type, const DisplayUnits &units);
    static MeasurementUnit displayUnit(const QString &name,
                                       const QVector<MeasurementDefinition> &measurements,
                                       const DisplayUnits &units);
    static QString unitText(const QString &name, const QVector<MeasurementDefinition> &measurements,
                            const DisplayUnits &units);
    // The unit in parentheses, for axis and column titles; empty when there is no unit text.
    static QString unitLabel(const QString &name, const QVector<MeasurementDefinition> &measurements,
                             const DisplayUnits &units);
    static QString displayName(const QString &name, const QVector<MeasurementDefinition> &measurements);
    // The names in the catalogue's order, then those it does not know in alphabetical order: the same
    // columns whichever store numbered the names.
    static QStringList inCatalogueOrder(QStringList names,
                                        const QVector<MeasurementDefinition> &measurements);
    static QString measurementUnitToString(MeasurementUnit unit);
    // The same, untranslated, as stored beside the values.
    static QString unitSymbol(MeasurementUnit unit);
};
