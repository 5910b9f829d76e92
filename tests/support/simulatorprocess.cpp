// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/simulatorprocess.h"

#include "support/eventloopwait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{

constexpr int startTimeoutMs = 10000;
// Also the longest receivedSoFar() waits for its mark.
constexpr int stopTimeoutMs = 10000;

// Turns the transcript's escapes back into bytes: the six characters a\x41b become "aAb". A
// backslash before any other character stands for that character, so a doubled one gives a single
// one.
QByteArray unescape(const QByteArray &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is copied as it is.
        if (text.at(i) != '\\' || i + 1 >= text.size()) {
            bytes += text.at(i);
            continue;
        }
        const char code = text.at(++i);
        if (code == 'r') {
            bytes += '\r';
        } else if (code == 'n') {
            // i stands on the x here, and both digits must still lie within the text; if not, the
            // x itself is kept.
            bytes += '\n';
        } else if (code == 'x' && i + 2 < text.size()) {
            bytes += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            bytes += code;
        }
    }
    return bytes;
}

} // namespace

SimulatorProcess::~SimulatorProcess()
{
    stop();
}

bool SimulatorProcess::start(const QStringList &options)
{
    return launch(QStringLiteral(ZELTRA_SIM_PATH), options);
}

bool SimulatorProcess::startAs(uint user, uint group, const QStringList &options)
{
    // The simulator writes its dumps and transcript here after it has changed user, so the folder
    // has to belong to that user first.
    if (!folder.isValid() || ::chown(QFile::encodeName(folder.path()).constData(), user, group) != 0)
        return false;
    // setpriv replaces itself with the simulator, so the process id stays the same and the signals
    // sent below reach the simulator.
    return launch(QStringLiteral("setpriv"),
                  QStringList { QStringLiteral("--reuid=%1").arg(user),
                                QStringLiteral("--regid=%1").arg(group), QStringLiteral("--clear-groups"),
                                QStringLiteral(ZELTRA_SIM_PATH) }
                      + options);
}

bool SimulatorProcess::launch(const QString &program, const QStringList &arguments)
{
    // A second start while one is running is refused; after stop() the object can be started
    // again.
    if (!folder.isValid() || process.state() != QProcess::NotRunning)
        return false;
    // Error messages go straight to the test's own output, and standard output is left for the
    // line with the port.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program,
                  arguments
                      + QStringList { QStringLiteral("--parent"), QString::number(QCoreApplication::applicationPid()),
                                      QStringLiteral("--dump-dir"), folder.path(),
                                      QStringLiteral("--transcript"),
                                      folder.filePath(QStringLiteral("transcript.txt")) });
    // One deadline for the whole wait, so output that trickles in without a line end cannot
    // stretch it.
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!process.canReadLine()) {
        // Ends the wait when the simulator has quit or the time is up; stop() then clears away
        // what may still run.
        if (process.state() == QProcess::NotRunning
            || !process.waitForReadyRead(int(deadline.remainingTime()))) {
            stop();
            return false;
        }
    }
    port = QString::fromLocal8Bit(process.readLine().trimmed());
    return !port.isEmpty();
}

bool SimulatorProcess::stop()
{
    // Not running, it answers for the last run, so a crash before this call still shows as false.
    // If none was ever started the answer is true.
    if (process.state() == QProcess::NotRunning)
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    process.terminate();
    if (!process.waitForFinished(stopTimeoutMs)) {
        // A simulator that ignores the request to end is killed, and the stop counts as failed.
        // The wait after it has no limit, as a kill cannot be refused.
        process.kill();
        process.waitForFinished(-1);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// True means the signal was sent, not that the simulator has already acted on it.
bool SimulatorProcess::powerCycle()
{
    return process.state() == QProcess::Running && ::kill(pid_t(process.processId()), SIGHUP) == 0;
}

bool SimulatorProcess::hang()
{
    return process.state() == QProcess::Running && ::kill(pid_t(process.processId()), SIGUSR1) == 0;
}

QByteArray SimulatorProcess::dump(const QString &name) const
{
    QFile file(QDir(folder.path()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray SimulatorProcess::receivedSoFar() const
{
    // A control byte the device ignores without an echo, written behind whatever the line holds: once
    // the transcript has it, it has all that came before.
    static const QByteArray mark("\x15");
    const QString path = folder.filePath(QStringLiteral("transcript.txt"));
    QFileSystemWatcher watcher { QStringList { path } };
    // The terminal must not become the test's controlling one, and neither opening nor writing may
    // block when the other side does not read.
    const int descriptor = ::open(QFile::encodeName(port).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    const bool written = descriptor >= 0 && ::write(descriptor, mark.constData(), 1) == 1;
    if (descriptor >= 0)
        ::close(descriptor);
    if (!written || !EventLoopWait::until([&] { return received().contains(mark); }, stopTimeoutMs))
        return QByteArrayLiteral("(the simulator's line could not be read to its end)");
    // The transcript keeps the marks of earlier calls too, so every one is taken out, not just the
    // last.
    return received().replace(mark, QByteArray());
}

QStringList SimulatorProcess::setCommands() const
{
    QStringList commands;
    // Lines are split at the line feed, and trimming takes off a carriage return left before it.
    for (const QByteArray &line : received().split('\n')) {
        if (line.startsWith("set "))
            commands.append(QString::fromLatin1(line.trimmed()));
    }
    return commands;
}

QByteArray SimulatorProcess::transcript(const QByteArray &direction) const
{
    QFile file(folder.filePath(QStringLiteral("transcript.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes;
    // Each line: "<milliseconds> in|out <escaped bytes>".
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // Only the line end goes: blanks before it may be bytes that were sent.
        if (line.endsWith('\n'))
            line.chop(1);
        const int first = line.indexOf(' ');
        const int second = line.indexOf(' ', first + 1);
        // In "120 in set a" the first two spaces are at 3 and 6, so the direction is "in" and the
        // rest is "set a"; later spaces belong to the bytes. A line without both spaces is
        // skipped.
        if (first > 0 && second > first && line.mid(first + 1, second - first - 1) == direction)
            bytes += unescape(line.mid(second + 1));
    }
    return bytes;
}
