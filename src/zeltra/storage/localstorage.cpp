// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/localstorage.h"

#include "storage/slicedmeasurementreader.h"

// Gives a store that does not override it a reader built on the store itself, without passing the
// names on.
std::unique_ptr<MeasurementReader> LocalStorage::readMeasurements(qint64 deviceId, const QDateTime &from,
                                                                  const QDateTime &to, const QStringList &)
{
    return std::make_unique<SlicedMeasurementReader>(*this, deviceId, from, to);
}
