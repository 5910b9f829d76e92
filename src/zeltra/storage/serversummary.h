// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The graph's reads of a server, after a span table (first, last): the server stores only the longest
// intervals, packed a row per device, bucket and layout, and makes the shorter ones from the polls, whose key
// index serves one device's range. Each read takes the device's id as its one parameter.
class ServerSummary
{
public:
    // Rows of bucket, type id and the first, lowest, highest and last time and value, of the intervals of the
    // length given (milliseconds) whose bucket numbers lie in a span: stored ones, or made from the polls.
    static QString intervals(bool stored, qint64 length);
    // Rows of time, type id and value of the valid values in the spans of times.
    static QString values();

private:
    static QString storedIntervals(qint64 length);
    static QString madeIntervals(qint64 length);
};
