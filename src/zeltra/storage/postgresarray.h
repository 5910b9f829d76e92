// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Array literals for one statement parameter, so that a poll's rows go to the server in one statement
// instead of one statement per row. Numbers only: no text that would need quoting.
class PostgresArray
{
public:
    static QString of(const QVector<qint64> &numbers);
    // Each value exactly, in the shortest text that reads back the same.
    static QString of(const QVector<double> &values);
    // A value left out is NULL.
    static QString of(const QVector<std::optional<double>> &values);
    // An array of the array literals given, for a text[] parameter each of whose items is cast to an array.
    static QString ofArrays(const QStringList &arrays);
};
