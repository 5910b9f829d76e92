// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/displayunits.h"
#include "common/measurementdefinition.h"
#include "common/measurementreading.h"

#include <QTableWidget>
#include <QVector>

// The latest value of every measurement of the device model, in the operator's units.
class MeasurementTable : public QTableWidget
{
    Q_OBJECT
public:
    // Data of the value cell, except NameRole, which the name cell carries.
    enum Role {
        TypeRole = Qt::UserRole + 1,
        UnitRole = Qt::UserRole + 2,
        RawValueRole = Qt::UserRole + 3,
        NameRole = Qt::UserRole + 4,
        MultiplierRole = Qt::UserRole + 5,
    };

    explicit MeasurementTable(QWidget *parent = nullptr);

    void setMeasurementTypes(const QVector<MeasurementDefinition> &definitions);
    void updateValues(const QVector<MeasurementReading> &readings);
    void setDisplayUnits(const DisplayUnits &units);
    // Empties every value, keeping the rows.
    void clearValues();

private:
    void setUpColumns();
    int rowOf(const QString &name) const;
    void formatValue(QTableWidgetItem *cell) const;

    DisplayUnits units;
};
