// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialportjob.h"

// Reads one EEPROM block by its index and hands the bytes on only when exactly blockSize of them
// were parsed.
class SerialPortJobReadEepromBlock : public SerialPortJob
{
    Q_OBJECT
public:
    static constexpr int blockSize = 64;

    SerialPortJobReadEepromBlock(SerialPortInterface *port, ushort blockIndex, int progress,
                                 QObject *parent = nullptr);

protected:
    void sendCommand() override;
    void processReply(const QString &reply) override;

private:
    ushort blockIndex;
    // Not used for the reading itself; it is handed back with ActionEepromBlockRead.
    int progress;
};
