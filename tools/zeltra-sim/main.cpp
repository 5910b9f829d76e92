// SPDX-License-Identifier: GPL-3.0-or-later
#include "precisetimer.h"
#include "pseudoterminal.h"
#include "serialline.h"
#include "signalwatcher.h"
#include "simoptions.h"
#include "simulateddevice.h"
#include "transcript.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{

// Runs the simulated device on a pseudo-terminal until a signal ends it. main() reads the options,
// stacks the serial line on the terminal and the device on the line, and only then makes the
// terminal's path known. After the event loop it takes the path back and writes the final state.
// Bad options exit with 2, failures in setup or in a dump with 1.
SerialLine::Timing lineTiming(const SimOptions &options)
{
    SerialLine::Timing timing;
    timing.baud = options.baud;
    if (options.byteAtATime)
        timing.delivery = SerialLine::Delivery::ByteAtATime;
    else if (options.chunked)
        timing.delivery = SerialLine::Delivery::Chunked;
    return timing;
}

bool announce(const SimOptions &options, const QString &path, QString &error)
{
    if (!options.linkPath.isEmpty()) {
        // QFile::link() does not overwrite, so a link left by an earlier run has to go first.
        QFile::remove(options.linkPath);
        if (!QFile::link(path, options.linkPath)) {
            error = QStringLiteral("cannot create link %1").arg(options.linkPath);
            return false;
        }
    }
    if (!options.portFile.isEmpty()) {
        QFile file(options.portFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(path.toLocal8Bit() + '\n') < 0) {
            error = QStringLiteral("cannot write %1").arg(options.portFile);
            return false;
        }
    }
    // Printed last, so whoever reads the path here finds the link and the port file already in
    // place.
    std::printf("%s\n", qPrintable(path));
    // Output to a pipe is buffered, and without the flush a waiting parent would not see the path
    // while the event loop runs.
    std::fflush(stdout);
    return true;
}

// Told by the kernel, so that the simulator ends however its parent ended, killed too.
bool followParent(qint64 parentPid)
{
    // The order matters: a parent that died before prctl() sends no signal, but getppid() then no
    // longer matches. A parentPid of 0 turns the following off.
    return parentPid == 0 || (::prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && ::getppid() == pid_t(parentPid));
}

// Also called when announce() fails halfway, so either file may be absent; the results of the
// removals are ignored.
void withdraw(const SimOptions &options)
{
    if (!options.linkPath.isEmpty())
        QFile::remove(options.linkPath);
    if (!options.portFile.isEmpty())
        QFile::remove(options.portFile);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zeltra-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELTO_VERSION));
    QTextStream err(stderr);

    SimOptions options;
    QString error;
    if (!options.parse(QCoreApplication::arguments(), error)) {
        // parse() also returns false for a help request, with the help text in error; that goes to
        // stdout and counts as success.
        if (options.helpRequested) {
            QTextStream(stdout) << error;
            return 0;
        }
        err << error << '\n';
        return 2;
    }

    // Before anything is made that the end must undo.
    SignalWatcher signalWatcher;
    if (!followParent(options.parentPid))
        return 0;

    PseudoTerminal terminal;
    if (!terminal.open(error)) {
        err << "zeltra-sim: cannot open a pseudo-terminal: " << error << '\n';
        return 1;
    }
    Transcript transcript;
    if (!options.transcriptPath.isEmpty() && !transcript.open(options.transcriptPath, PreciseTimer::now())) {
        err << "zeltra-sim: cannot write " << options.transcriptPath << '\n';
        return 1;
    }
    // The line is given the terminal and the transcript, and the device the line. Declared in this
    // order, they are destroyed in reverse, each before what it uses.
    SerialLine line(&terminal, lineTiming(options), options.seed);
    line.setTranscript(&transcript);
    SimulatedDevice device(options, &line);
    // The dump comes before the path, so a test that has the path can read the initial state.
    if (!options.dumpDir.isEmpty() && !device.state().dump(options.dumpDir)) {
        err << "zeltra-sim: cannot write the state to " << options.dumpDir << '\n';
        return 1;
    }
    if (!announce(options, terminal.devicePath(), error)) {
        err << "zeltra-sim: " << error << '\n';
        withdraw(options);
        return 1;
    }

    // Ending through quit() rather than at once lets the code after exec() clean up.
    QObject::connect(&signalWatcher, &SignalWatcher::terminateRequested, &app, &QCoreApplication::quit);
    QObject::connect(&signalWatcher, &SignalWatcher::resetRequested, &device, &SimulatedDevice::powerCycle);
    QObject::connect(&signalWatcher, &SignalWatcher::hangRequested, &device, &SimulatedDevice::hang);
    const int status = app.exec();

    // Comes before the dump, so the path is withdrawn even if the dump fails. The final dump
    // replaces the files of the initial one.
    withdraw(options);
    if (!options.dumpDir.isEmpty() && !device.state().dump(options.dumpDir)) {
        err << "zeltra-sim: cannot write the state to " << options.dumpDir << '\n';
        return 1;
    }
    return status;
}
