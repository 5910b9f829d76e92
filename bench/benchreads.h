// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QPair>
#include <QString>

class LocalStorage;
class QSqlDatabase;

// The reads the benchmarks time on a store: the graph's lines, the export and a dashboard's SQL.
class BenchReads
{
public:
    // loadLines of the range on 1000 columns, best of three: the time in ms and the points drawn; on columns of
    // the range as given, or fitted to the summary's intervals as the window fits them.
    static QPair<double, int> linesMs(LocalStorage &store, qint64 deviceId, qint64 from, qint64 to,
                                      bool fitted = false);
    // MeasurementExport of the range's eight values to a file, best of three: the time in ms and the rows.
    static QPair<double, qint64> exportMs(LocalStorage &store, qint64 deviceId, qint64 from, qint64 to,
                                          const QString &output);
    // Best of `runs`, every row fetched; the rows as text, a line each. -1 when the query fails.
    static double queryMs(QSqlDatabase &db, const QString &statement, QString &rows, int runs = 10);
    // The README's dashboard query of the server or of the file, the hourly one or the newest values, its now
    // the time given.
    static QString readmeQuery(bool onServer, bool hourly, const QDateTime &now);
};
