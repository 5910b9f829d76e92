// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/storedpolls.h"

// Builds readings and UTC times on one fixed day, so results never depend on the clock, and lists
// a record's names in their stored order.
QDateTime StoredPolls::utc(int hour, int minute)
{
    return QDateTime(QDate(2023, 5, 17), QTime(hour, minute), Qt::UTC);
}

MeasurementReading StoredPolls::reading(const QString &name, double value, bool valid)
{
    return { name, valid, value };
}

QStringList StoredPolls::names(const MeasurementRecord &record)
{
    QStringList list;
    for (const MeasurementReading &r : record.readings)
        list << r.name;
    return list;
}
