// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/timeaxisutils.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace
{

// In seconds, to match secsTo in labelFormat.
constexpr qint64 day = 24 * 3600;
constexpr qint64 minuteMSecs = 60 * 1000;
constexpr qint64 dayMSecs = day * 1000;

// A step of the ticks: minutes up to half a day, else days, else months.
struct Step {
    int minutes;
    int days;
    int months;

    // One of the three fields is set, the others are 0. A month counts as 30 days merely to
    // compare the step with a range; the ticks fall on real firsts of a month.
    qint64 mSecs() const { return minutes * minuteMSecs + days * dayMSecs + months * 30 * dayMSecs; }
};

// Finest first, since ticks takes the first step that fits. The minute steps divide a day evenly,
// so their ticks fall at the same times of day.
const Step steps[]
    = { { 1, 0, 0 },  { 2, 0, 0 },   { 5, 0, 0 },   { 10, 0, 0 },  { 15, 0, 0 },  { 30, 0, 0 },
        { 60, 0, 0 }, { 120, 0, 0 }, { 180, 0, 0 }, { 360, 0, 0 }, { 720, 0, 0 }, { 0, 1, 0 },
        { 0, 2, 0 },  { 0, 5, 0 },   { 0, 10, 0 },  { 0, 15, 0 },  { 0, 0, 1 },   { 0, 0, 2 },
        { 0, 0, 3 },  { 0, 0, 6 },   { 0, 0, 12 },  { 0, 0, 24 },  { 0, 0, 60 },  { 0, 0, 120 } };

// Whole multiples of the step in local time; across a change of the clocks the local offset of the start
// holds.
QVector<qint64> minuteTicks(qint64 from, qint64 to, qint64 step)
{
    const qint64 offset = qint64(QDateTime::fromMSecsSinceEpoch(from).offsetFromUtc()) * 1000;
    QVector<qint64> ticks;
    const qint64 local = from + offset;
    // Rounds up to the first multiple not before the start: for a quarter-hour step, 10:07 becomes
    // 10:15. A local time before 1970 has a negative remainder, where the division towards zero
    // has already rounded up.
    qint64 tick = (local / step + (local % step > 0 ? 1 : 0)) * step - offset;
    for (; tick <= to; tick += step)
        ticks.append(tick);
    return ticks;
}

// Local midnights on the first of a month and every `days` after it, none closer than a step to the next
// first.
bool isTickDay(const QDate &date, const Step &step)
{
    // With 10 days the ticks fall on the 1st, 11th and 21st; the 31st is left out, as 31 + 10
    // exceeds 32.
    if (step.days > 0)
        return (date.day() - 1) % step.days == 0 && (step.days == 1 || date.day() + step.days <= 32);
    // Months counted through the years, so that 24 gives January of the even years.
    const int month = (date.year() * 12 + date.month() - 1);
    return date.day() == 1 && month % step.months == 0;
}

// Only the tick days are converted from local time, which costs a time zone look-up each.
QVector<qint64> dayTicks(qint64 from, qint64 to, const Step &step)
{
    QVector<qint64> ticks;
    const QDate last = QDateTime::fromMSecsSinceEpoch(to).date();
    for (QDate date = QDateTime::fromMSecsSinceEpoch(from).date(); date <= last; date = date.addDays(1)) {
        if (!isTickDay(date, step))
            continue;
        const qint64 midnight = QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch();
        // The first day's midnight may lie before the range.
        if (midnight >= from && midnight <= to)
            ticks.append(midnight);
    }
    return ticks;
}

QString withoutSeconds(QString format)
{
    // Takes the separator along: HH:mm:ss becomes HH:mm.
    return format.remove(QRegularExpression(QStringLiteral("[:.]?s+"))).trimmed();
}

}

QString TimeAxisUtils::labelFormat(const QDateTime &from, const QDateTime &to, const QLocale &locale)
{
    const qint64 span = std::abs(from.secsTo(to));
    const QString time = withoutSeconds(locale.timeFormat(QLocale::ShortFormat));
    if (span <= day)
        return time;
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    if (span <= 7 * day)
        return date + QLatin1Char(' ') + time;
    return date;
}

QStringList TimeAxisUtils::labels(const QVector<qint64> &ticks, qint64 from, qint64 to, const QLocale &locale)
{
    const QString format = labelFormat(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to), locale);
    const QString dated = widestFormat(from, to, locale);
    QStringList texts;
    // Null at first, so the first tick differs from it and gets the date.
    QDate previous;
    for (const qint64 tick : ticks) {
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(tick);
        texts.append(locale.toString(time, time.date() == previous ? format : dated));
        previous = time.date();
    }
    return texts;
}

QString TimeAxisUtils::widestFormat(qint64 from, qint64 to, const QLocale &locale)
{
    const QString format = labelFormat(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to), locale);
    if (std::abs(to - from) > dayMSecs)
        return format;
    return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + format;
}

QVector<qint64> TimeAxisUtils::ticks(qint64 from, qint64 to, qreal axisWidth, qreal labelWidth)
{
    if (to <= from)
        return {};
    // Six hours on 600 pixels with labels of 60 leave room for 10: half-hour steps would need 12,
    // so hours are taken. The lower limit on the label width avoids a division by zero.
    const qreal fitting = std::max<qreal>(axisWidth / std::max<qreal>(labelWidth, 1), 1);
    const Step *step = std::begin(steps);
    while (step + 1 != std::end(steps) && qreal(to - from) / step->mSecs() > fitting)
        ++step;
    // A local day can last 23 or 25 hours, so longer steps go by the calendar, not by a fixed
    // length.
    if (step->minutes > 0)
        return minuteTicks(from, to, step->minutes * minuteMSecs);
    return dayTicks(from, to, *step);
}
