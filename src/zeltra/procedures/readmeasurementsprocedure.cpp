// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/readmeasurementsprocedure.h"

#include "serial/serialporthandlerinterface.h"

// Requests one set of measurements and turns the name and text pairs of the answer into readings
// before it succeeds. The old readings are dropped only when the new ones arrive.
ReadMeasurementsProcedure::ReadMeasurementsProcedure(SerialPortHandlerInterface *handler, QObject *parent)
    : DeviceProcedure(handler, { JobReadMeasurements }, parent)
{
}

void ReadMeasurementsProcedure::beginOnDevice()
{
    listen(&SerialPortHandlerInterface::measurementsRead,
           [this](const QDateTime &timestamp, const QMap<QString, QString> &read) {
               time = timestamp;
               values.clear();
               for (auto it = read.cbegin(); it != read.cend(); ++it) {
                   // N stands for a value not available: it becomes 0.0 with valid false, while
                   // the text 12.5 becomes 12.5 with valid true.
                   const bool valid = it.value() != QLatin1String("N");
                   values.append({ it.key(), valid, valid ? it.value().toDouble() : 0.0 });
               }
               succeed();
           });
    handler->readMeasurements();
}
