// SPDX-License-Identifier: GPL-3.0-or-later
#include "servermonitor.h"

#include "support/postgresserver.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <numeric>

#include <sys/resource.h>
#include <unistd.h>

namespace
{

// An active session is named by its wait, such as "LWLock:WALWrite", or "running" without one;
// others by their state, such as "idle ClientRead". The coalesce calls are needed because joining
// text with NULL gives NULL. The sampler's own session is left out.
const QString waitsQuery = QStringLiteral(
    "SELECT CASE WHEN state = 'active' THEN coalesce(wait_event_type || ':' || wait_event, 'running') "
    "ELSE coalesce(state, '?') || coalesce(' ' || wait_event, '') END, count(*) FROM pg_stat_activity WHERE "
    "backend_type = 'client backend' AND pid <> pg_backend_pid() GROUP BY 1");
// A left join, since some locks have no relation: a wait for another transaction shows as
// "transactionid ShareLock".
const QString lockWaitsQuery = QStringLiteral(
    "SELECT l.locktype || ' ' || l.mode || coalesce(' on ' || c.relname, ''), count(*) FROM pg_locks l LEFT JOIN "
    "pg_class c ON c.oid = l.relation WHERE NOT l.granted GROUP BY 1");

// The fields of /proc/PID/stat after the command's name: the state first.
QList<QByteArray> statFields(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The command's name stands in parentheses and may itself hold spaces or parentheses, so the
    // split starts after the last one. Index 1 is then the parent's pid, 11 and 12 the process's
    // own user and system ticks, 13 and 14 those of its ended children.
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

QString shares(const QMap<QString, qint64> &counts, qint64 total)
{
    QList<QPair<qint64, QString>> sorted;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        sorted.append({ it.value(), it.key() });
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList parts;
    // Three of eight give "37.5 %". The total is raised to at least 1 so that it can be divided
    // by.
    for (const auto &entry : qAsConst(sorted))
        parts << QStringLiteral("%1 %2 %").arg(entry.second).arg(100.0 * entry.first / qMax<qint64>(total, 1), 0, 'f', 1);
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QLatin1String(", "));
}

} // namespace

ServerMonitor::ServerMonitor(const PostgresServer &server)
    : server(server)
{
    // A session's process is a child of the postmaster, so the parent of the one answering here is
    // the pid that serverCpu() needs. As it is looked up in /proc, the server must run on this
    // machine.
    const qint64 backend = server.query({ QStringLiteral("SELECT pg_backend_pid()") }).value(0).toLongLong();
    postmasterPid = statFields(QString::number(backend)).value(1).toLongLong();
}

ServerMonitor::~ServerMonitor()
{
    // The sampling thread uses this object's members, so it has to end before they are destroyed.
    stop();
}

void ServerMonitor::start()
{
    sampleCount = 0;
    waits.clear();
    lockWaits.clear();
    // The readings at the start are taken before the sampler runs and those at the stop after it
    // ended, so the sampler's own work is part of both CPU figures.
    walAtStart = walPosition();
    serverCpuAtStart = serverCpu();
    clientCpuAtStart = ownCpu();
    stopping = false;
    sampler.reset(QThread::create([this] { sample(); }));
    sampler->start();
}

void ServerMonitor::stop()
{
    // Without a start, or on a second stop, nothing happens and the earlier figures stay.
    if (!sampler)
        return;
    stopping = true;
    // The maps and the sample count are written by the thread without a lock, so they are to be
    // read only after this.
    sampler->wait();
    sampler.reset();
    clientCpuAtStop = ownCpu();
    serverCpuAtStop = serverCpu();
    walAtStop = walPosition();
}

QString ServerMonitor::waitsText() const
{
    return shares(waits, sessionsSampled());
}

QString ServerMonitor::lockWaitsText() const
{
    // The share is of all sessions seen, not of the waiting locks: 3 waits over 5 samples of 4
    // sessions are 15 %.
    return shares(lockWaits, sessionsSampled());
}

qint64 ServerMonitor::sessionsSampled() const
{
    return std::accumulate(waits.cbegin(), waits.cend(), qint64(0));
}

void ServerMonitor::sample()
{
    // The address keeps the connection names of two monitors apart.
    const QString name = QStringLiteral("server-monitor-%1").arg(quintptr(this));
    {
        // Opened in the sampling thread, which is the one that uses it. The block makes the query
        // and the connection go before removeDatabase(), which must not find them in use.
        QSqlDatabase db = server.session(name);
        QSqlQuery query(db);
        while (!stopping) {
            for (const auto &pair : { qMakePair(&waitsQuery, &waits), qMakePair(&lockWaitsQuery, &lockWaits) }) {
                if (!query.exec(*pair.first))
                    break;
                while (query.next())
                    (*pair.second)[query.value(0).toString()] += query.value(1).toLongLong();
            }
            ++sampleCount;
            // A sample every 20 ms keeps the sampler's own share of the server small.
            QThread::msleep(20);
        }
    }
    QSqlDatabase::removeDatabase(name);
}

double ServerMonitor::walPosition() const
{
    // The distance from position 0/0 turns the log position into a number of bytes, so that two
    // readings can be subtracted.
    return server.query({ QStringLiteral("SELECT pg_wal_lsn_diff(pg_current_wal_lsn(), '0/0')") }).value(0).toDouble();
}

// The postmaster's time with its ended children's, then every child still there.
double ServerMonitor::serverCpu() const
{
    const QList<QByteArray> own = statFields(QString::number(postmasterPid));
    // When a session ends and the postmaster has collected it, its ticks move into indexes 13 and
    // 14 here, so they are not lost between two readings.
    qint64 ticks = own.value(11).toLongLong() + own.value(12).toLongLong() + own.value(13).toLongLong()
        + own.value(14).toLongLong();
    // Entries that are no process, and processes that have just ended, give no fields and so a
    // parent of 0.
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QList<QByteArray> fields = statFields(pid);
        if (fields.value(1).toLongLong() == postmasterPid)
            ticks += fields.value(11).toLongLong() + fields.value(12).toLongLong();
    }
    // Ticks to seconds: 250 ticks at 100 a second are 2.5.
    return double(ticks) / sysconf(_SC_CLK_TCK);
}

double ServerMonitor::ownCpu()
{
    // RUSAGE_SELF covers all threads of this process but not its child processes.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
