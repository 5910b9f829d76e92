// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/devicedefinition.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// A configuration profile: UTF-8 lines of alias=value, "#" starting a comment line, blank lines
// skipped, and the model named by an optional first line "# model: NAME".
class ConfigurationProfile
{
    Q_DECLARE_TR_FUNCTIONS(ConfigurationProfile)

public:
    using Value = QPair<QString, QString>;

    // The values of content, each checked against the catalogue entry of the model the profile
    // names, else of deviceModel. errors holds one text for every wrong line, with its number.
    static ConfigurationProfile read(const QByteArray &content,
                                     const QMap<QString, DeviceDefinition> &catalogue,
                                     const QString &deviceModel);
    static QByteArray write(const QString &model, const QVector<Value> &values);
    // One text for every value the model does not take: an unknown alias, a wrong type, a value
    // outside the limits or holding a control character.
    static QStringList check(const DeviceDefinition &definition, const QVector<Value> &values);
    // Below space, or DEL: such a value could end the device's command line early or edit it.
    static bool holdsControlCharacter(const QString &text);
    // Why value is wrong for item (its type or limits), as in "is outside 1 to 60"; empty when it is not.
    static QString limitError(const ConfigurationItem &item, const QString &value);
    // What item takes, as in "from 1 to 60"; empty for a text without limit.
    static QString limits(const ConfigurationItem &item);
    static const ConfigurationItem *findItem(const DeviceDefinition &definition, const QString &alias);

    QString model;
    QVector<Value> values;
    QStringList errors;

private:
    static QString checkValue(const DeviceDefinition &definition, const Value &value);
    void readLine(const QByteArray &line, int number, const DeviceDefinition *definition);
    void addError(int number, const QString &text);
};
