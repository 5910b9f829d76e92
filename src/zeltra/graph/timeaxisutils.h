// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// How the time axis labels a range so that every label is whole.
class TimeAxisUtils
{
public:
    // The time of day for up to a day, the date and time for up to a week, the date beyond; in the
    // locale's short formats, as the rest of the program shows times, without seconds.
    static QString labelFormat(const QDateTime &from, const QDateTime &to, const QLocale &locale = QLocale());
    // As many ticks as labels of this width fit side by side, with a gap, along the axis.
    static int tickCount(qreal axisWidth, qreal labelWidth, qreal gap);
};
