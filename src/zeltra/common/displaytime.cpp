// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/displaytime.h"

#include <QLocale>

// Converts to local time and applies one fixed pattern through the C locale, so the user's locale
// cannot change the result.
QString DisplayTime::format()
{
    return QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QString DisplayTime::text(const QDateTime &time)
{
    return time.isValid() ? QLocale::c().toString(time.toLocalTime(), format()) : QString();
}
