// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/measurementrecord.h"

#include <QString>
#include <QVector>

// The polls of one device's range, read a batch at a time in time order, so that a long range streams.
class MeasurementReader
{
public:
    virtual ~MeasurementReader() = default;

    // At most about polls polls (those of one time stamp stay together); none once the range is read.
    virtual QVector<MeasurementRecord> next(int polls) = 0;
    // Why the read stopped early; empty when it did not.
    virtual QString errorText() const { return {}; }
};
