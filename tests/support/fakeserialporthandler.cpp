// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fakeserialporthandler.h"

// Appends the text of each request to one list, calls, and does no device work, so a test can
// compare exactly what was asked and in which order. The const queries portName() and
// isConnected() leave no entry and answer from fields. Those fields change through
// setSerialPort(), through the connected signal or directly from a test. Apart from error on a
// failed open, nothing here emits a signal, so a request stays unanswered until the test raises
// the reply.
FakeSerialPortHandler::FakeSerialPortHandler(QObject *parent)
    : SerialPortHandlerInterface(parent)
{
    // Connected in the constructor, so it runs before slots attached later, and isConnected() is
    // already true inside them. closePort() only records and leaves the flag as it is.
    connect(this, &SerialPortHandlerInterface::connected, this, [this] { identified = true; });
}

void FakeSerialPortHandler::setSerialPort(QSharedPointer<SerialPortInterface> port)
{
    // A null port is accepted: it is recorded as "setSerialPort()" and clears the name.
    calls << QStringLiteral("setSerialPort(%1)").arg(port ? port->portName() : QString());
    serialPort = port;
    currentPortName = port ? port->portName() : QString();
}

void FakeSerialPortHandler::readValue(const QString &name)
{
    calls << QStringLiteral("readValue(%1)").arg(name);
}

void FakeSerialPortHandler::readValues(const QStringList &names)
{
    calls << QStringLiteral("readValues(%1)").arg(names.join(QLatin1Char(',')));
}

void FakeSerialPortHandler::readMeasurements()
{
    calls << QStringLiteral("readMeasurements()");
}

void FakeSerialPortHandler::setValue(const QString &name, const QString &value)
{
    // Both arguments are filled in one pass, so a name that itself contains "%2" is kept
    // literally.
    calls << QStringLiteral("setValue(%1,%2)").arg(name, value);
}

void FakeSerialPortHandler::setValues(const QStringList &pairs)
{
    calls << QStringLiteral("setValues(%1)").arg(pairs.join(QLatin1Char(',')));
}

void FakeSerialPortHandler::setValuesFromText(const QString &text)
{
    calls << QStringLiteral("setValuesFromText(%1)").arg(text);
}

void FakeSerialPortHandler::clearJobs()
{
    calls << QStringLiteral("clearJobs()");
}

void FakeSerialPortHandler::closePort()
{
    calls << QStringLiteral("closePort()");
}

QString FakeSerialPortHandler::portName() const
{
    return currentPortName;
}

void FakeSerialPortHandler::readLog()
{
    calls << QStringLiteral("readLog()");
}

void FakeSerialPortHandler::writeToEeprom()
{
    calls << QStringLiteral("writeToEeprom()");
}

void FakeSerialPortHandler::cancelLogRead()
{
    calls << QStringLiteral("cancelLogRead()");
}

void FakeSerialPortHandler::eraseLog()
{
    calls << QStringLiteral("eraseLog()");
}

void FakeSerialPortHandler::setDate(const QDateTime &time)
{
    calls << QStringLiteral("setDate()");
    // The time is kept apart from the entry, so comparing calls doesn't depend on the clock.
    dateSet = time;
}

void FakeSerialPortHandler::readDate()
{
    calls << QStringLiteral("readDate()");
}

void FakeSerialPortHandler::readDeviceModel()
{
    calls << QStringLiteral("readDeviceModel()");
}

bool FakeSerialPortHandler::openPort()
{
    // Recorded before the error goes out, so a slot reacting to it already finds this entry.
    calls << QStringLiteral("openPort()");
    // As the facade does: the reason is told within the call.
    if (!openResult)
        emit error(QStringLiteral("Unable to open port %1.").arg(currentPortName));
    return openResult;
}

bool FakeSerialPortHandler::isConnected() const
{
    return identified;
}

void FakeSerialPortHandler::factoryReset()
{
    calls << QStringLiteral("factoryReset()");
}

void FakeSerialPortHandler::rebootAndWaitForRestart()
{
    calls << QStringLiteral("rebootAndWaitForRestart()");
}

void FakeSerialPortHandler::rebootAndWaitForResetNotice()
{
    calls << QStringLiteral("rebootAndWaitForResetNotice()");
}

void FakeSerialPortHandler::updateFirmware(const QByteArray &data)
{
    calls << QStringLiteral("updateFirmware()");
    // restoreEeprom() fills the same field, so the last entry in calls tells whose data it holds.
    image = data;
}

void FakeSerialPortHandler::cancelFirmwareUpdate()
{
    calls << QStringLiteral("cancelFirmwareUpdate()");
}

void FakeSerialPortHandler::cancelEepromBackup()
{
    calls << QStringLiteral("cancelEepromBackup()");
}

void FakeSerialPortHandler::cancelEepromRestore()
{
    calls << QStringLiteral("cancelEepromRestore()");
}

void FakeSerialPortHandler::backupEeprom()
{
    calls << QStringLiteral("backupEeprom()");
}

void FakeSerialPortHandler::restoreEeprom(const QByteArray &data)
{
    calls << QStringLiteral("restoreEeprom()");
    image = data;
}

void FakeSerialPortHandler::connectToDevice()
{
    calls << QStringLiteral("connectToDevice()");
}
