// SPDX-License-Identifier: GPL-3.0-or-later
#include "libpqwriters.h"

#include "storage/localstoragepostgres.h"
#include "support/postgresserver.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace
{

#ifdef LIBPQ_WRITER_PATH
// The statements with libpq's $1, $2… where the store's driver takes ?, as it sends them to the server.
QStringList numberedParameters(const QStringList &statements)
{
    QStringList numbered;
    for (const QString &statement : statements) {
        QString text;
        // Starts again for each statement, so "VALUES (?, ?)" becomes "VALUES ($1, $2)" in every
        // one of them.
        int parameter = 0;
        for (const QChar c : statement)
            text += c == QLatin1Char('?') ? QStringLiteral("$%1").arg(++parameter) : QString(c);
        numbered.append(text);
    }
    return numbered;
}

// The order is that of the program's argv. It accepts exactly six arguments, so pollStatements()
// has to give a single statement; with more, the program prints its usage and exits with 2.
QStringList arguments(const PostgresServer &server, const QString &serial, int stations, int polls, qint64 first)
{
    return QStringList { QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 options='-c search_path=zeltra'")
                             .arg(server.socketFolder())
                             .arg(server.port())
                             .arg(server.userName(), server.databaseName()),
                         serial, QString::number(stations), QString::number(polls), QString::number(first) }
        + numberedParameters(LocalStoragePostgres::pollStatements());
}

// The next line it writes; empty when it ended first.
QByteArray nextLine(QProcess &writer)
{
    // waitForReadyRead() without a timeout returns false once the process has ended, which ends
    // the loop; readLine() then takes whatever is left.
    while (!writer.canReadLine() && writer.waitForReadyRead(-1)) {
    }
    return writer.readLine().trimmed();
}

double monotonicSeconds()
{
    // The same clock as the program's. It is common to all processes of the machine, so readings
    // from both sides can be subtracted.
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Each poll's microseconds, a line each, once it may go.
bool readLatencies(QProcess &writer, LibpqWriters::Run &run)
{
    // The program holds its times back until it gets this line. Waiting for its end also gathers
    // its output, so a long list does not block it on a full pipe.
    writer.write("done\n");
    writer.waitForBytesWritten(-1);
    writer.closeWriteChannel();
    if (!writer.waitForFinished(-1) || writer.exitStatus() != QProcess::NormalExit || writer.exitCode() != 0) {
        run.error = QString::fromLocal8Bit(writer.readAllStandardError());
        return false;
    }
    // nextLine() has already taken the "ready" and end time lines, so only latencies remain. The
    // piece after the last newline is empty and skipped.
    for (const QByteArray &line : writer.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            run.latenciesUs.append(line.toDouble());
    }
    return true;
}
#endif

} // namespace

bool LibpqWriters::available()
{
#ifdef LIBPQ_WRITER_PATH
    return true;
#else
    return false;
#endif
}

// Takes the processes through the program's dialogue in step: all say "ready", all get "go", all
// report their end time, and only then does each get the line that lets it print its latencies and
// exit. Built without the program, it sets the error and calls neither callback.
LibpqWriters::Run LibpqWriters::run(const PostgresServer &server, const QString &prefix, int writers, int stations,
                                    int polls, qint64 firstMsecs, const std::function<void()> &started,
                                    const std::function<void()> &finished)
{
    Run run;
#ifdef LIBPQ_WRITER_PATH
    // The polls' months, as the store makes them before its first poll of a month.
    server.query({ QStringLiteral("SELECT zeltra.make_partitions(to_timestamp(%1 / 1000.0), 2)").arg(firstMsecs) },
                 &run.error);
    std::vector<std::unique_ptr<QProcess>> processes;
    // With fewer stations than writers only as many processes start as there are stations, so none
    // is left without work.
    for (int w = 0; w < writers && w < stations; ++w) {
        // Ten stations over four writers give 3, 3, 2 and 2.
        const int own = stations / writers + (w < stations % writers ? 1 : 0);
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(QStringLiteral(LIBPQ_WRITER_PATH),
                                arguments(server, QStringLiteral("%1-%2").arg(prefix).arg(w + 1), own, polls,
                                          firstMsecs));
        // Counted from what each process is asked to store, not from what it reports.
        run.polls += qint64(own) * polls;
    }
    // Each is connected and prepared before any stores.
    for (auto &process : processes) {
        // A process that ended early gives an empty line here, and what it wrote to stderr becomes
        // the run's error.
        if (nextLine(*process) != "ready")
            run.error = QString::fromLocal8Bit(process->readAllStandardError());
    }
    started();
    // Read before the first "go" is written, so that no process can start ahead of it.
    const double go = monotonicSeconds();
    // Written through at once: a process's pipe is otherwise only fed while it is waited for.
    for (auto &process : processes) {
        process->write("go\n");
        process->waitForBytesWritten(-1);
    }
    // Each line is the clock at that process's last poll, so the order of reading does not matter.
    // With go at 100.0 and ends at 112.5 and 113.0 the run took 13.0 s.
    for (auto &process : processes)
        run.seconds = std::max(run.seconds, nextLine(*process).toDouble() - go);
    // Has to come before readLatencies(), which lets the processes close their sessions.
    finished();
    for (auto &process : processes) {
        if (!readLatencies(*process, run))
            break;
    }
#else
    Q_UNUSED(server)
    Q_UNUSED(prefix)
    Q_UNUSED(writers)
    Q_UNUSED(stations)
    Q_UNUSED(polls)
    Q_UNUSED(firstMsecs)
    Q_UNUSED(started)
    Q_UNUSED(finished)
    run.error = QStringLiteral("built without libpq-dev");
#endif
    return run;
}
