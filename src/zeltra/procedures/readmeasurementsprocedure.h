// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/measurementreading.h"
#include "procedures/deviceprocedure.h"

#include <QDateTime>
#include <QVector>

// One poll of the live measurements.
class ReadMeasurementsProcedure : public DeviceProcedure
{
    Q_OBJECT
public:
    explicit ReadMeasurementsProcedure(SerialPortHandlerInterface *handler, QObject *parent = nullptr);

    QDateTime timestamp() const { return time; }
    // In the device's order; a value the device has not got yet is invalid.
    const QVector<MeasurementReading> &readings() const { return values; }

protected:
    void beginOnDevice() override;

private:
    QDateTime time;
    QVector<MeasurementReading> values;
};
