// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/measurementreading.h"
#include "storage/measurementmetadata.h"
#include "storage/sqlstatement.h"
#include "storage/storeddevice.h"

#include <QMap>
#include <QSqlDatabase>
#include <QVector>

#include <functional>

class QSqlError;
class QSqlQuery;

// What the file and the server store alike, on either engine's connection: the same statements on the same
// four tables.
class LocalStorageRows
{
public:
    // Runs the statement on the query, or with none the query as it was prepared; the text says what for.
    using Execute = std::function<bool(QSqlQuery &, const SqlStatement &, const QString &)>;
    using AddType = std::function<bool(const QString &, qint64 &)>;

    // Runs work in one transaction; on failure rolls back and restores the type cache. A begin statement
    // given (SQLite's "BEGIN IMMEDIATE") opens the transaction instead of the driver's own. A begin or
    // commit that fails leaves its error in failure, when given.
    static bool inTransaction(QSqlDatabase &database, QMap<QString, qint64> &typeIds,
                              const std::function<bool()> &work, const QString &begin = QString(),
                              QSqlError *failure = nullptr);
    // The valid readings; a name not in typeIds is added through addType.
    static bool insertValues(QSqlDatabase &database, const Execute &execute, qint64 measurementId,
                             const QVector<MeasurementReading> &readings,
                             const QMap<QString, qint64> &typeIds, const AddType &addType);
    // pollTimeAfter on the tables as both stores name them.
    static QDateTime pollTimeAfter(QSqlDatabase &database, const Execute &execute, qint64 deviceId,
                                   const QDateTime &from, int skipped);
    static QMap<qint64, MeasurementMetadata> loadMetadata(QSqlDatabase &database, const Execute &execute,
                                                            qint64 deviceId);
    // From id, model, serial, sw_version, hw_version, first and last poll time.
    static StoredDevice device(const QSqlQuery &query);
};
