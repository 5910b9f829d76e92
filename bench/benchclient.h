// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// The sqlite3 command-line client on a benchmark file: the same-run baselines.
class BenchClient
{
public:
    // SQLite's own count and sum over the value join of the range, without output formatting: best of three
    // runs in ms, -1 on failure.
    static double scanMs(const QString &path, qint64 deviceId, const QDateTime &from, const QDateTime &to);
    // `sqlite3 -csv` writing the range to a file as the export lays it out, a line per poll with its time
    // stamp and one column per type: best of three runs in ms.
    static double csvMs(const QString &path, qint64 deviceId, const QDateTime &from, const QDateTime &to,
                        int types, const QString &outputPath);
    // Runs statements on the file; false if the client fails.
    static bool run(const QString &path, const QString &sql);

private:
    static double bestRunMs(const QString &path, const QString &script, int runs);
};
