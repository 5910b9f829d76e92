// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class LocalStorageSqlite;

// Measurement databases of benchmark size, written the way the tool's own store lays them out.
class BenchDatabase
{
public:
    static constexpr int minutesPerYear = 525600;
    // The device every generated poll belongs to.
    static constexpr qint64 deviceId = 1;

    // The eight values of every poll.
    static QStringList measurementNames();

    // Writes a new file at path: one device, `polls` polls one minute apart ending at lastPoll, each with
    // the eight values, in one transaction. Call it while no LocalStorageSqlite exists (it borrows the
    // default connection); false if the file exists or cannot be written.
    static bool create(const QString &path, const QDateTime &lastPoll, int polls = minutesPerYear);
    // Opens the file as the window and zelto-cli do: its summary brought up to date by the upgrade job.
    static bool openUpToDate(LocalStorageSqlite &storage, const QString &path);
};
