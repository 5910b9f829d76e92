#pragma once

#include "common/displayunits.h"
#include "common/measurementdefinition.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// Which stored measurements go to which CSV file: one device, a UTC range (both ends included), the
// measurement names, and the catalogue and units their titles and values are shown in.
struct MeasurementExportRequest {
    unsigned deviceId = 0;
    QDateTime from;
    QDateTime to;
    QStringList names;
    QVector<MeasurementDefinition> definitions;
    DisplayUnits units;
    QString fileName;
};
