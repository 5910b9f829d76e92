// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialportjob.h"

#include <QByteArray>

// Writes the given bytes to one EEPROM block and reports the block index, then the progress number
// it was given, once the device confirms.
class SerialPortJobWriteEepromBlock : public SerialPortJob
{
    Q_OBJECT
public:
    SerialPortJobWriteEepromBlock(SerialPortInterface *port, ushort blockIndex, const QByteArray &data,
                                  int progress, QObject *parent = nullptr);

protected:
    void sendCommand() override;
    void processReply(const QString &reply) override;

private:
    ushort blockIndex;
    QByteArray data;
    int progress;
};
