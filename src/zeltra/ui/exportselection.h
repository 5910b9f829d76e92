#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QtGlobal>

// What the operator chose to export: one device, a UTC time range and type id -> measurement name.
struct ExportSelection {
    QDateTime from;
    QDateTime to;
    quint32 deviceId = 0;
    QMap<unsigned, QString> measurementTypes;
};
