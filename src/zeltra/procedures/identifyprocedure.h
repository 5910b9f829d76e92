// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "procedures/deviceidentity.h"
#include "procedures/deviceprocedure.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Reads the device's identity, state and clock.
class IdentifyProcedure : public DeviceProcedure
{
    Q_OBJECT
public:
    explicit IdentifyProcedure(SerialPortHandlerInterface *handler, QObject *parent = nullptr);
    // Also reads the values named by alsoRead in the same request, as the window reads its configuration.
    IdentifyProcedure(SerialPortHandlerInterface *handler, const QStringList &alsoRead, QObject *parent = nullptr);

    // The values that say who the device is and how it is.
    static const QStringList &identityNames();

    const DeviceIdentity &identity() const { return result; }
    // The device said which model it is.
    bool modelRead() const { return unitRead; }

protected:
    void beginOnDevice() override;

private:
    void onDataRead(const QString &name, const QString &value);
    void onValueRead(SerialPortValueType type, const QVariant &value);
    void finishWhenComplete();

    QStringList alsoRead;
    DeviceIdentity result;
    // Named values asked for and not yet answered.
    QSet<QString> pending;
    // The model and clock answers carry a type instead of a name, so flags track them rather than
    // pending.
    bool unitRead = false;
    bool clockRead = false;
};
