// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>

#include <atomic>
#include <memory>

class PostgresServer;
class QThread;

// What a server does while writers store: what its client sessions wait on (pg_stat_activity) and which
// locks they wait for (pg_locks), sampled every few milliseconds on a connection of its own; the WAL it
// wrote (pg_current_wal_lsn()) and the CPU time of all its processes (/proc), between start() and stop().
class ServerMonitor
{
public:
    explicit ServerMonitor(const PostgresServer &server);
    ~ServerMonitor();
    ServerMonitor(const ServerMonitor &) = delete;
    ServerMonitor &operator=(const ServerMonitor &) = delete;

    void start();
    void stop();

    double walBytes() const { return walAtStop - walAtStart; }
    double serverCpuSeconds() const { return serverCpuAtStop - serverCpuAtStart; }
    // This process's own, the writers' threads among it.
    double clientCpuSeconds() const { return clientCpuAtStop - clientCpuAtStart; }
    int samples() const { return sampleCount; }
    // Session states and wait events summed over the samples, with the share of client sessions in each, the
    // largest first, and the locks waited for the same way: one text each for the report.
    QString waitsText() const;
    QString lockWaitsText() const;

private:
    void sample();
    // Client sessions seen over all samples.
    qint64 sessionsSampled() const;
    double walPosition() const;
    double serverCpu() const;
    static double ownCpu();

    const PostgresServer &server;
    qint64 postmasterPid = 0;
    double walAtStart = 0;
    double walAtStop = 0;
    double serverCpuAtStart = 0;
    double serverCpuAtStop = 0;
    double clientCpuAtStart = 0;
    double clientCpuAtStop = 0;
    int sampleCount = 0;
    QMap<QString, qint64> waits;
    QMap<QString, qint64> lockWaits;
    std::atomic<bool> stopping { false };
    std::unique_ptr<QThread> sampler;
};
