// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

#include <functional>

class PostgresServer;

// bench/libpqwriter.c as writers of their own, a process and a connection each, started together.
class LibpqWriters
{
public:
    struct Run {
        // From the common start to the last writer's last poll.
        double seconds = 0;
        qint64 polls = 0;
        QVector<double> latenciesUs;
        QString error;
    };

    // Whether the program was built (it needs libpq-dev).
    static bool available();
    // `writers` processes sharing `stations` stations (the first ones one more when they do not divide),
    // each station `polls` polls a minute apart after firstMsecs, with the store's own statements. started
    // runs once all are connected, just before they start; finished once all stored their last poll, while
    // they are still connected.
    static Run run(const PostgresServer &server, const QString &prefix, int writers, int stations, int polls,
                   qint64 firstMsecs, const std::function<void()> &started = [] {},
                   const std::function<void()> &finished = [] {});
};
