// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

#include <functional>

// A fleet of stations storing their minute polls of eight values on a server through the tool's store,
// compressed in time: every station's poll of a minute, then the next minute's, as fast as the writers go.
// Each writer is a thread with its own connection (its own LocalStoragePostgres) and every station-th
// station of the fleet; the writers connect and add their devices first, then all start together.
class FleetWriters
{
public:
    // Poll by poll, one transaction each, as a station stores them; or as push sends them, many polls of
    // the writer's stations to a transaction.
    enum class Path { PollByPoll, Batch };

    struct Run {
        // From the common start to the last writer's last poll.
        double seconds = 0;
        qint64 polls = 0;
        int failures = 0;
        // Of every poll, or of every batch.
        QVector<double> latenciesUs;
    };

    FleetWriters(const QString &url, const QString &prefix, int stations, int writers, int minutes,
                 qint64 firstMsecs);

    // started runs in the caller's thread just before the writers start; finished once they all stored their
    // last poll, while they are still connected.
    Run run(Path path, const std::function<void()> &started, const std::function<void()> &finished);

    static constexpr int pushBatch = 200;

private:
    struct Writer;
    void write(Writer &writer, Path path) const;
    bool writePolls(Writer &writer) const;
    bool writeBatches(Writer &writer) const;

    QString url;
    QString prefix;
    int stations;
    int writers;
    int minutes;
    qint64 firstMsecs;
};
