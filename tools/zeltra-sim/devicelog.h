// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class MeasurementModel;

// The measurement log: entry 0 holds the column titles, entries 1..count the records,
// each printed with the CRC-8 of its data.
class DeviceLog
{
public:
    DeviceLog(const MeasurementModel &model, int entries, const QDateTime &last);

    int count() const { return records.size(); }
    // Null for an index past the end.
    QString line(int index, bool corruptChecksum) const;
    void erase() { records.clear(); }
    // The title line and the records' data, one a line: what a test compares the read log to.
    QString dumpText() const;

private:
    QString data(int index) const;

    QString titles;
    QStringList records;
};
