// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commandshell.h"
#include "devicestate.h"
#include "firmwarereceiver.h"
#include "lineeditor.h"
#include "simoptions.h"

#include <QObject>
#include <QTimer>

#include <random>

class SerialLine;

// The transmitter as the line sees it: shell, raw EEPROM block input, reset,
// boot loader and firmware reception, with the configured faults.
class SimulatedDevice : public QObject
{
    Q_OBJECT
public:
    SimulatedDevice(const SimOptions &options, SerialLine *line, QObject *parent = nullptr);

    const DeviceState &state() const { return deviceState; }
    // Power off and on: straight into the boot loader.
    void powerCycle();
    // Stops answering, as a hung device does, until the next power cycle.
    void hang() { silent = true; }

private:
    enum class Mode { Shell, ReceiveBlock, Resetting, BootLoader, Firmware, Starting };

    void onReceived(const QByteArray &bytes);
    void feedShell(char byte, QByteArray &echo);
    void feedBlock(char byte);
    void feedFirmware(const QByteArray &bytes);
    void runLine();
    void answer(const QString &text);
    void send(const QByteArray &bytes, int delayMs = 0);
    void enterBootLoader();
    void startApplication();
    void finishFirmware(const QByteArray &answers);
    void enterStarting(int delayMs);
    void onBlockTimeout();
    bool chance(double probability);
    bool floods(const QString &command) const;

    SimOptions options;
    SerialLine *line;
    DeviceState deviceState;
    std::mt19937 faults;
    CommandShell shell;
    LineEditor editor;
    FirmwareReceiver firmware;
    Mode mode = Mode::Shell;
    QByteArray block;
    int blockIndex = -1;
    QTimer resetTimer;
    QTimer bootTimer;
    QTimer blockTimer;
    QTimer pieceTimer;
    QTimer startTimer;
    bool silent;
    int commandsLeft;
};
