// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/configurationprofile.h"
#include "catalogue/devicedefinition.h"
#include "procedures/deviceprocedure.h"

#include <QMap>
#include <QSet>

// Checks every value against the model's catalogue entry and sends them only when all pass.
class ApplyValuesProcedure : public DeviceProcedure
{
    Q_OBJECT
public:
    ApplyValuesProcedure(SerialPortHandlerInterface *handler, const DeviceDefinition &definition,
                         const QVector<ConfigurationProfile::Value> &values, QObject *parent = nullptr);

    // What the device took, which may be clamped, in the order the values were given.
    QVector<ConfigurationProfile::Value> taken() const;

protected:
    void begin() override;

private:
    void onDataWritten(const QString &name, const QString &value);

    DeviceDefinition definition;
    QVector<ConfigurationProfile::Value> values;
    QMap<QString, QString> written;
    QSet<QString> pending;
};
