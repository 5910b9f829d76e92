// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/configurationprofile.h"
#include "catalogue/devicedefinition.h"
#include "procedures/deviceprocedure.h"
#include "procedures/readconfigurationprocedure.h"

#include <QMap>
#include <QSet>

// Checks every value against the model's catalogue entry and sends them only when all pass; then reads
// the readBack aliases, as the device may have changed more than it was sent.
class ApplyValuesProcedure : public DeviceProcedure
{
    Q_OBJECT
public:
    ApplyValuesProcedure(SerialPortHandlerInterface *handler, const DeviceDefinition &definition,
                         const QVector<ConfigurationProfile::Value> &values,
                         const QStringList &readBack = QStringList(), QObject *parent = nullptr);

    // What the device took, which may be clamped, in the order the values were given.
    QVector<ConfigurationProfile::Value> taken() const;

protected:
    void beginOnDevice() override;
    void abandon() override;

private:
    void onDataWritten(const QString &name, const QString &value);
    void onApplied();
    void onReadBack(const JobResult &result);

    DeviceDefinition definition;
    QVector<ConfigurationProfile::Value> values;
    QMap<QString, QString> written;
    QSet<QString> pending;
    ReadConfigurationProcedure readBack;
};
