// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/postgresarray.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

// Joins numbers with commas inside braces, the text PostgreSQL reads as an array: 1, 2 and 3
// become {1,2,3}, and an empty vector becomes {}. The overload for doubles builds the same form
// and spells out the non-finite values itself.
QString PostgresArray::of(const QVector<qint64> &numbers)
{
    QStringList items;
    items.reserve(numbers.size());
    for (const qint64 number : numbers)
        items.append(QString::number(number));
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString PostgresArray::of(const QVector<double> &values)
{
    QStringList items;
    items.reserve(values.size());
    for (const double value : values) {
        // NaN and the infinities have no digits to print, so they get PostgreSQL's own names.
        if (std::isnan(value))
            items.append(QStringLiteral("NaN"));
        else if (std::isinf(value))
            items.append(value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
        else
            items.append(QString::number(value, 'g', QLocale::FloatingPointShortest));
    }
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}
