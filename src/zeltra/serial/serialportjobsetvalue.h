// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialportjob.h"

// Writes one device parameter; name and value are kept as members so that a restart can send the
// same line again.
class SerialPortJobSetValue : public SerialPortJob
{
    Q_OBJECT
public:
    SerialPortJobSetValue(SerialPortInterface *port, const QString &name, const QString &value,
                          QObject *parent = nullptr);

protected:
    void sendCommand() override;
    void processReply(const QString &reply) override;

private:
    QString name;
    QString value;
};
