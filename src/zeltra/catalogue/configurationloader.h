// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/devicedefinition.h"

#include <QCoreApplication>
#include <QMap>
#include <QString>
#include <QXmlStreamReader>

class QIODevice;

// Reads the device catalogue ("settings.xml") into a map from model name to definition.
class ConfigurationLoader
{
    Q_DECLARE_TR_FUNCTIONS(ConfigurationLoader)

public:
    ConfigurationLoader();

    // False on a missing or unreadable file or a rejected document; devices may then hold the models
    // read before the failure.
    bool load(QMap<QString, DeviceDefinition> &devices, const QString &path);
    bool load(QMap<QString, DeviceDefinition> &devices, QIODevice *device);
    // Why the last load failed, for the operator.
    QString errorString() const { return error; }

private:
    bool readRoot(QMap<QString, DeviceDefinition> &devices);
    bool readDevices(QMap<QString, DeviceDefinition> &devices);
    bool readDeviceList(QMap<QString, DeviceDefinition> &devices);
    bool readDeviceContent(DeviceDefinition &definition);
    bool readConfigurationItemGroups(DeviceDefinition &definition);
    bool readConfigurationItemGroup(DeviceDefinition &definition);
    bool readConfigurationItem(DeviceDefinition &definition, const QString &group);
    bool readLimit(const QString &alias, const QString &attribute, float &limit);
    bool readMeasurementList(DeviceDefinition &definition);
    bool readMeasurement(DeviceDefinition &definition);
    bool isElement(const QString &name) const;
    bool readNextElement(const QString &name);
    bool hasAttribute(const QString &attribute, const QString &element);

    static ConfigurationValueType parseValueType(const QString &text);
    static MeasurementType parseMeasurementType(const QString &text);
    static MeasurementUnit parseMeasurementUnit(const QString &text);

    QXmlStreamReader reader;
    QString error;
};
