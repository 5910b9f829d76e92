// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "procedures/deviceidentity.h"
#include "procedures/deviceprocedure.h"

#include <QSet>
#include <QString>

// Reads the device's identity, state and clock.
class IdentifyProcedure : public DeviceProcedure
{
    Q_OBJECT
public:
    explicit IdentifyProcedure(SerialPortHandlerInterface *handler, QObject *parent = nullptr);

    // Complete only after the procedure has succeeded; before that, unanswered fields are still
    // blank.
    const DeviceIdentity &identity() const { return result; }

protected:
    void beginOnDevice() override;

private:
    void onDataRead(const QString &name, const QString &value);
    void onValueRead(SerialPortValueType type, const QVariant &value);
    void finishWhenComplete();

    DeviceIdentity result;
    // Named values asked for and not yet answered.
    QSet<QString> pending;
    // The model and clock answers carry a type instead of a name, so flags track them rather than
    // pending.
    bool unitRead = false;
    bool clockRead = false;
};
