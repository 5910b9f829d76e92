// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/postgresmeasurementreader.h"

#include "storage/sqlstatement.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace
{

QString nextConnectionName()
{
    static QAtomicInteger<quint64> count;
    return QStringLiteral("zeltra-reader-%1").arg(count.fetchAndAddRelaxed(1));
}

} // namespace

PostgresMeasurementReader::PostgresMeasurementReader(const QSqlDatabase &database, qint64 deviceId,
                                                     const QDateTime &from, const QDateTime &to,
                                                     const QStringList &names,
                                                     const QMap<QString, qint64> &typeIds)
    : connectionName(nextConnectionName())
    , connection(QSqlDatabase::cloneDatabase(database, connectionName))
    , deviceId(deviceId)
    , from(from.toMSecsSinceEpoch())
    , to(to.toMSecsSinceEpoch())
{
    for (const QString &name : names) {
        const auto type = typeIds.constFind(name);
        if (type != typeIds.constEnd() && !columnNames.contains(name)) {
            columnNames.append(name);
            columnTypes.append(*type);
        }
    }
}

PostgresMeasurementReader::~PostgresMeasurementReader()
{
    query.reset();
    connection.close();
    connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
}

bool PostgresMeasurementReader::start()
{
    started = true;
    if (!connection.open()) {
        error = connection.lastError().text();
        return false;
    }
    // Each poll's values gathered by its own index lookup, the polls in the time index's order: the
    // server sends each row as it is made, while the client writes the rows before. A poll without a
    // value of a column still gives its row, and a null value reads 0, as the store's other reads give them.
    QStringList columns;
    for (int i = 0; i < columnTypes.size(); ++i)
        columns << QStringLiteral("max(coalesce(v.value, 0)) FILTER (WHERE v.measurement_type_id = ?)");
    query = std::make_unique<QSqlQuery>(connection);
    // Forward only: the driver then fetches a row at a time instead of the whole answer.
    query->setForwardOnly(true);
    QVariantList values;
    for (const qint64 type : qAsConst(columnTypes))
        values << type;
    values << deviceId << from << to;
    const SqlStatement statement(
        QStringLiteral("SELECT m.\"timestamp\", m.meas_state, x.* FROM zeltra.measurement_metadata m "
                       "CROSS JOIN LATERAL (SELECT %1 FROM zeltra.measurement_value v "
                       "WHERE v.measurement_id = m.id) x "
                       "WHERE m.device_id = ? AND m.\"timestamp\" BETWEEN ? AND ? "
                       "ORDER BY m.\"timestamp\"")
            .arg(columns.join(QLatin1String(", "))),
        values);
    if (!statement.exec(*query)) {
        error = query->lastError().text();
        return false;
    }
    return true;
}

QVector<MeasurementRecord> PostgresMeasurementReader::next(int polls)
{
    QVector<MeasurementRecord> records;
    if (ended || (!started && !start())) {
        ended = true;
        return records;
    }
    records.reserve(polls);
    while (records.size() < polls) {
        if (!query->next()) {
            ended = true;
            if (query->lastError().isValid())
                error = query->lastError().text();
            break;
        }
        MeasurementRecord record { MeasurementState::fromInt(query->value(1).toUInt()),
                                   QDateTime::fromMSecsSinceEpoch(query->value(0).toLongLong(), Qt::UTC),
                                   {} };
        for (int i = 0; i < columnNames.size(); ++i) {
            const QVariant value = query->value(2 + i);
            if (!value.isNull())
                record.readings.append({ columnNames.at(i), true, value.toDouble() });
        }
        records.append(std::move(record));
    }
    return records;
}

QString PostgresMeasurementReader::errorText() const
{
    return error;
}
