// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/displayunits.h"
#include "common/measurementdefinition.h"
#include "common/measurementreading.h"

#include <QDateTime>
#include <QTableWidget>
#include <QTimer>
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
        // When the value was read, in UTC.
        ReadRole = Qt::UserRole + 6,
    };

    explicit MeasurementTable(QWidget *parent = nullptr);

    void setMeasurementTypes(const QVector<MeasurementDefinition> &definitions);
    // The values of a poll read at readAt (UTC).
    void updateValues(const QVector<MeasurementReading> &readings, const QDateTime &readAt);
    void setDisplayUnits(const DisplayUnits &units);
    // Empties every value, keeping the rows.
    void clearValues();
    // Values of a device that does not answer: each tells its age, until they are fresh again.
    void setStale(bool stale);
    // The ages as they are at now (UTC); the table's one timer calls it while the values are stale.
    void showAges(const QDateTime &now);

private:
    void setUpColumns();
    int rowOf(const QString &name) const;
    void formatValue(QTableWidgetItem *cell) const;
    void formatValues();
    QString ageText(const QDateTime &readAt) const;

    DisplayUnits units;
    bool stale = false;
    QDateTime agesAt;
    QTimer ageTimer;
};
