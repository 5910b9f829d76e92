// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/localnumber.h"

#include <QLocale>

namespace
{

QLocale language()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

QString LocalNumber::text(double value)
{
    return language().toString(value, 'g', 6);
}

QString LocalNumber::shown(const QString &deviceText)
{
    bool ok = false;
    QLocale::c().toDouble(deviceText, &ok);
    if (!ok)
        return deviceText;
    QString text = deviceText;
    return text.replace(QLatin1Char('.'), language().decimalPoint());
}

QString LocalNumber::toDevice(const QString &typed)
{
    const QLocale locale = language();
    bool ok = false;
    locale.toDouble(typed, &ok);
    if (!ok)
        return typed;
    QString text = typed.trimmed();
    return text.replace(locale.decimalPoint(), QLatin1Char('.'));
}
