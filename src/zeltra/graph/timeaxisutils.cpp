// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/timeaxisutils.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace
{

constexpr qint64 day = 24 * 3600;
constexpr int fewestTicks = 2;
constexpr int mostTicks = 12;

QString withoutSeconds(QString format)
{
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

int TimeAxisUtils::tickCount(qreal axisWidth, qreal labelWidth, qreal gap)
{
    if (labelWidth + gap <= 0)
        return mostTicks;
    const int fitting = static_cast<int>(std::floor(axisWidth / (labelWidth + gap))) + 1;
    return std::clamp(fitting, fewestTicks, mostTicks);
}
