// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the server runs by itself around the poll table: the monthly partitions made ahead, the packed
// summary of the longest graph interval and the newest values kept by statement triggers, the corrections
// after another program's UPDATE, DELETE or TRUNCATE. All run as the schema's owner, so that a station needs
// INSERT alone, and none changes a stored poll.
class PollUpkeep
{
public:
    // The functions and triggers, made again on every install.
    static QStringList statements();
    // The summary's bucket start of a poll's time, as the server computes it.
    static QString bucketStart(const QString &time);
    // The poll's time in milliseconds since 1970, and back.
    static QString milliseconds(const QString &time);
    static QString timeOf(const QString &milliseconds);
    // Whether a station may make the month of the time (ms since 1970), as zeltra.make_partitions decides.
    static bool stationMayMakeMonth(qint64 milliseconds);
    static int firstStationYear();
    static int endStationYear();

private:
    static QStringList partitionFunction();
    // The summary rows of the buckets the polls of source fall in, merged with those stored.
    static QString summaryMerge(const QString &source);
    static QString latestMerge(const QString &source);
    static QString lockDevices(const QString &source);
    // For the polls an UPDATE or DELETE touched: their buckets and newest values made again.
    static QString resummarise(const QString &touched);
    static QStringList triggers();
};
