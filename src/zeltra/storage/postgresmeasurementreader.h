// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/measurementreader.h"

#include <QDateTime>
#include <QMap>
#include <QSqlDatabase>
#include <QStringList>

#include <memory>

class QSqlQuery;

// One query over the whole range, the pivot done by the server, its rows fetched one at a time: the
// server plans the range as a whole, and what the client holds is one batch. The query runs on a
// connection of its own, which the store's other statements would otherwise end.
class PostgresMeasurementReader : public MeasurementReader
{
public:
    // names: those that have an id in typeIds are read.
    PostgresMeasurementReader(const QSqlDatabase &database, qint64 deviceId, const QDateTime &from,
                              const QDateTime &to, const QStringList &names, const QMap<QString, qint64> &typeIds);
    ~PostgresMeasurementReader() override;

    QVector<MeasurementRecord> next(int polls) override;
    QString errorText() const override;

private:
    bool start();

    QString connectionName;
    QSqlDatabase connection;
    std::unique_ptr<QSqlQuery> query;
    qint64 deviceId;
    qint64 from;
    qint64 to;
    QStringList columnNames;
    QVector<qint64> columnTypes;
    QString error;
    bool started = false;
    bool ended = false;
};
