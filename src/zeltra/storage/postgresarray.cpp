// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/postgresarray.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

// Writes vectors of numbers as the text of PostgreSQL array literals, so that {1,2,3} can be bound
// as one parameter. Each overload turns its items into strings in order and joins them with commas
// inside braces; an empty vector gives {}. Doubles pass through one formatting helper, and
// ofArrays wraps finished literals into an outer one.
QString PostgresArray::of(const QVector<qint64> &numbers)
{
    QStringList items;
    items.reserve(numbers.size());
    for (const qint64 number : numbers)
        items.append(QString::number(number));
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

namespace
{

QString number(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Shortest form that reads back the same: 0.1 stays 0.1, where 17 digits would give
    // 0.10000000000000001.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString joined(const QStringList &items)
{
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

QString PostgresArray::of(const QVector<double> &values)
{
    QStringList items;
    items.reserve(values.size());
    for (const double value : values)
        items.append(number(value));
    return joined(items);
}

QString PostgresArray::of(const QVector<std::optional<double>> &values)
{
    QStringList items;
    items.reserve(values.size());
    // An unset value keeps its place as a bare NULL, so that later items don't shift against
    // parallel arrays.
    for (const std::optional<double> &value : values)
        items.append(value ? number(*value) : QStringLiteral("NULL"));
    return joined(items);
}

QString PostgresArray::ofArrays(const QStringList &arrays)
{
    QStringList items;
    items.reserve(arrays.size());
    // The quotes keep an inner literal's commas and braces from being read as the outer array's:
    // {1,2} and {3} become {"{1,2}","{3}"}. Nothing is escaped, so the items must hold no quote or
    // backslash.
    for (const QString &array : arrays)
        items.append(QLatin1Char('"') + array + QLatin1Char('"'));
    return joined(items);
}
