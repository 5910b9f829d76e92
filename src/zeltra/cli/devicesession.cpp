// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/devicesession.h"

#include "cli/clioutput.h"
#include "cli/progressreporter.h"
#include "procedures/connectprocedure.h"
#include "procedures/identifyprocedure.h"
#include "serial/serialport.h"
#include "serial/serialporthandler.h"
#include "serial/serialportqueue.h"

// Keeps one serial port handler for the session and runs procedures over it, waiting in exec until
// each has ended. connectDevice puts a new port on the handler and must come before other
// procedures; identify and connectAndRun do this themselves. Everything goes through run, which
// prints a failure and returns its status, so callers only pass a nonzero status on.
DeviceSession::DeviceSession(CliOutput &output, QObject *parent)
    : QObject(parent)
    , output(output)
    , queue(QSharedPointer<SerialPortQueue>::create())
    , portHandler(new SerialPortHandler(queue, this))
{
}

DeviceSession::~DeviceSession() = default;

int DeviceSession::connectDevice()
{
    if (port.isEmpty())
        return output.usage(tr("No port: give --port PATH"));
    portHandler->setSerialPort(QSharedPointer<SerialPortInterface>(new SerialPort(port)));
    ConnectProcedure connectProcedure(portHandler);
    return run(connectProcedure);
}

int DeviceSession::identify(DeviceIdentity &identity)
{
    if (const int status = connectDevice())
        return status;
    IdentifyProcedure identifyProcedure(portHandler);
    if (const int status = run(identifyProcedure))
        return status;
    identity = identifyProcedure.identity();
    return CliOutput::Done;
}

int DeviceSession::run(DeviceProcedure &procedure, bool longWork)
{
    ProgressReporter progress(longWork ? ProgressReporter::modeForStandardError(output.isQuiet())
                                       : ProgressReporter::Quiet);
    connect(&procedure, &DeviceProcedure::progress, &progress, &ProgressReporter::onProgress);
    connect(&procedure, &DeviceProcedure::noted, this, [this, &progress](const QString &text) {
        // On a line of its own, not inside the bar.
        progress.finish();
        output.note(text);
    });
    if (stopped)
        return CliOutput::Failed;
    current = &procedure;
    const JobResult result = procedure.exec();
    current = nullptr;
    progress.finish();
    if (result.succeeded())
        return CliOutput::Done;
    // Only a stop cancels; the command line says so once.
    if (result.status == JobResult::Cancelled)
        return CliOutput::Failed;
    return output.fail(result.errorText,
                       result.status == JobResult::NoAnswer ? CliOutput::NoAnswer : CliOutput::Failed);
}

int DeviceSession::connectAndRun(DeviceProcedure &procedure, bool longWork)
{
    if (const int status = connectDevice())
        return status;
    return run(procedure, longWork);
}

void DeviceSession::stop()
{
    stopped = true;
    if (current)
        current->cancel();
}
