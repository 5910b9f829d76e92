// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

// A point in time a person gives, on the command line or in a date field. An ISO 8601 time with an
// offset (Z, +01:00) is exact; one without is the local wall-clock time. A local time the clocks skip
// in spring names no instant; one that comes twice in autumn is taken whole: the first end of a range
// at its first instant, the last end at its last.
class TimeInput
{
    Q_DECLARE_TR_FUNCTIONS(TimeInput)

public:
    enum class End { First, Last };

    // In UTC; invalid when the text is no ISO 8601 time, or (with problem saying so) a local time that
    // does not exist.
    static QDateTime fromText(const QString &text, End end, QString *problem = nullptr);
    // In UTC; invalid when the clocks skip that local time.
    static QDateTime fromLocal(const QDate &date, const QTime &time, End end);
    // The same for a date field's value, by its date and clock time.
    static QDateTime fromLocal(const QDateTime &wallClock, End end);
};
