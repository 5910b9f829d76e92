// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobreboot.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

// Sends the reboot command and waits up to 30 seconds for the sign that the mode asks for: the
// self-test output or the notice of a reset.
SerialPortJobReboot::SerialPortJobReboot(SerialPortInterface *port, Mode mode, QObject *parent)
    : SerialPortJob(port, JobReboot, parent)
    , mode(mode)
{
    setTimeout(30000);
}

void SerialPortJobReboot::sendCommand()
{
    port->write(QStringLiteral("reboot --really\r\n"));
}

void SerialPortJobReboot::processReply(const QString &reply)
{
    SerialPortActionType action;
    if (mode == WaitForRestart && DataParser::parseSelfTest(reply))
        action = ActionDeviceRestarted;
    else if (mode == WaitForResetNotice && DataParser::parseResetting(reply)) {
        action = ActionResetNoticed;
        // A device that restarts at once may print its boot loader's prompt in the same read.
        keepTextAfterAnswer(reply.mid(DataParser::resetNoticeEnd(reply)));
    } else
        return;
    stop();
    emit actionFinished(action, QVariant());
    emit finished();
}
