// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

// How the time axis labels a range so that every label is whole.
class TimeAxisUtils
{
public:
    // The time of day for up to a day, the date and time for up to a week, the date beyond; in the
    // locale's short formats, as the rest of the program shows times, without seconds.
    static QString labelFormat(const QDateTime &from, const QDateTime &to, const QLocale &locale = QLocale());
    // The ticks' labels in that format; within a day (a zoomed view) the first label and the first of
    // each new day carry the date as well, so that the axis never loses it.
    static QStringList labels(const QVector<qint64> &ticks, qint64 from, qint64 to, const QLocale &locale = QLocale());
    // The widest form a label of the range takes.
    static QString widestFormat(qint64 from, qint64 to, const QLocale &locale = QLocale());
    // The ticks of a range (UTC milliseconds) on round local times: whole minutes, hours, days, months or
    // years, the finest step whose labels of this width (gap included) fit the axis side by side.
    static QVector<qint64> ticks(qint64 from, qint64 to, qreal axisWidth, qreal labelWidth);
};
