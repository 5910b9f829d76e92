// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/measurementreader.h"

#include <QDateTime>

class LocalStorage;

// Reads a range as slices, each ending where an index seek finds its last poll: two short queries a
// slice, whatever the store.
class SlicedMeasurementReader : public MeasurementReader
{
public:
    SlicedMeasurementReader(LocalStorage &storage, qint64 deviceId, const QDateTime &from, const QDateTime &to);

    QVector<MeasurementRecord> next(int polls) override;

private:
    LocalStorage &storage;
    qint64 deviceId;
    qint64 sliceStart;
    qint64 end;
};
