// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/timeinput.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace
{

// Turns a wall-clock time or an ISO text into a UTC instant. Text with an offset is converted
// directly; other text is reduced to its date and clock time, for which instantsOf tries the local
// zone's nearby offsets. That gives no instant, one or several in ascending order, and the End
// argument picks the first or the last. An invalid QDateTime stands for failure.
constexpr qint64 dayMSecs = 86400000;

int localOffsetAt(qint64 utcMSecs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMSecs, Qt::LocalTime).offsetFromUtc();
}

// The offsets in force within a day of the wall-clock time: every instant it may name.
QVector<qint64> instantsOf(qint64 wallMSecs)
{
    QVector<qint64> instants;
    for (const qint64 probe : { wallMSecs - dayMSecs, wallMSecs, wallMSecs + dayMSecs }) {
        const int offset = localOffsetAt(probe);
        const qint64 instant = wallMSecs - qint64(offset) * 1000;
        // An offset counts if it is in force at the instant it leads to. For 02:30 on clocks going
        // from +1 to +2 hours, the candidates 01:30 and 00:30 UTC both fail; going back from +2 to
        // +1, both hold.
        if (localOffsetAt(instant) == offset && !instants.contains(instant))
            instants.append(instant);
    }
    std::sort(instants.begin(), instants.end());
    return instants;
}

} // namespace

QDateTime TimeInput::fromLocal(const QDate &date, const QTime &time, End end)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    const QVector<qint64> instants = instantsOf(QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch());
    if (instants.isEmpty())
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(end == End::First ? instants.first() : instants.last(), Qt::UTC);
}

QDateTime TimeInput::fromLocal(const QDateTime &wallClock, End end)
{
    return fromLocal(wallClock.date(), wallClock.time(), end);
}

QDateTime TimeInput::fromText(const QString &text, End end, QString *problem)
{
    // The T has to come first, or the hyphens of a plain date could pass for an offset.
    static const QRegularExpression offset(QStringLiteral("T[^Z+-]*(Z|[+-]\\d\\d(:?\\d\\d)?)$"));
    if (offset.match(text).hasMatch())
        return QDateTime::fromString(text, Qt::ISODate).toUTC();
    // Read as if in UTC, so that a time the local clocks skip still reads.
    QDateTime wall = QDateTime::fromString(text, Qt::ISODate);
    if (!wall.isValid() && text.contains(QLatin1Char('T')))
        wall = QDateTime::fromString(text + QLatin1Char('Z'), Qt::ISODate);
    if (!wall.isValid())
        return QDateTime();
    const QDateTime instant = fromLocal(wall.date(), wall.time(), end);
    if (!instant.isValid() && problem) {
        const qint64 wallMSecs = QDateTime(wall.date(), wall.time(), Qt::UTC).toMSecsSinceEpoch();
        // The offset of the day before makes the skipped time a real instant to suggest:
        // 02:30+01:00 is 03:30 on clocks already at +02:00.
        const QDateTime before(wall.date(), wall.time(), Qt::OffsetFromUTC, localOffsetAt(wallMSecs - dayMSecs));
        *problem = tr("%1 does not exist in the time zone %2: the clocks skip it; give the time with its "
                      "offset, such as %3")
                       .arg(text, QString::fromUtf8(QTimeZone::systemTimeZoneId()), before.toString(Qt::ISODate));
    }
    return instant;
}
