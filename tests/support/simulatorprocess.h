// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The simulated transmitter as a child process of a test. Its state dumps and transcript
// go to a temporary folder of its own; the process never outlives this object, nor the program,
// however it ends.
class SimulatorProcess
{
public:
    SimulatorProcess() = default;
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess &) = delete;
    SimulatorProcess &operator=(const SimulatorProcess &) = delete;

    // Starts zeltra-sim with options and waits until it names its port.
    bool start(const QStringList &options = {});
    // The same as another user (through setpriv, as root): the pseudo-terminal is that user's.
    bool startAs(uint user, uint group, const QStringList &options = {});
    // SIGTERM, then SIGKILL if it lingers; true when it ended by itself with status 0.
    bool stop();
    // Switches the device off and on: it comes up in its boot loader.
    bool powerCycle();
    // The device hangs: it answers nothing until its next power cycle.
    bool hang();

    QString portPath() const { return port; }
    // A file of the state dump: "log.txt", "eeprom.bin", "firmware.bin".
    QByteArray dump(const QString &name) const;
    // Every byte the simulator received from the line, or sent to it.
    QByteArray received() const { return transcript("in"); }
    // All the line held when called, once the simulator has read it: no waiting for bytes that may still
    // be on their way.
    QByteArray receivedSoFar() const;
    QByteArray sent() const { return transcript("out"); }
    // The set commands received, in order.
    QStringList setCommands() const;

private:
    bool launch(const QString &program, const QStringList &arguments);
    QByteArray transcript(const QByteArray &direction) const;

    QTemporaryDir folder;
    QProcess process;
    QString port;
};
