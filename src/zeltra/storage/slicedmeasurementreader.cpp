// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/slicedmeasurementreader.h"

#include "storage/localstorage.h"

#include <algorithm>

SlicedMeasurementReader::SlicedMeasurementReader(LocalStorage &storage, qint64 deviceId, const QDateTime &from,
                                                 const QDateTime &to)
    : storage(storage)
    , deviceId(deviceId)
    , sliceStart(from.toMSecsSinceEpoch())
    , end(to.toMSecsSinceEpoch())
{
}

QVector<MeasurementRecord> SlicedMeasurementReader::next(int polls)
{
    QVector<MeasurementRecord> records;
    // A slice ends in time, so that a range without polls costs nothing.
    while (records.isEmpty() && sliceStart <= end) {
        const QDateTime after
            = storage.pollTimeAfter(deviceId, QDateTime::fromMSecsSinceEpoch(sliceStart, Qt::UTC), polls);
        // Never an empty slice: the polls of one time stamp stay together.
        const qint64 sliceEnd
            = after.isValid() ? std::min(end, std::max(sliceStart, after.toMSecsSinceEpoch() - 1)) : end;
        records = storage.loadMeasurements(QDateTime::fromMSecsSinceEpoch(sliceStart, Qt::UTC),
                                           QDateTime::fromMSecsSinceEpoch(sliceEnd, Qt::UTC), deviceId);
        sliceStart = sliceEnd + 1;
    }
    return records;
}
