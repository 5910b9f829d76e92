// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/postgresmeasurementreader.h"

#include "storage/pollupkeep.h"
#include "storage/sqlstatement.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace
{

// Reads one device's polls of a time range in batches, over a database connection cloned for this
// reader alone. The constructor only settles the columns and the range; the first call of next()
// opens the connection and runs the query, and later calls go on from the row reached. A failure
// ends the reading for good and leaves its text for errorText(), which a caller needs to tell a
// failed end from a plain one.
QString nextConnectionName()
{
    static QAtomicInteger<quint64> count;
    // Only the uniqueness of the number matters, not its order against other memory, so a relaxed
    // increment is enough.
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
        // Names without an id and repeated names are dropped. Both lists grow together, so index i
        // means the same column in each, in the query and in next().
        if (type != typeIds.constEnd() && !columnNames.contains(name)) {
            columnNames.append(name);
            columnTypes.append(*type);
        }
    }
}

PostgresMeasurementReader::~PostgresMeasurementReader()
{
    // The order matters: the query and the member's handle must be gone before removeDatabase(),
    // or Qt warns that the connection is still in use and its queries stop working.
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
    // One row a poll in the key index's order, each column's place in a layout found once per layout: the server
    // sends each row as it is made, while the client writes the rows before. A poll without a value of a column
    // still gives its row.
    QStringList places;
    QStringList columns;
    for (int i = 0; i < columnTypes.size(); ++i) {
        places << QStringLiteral("array_position(type_ids, CAST(? AS bigint)) AS c%1").arg(i);
        // A type that the layout lacks gives a NULL position, and a NULL subscript gives a NULL
        // value. The LEFT JOIN does the same for a poll whose layout isn't found.
        columns << QStringLiteral("p.\"values\"[l.c%1]").arg(i);
    }
    query = std::make_unique<QSqlQuery>(connection);
    // Forward only: the driver then fetches a row at a time instead of the whole answer.
    query->setForwardOnly(true);
    // Bound by position, in the order the question marks stand in the finished text: the column
    // types, the device for the layouts, the device for the polls, then both ends of the range.
    // Two columns make six values.
    QVariantList values;
    for (const qint64 type : qAsConst(columnTypes))
        values << type;
    values << deviceId << deviceId << from << to;
    const QString between = PollUpkeep::timeOf(QStringLiteral("CAST(? AS bigint)"));
    const SqlStatement statement(
        QStringLiteral("SELECT %1, p.meas_state%2 FROM zeltra.poll p LEFT JOIN (SELECT id%3 FROM zeltra.poll_layout "
                       "WHERE device_id = ?) l ON l.id = p.layout_id WHERE p.device_id = ? AND p.\"time\" BETWEEN %4 AND "
                       "%4 ORDER BY p.\"time\"")
            .arg(PollUpkeep::milliseconds(QStringLiteral("p.\"time\"")),
                 columns.isEmpty() ? QString() : QStringLiteral(", ") + columns.join(QLatin1String(", ")),
                 places.isEmpty() ? QString() : QStringLiteral(", ") + places.join(QLatin1String(", ")), between),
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
    // After an end or a failure each further call returns an empty batch without touching the
    // query again.
    if (ended || (!started && !start())) {
        ended = true;
        return records;
    }
    records.reserve(polls);
    while (records.size() < polls) {
        // next() is false both at the last row and on an error, so lastError() decides which it
        // was. The rows already read for this batch are still returned.
        if (!query->next()) {
            ended = true;
            if (query->lastError().isValid())
                error = query->lastError().text();
            break;
        }
        MeasurementRecord record { MeasurementState::fromInt(query->value(1).toUInt()),
                                   QDateTime::fromMSecsSinceEpoch(query->value(0).toLongLong(), Qt::UTC),
                                   {} };
        // Columns 0 and 1 are the time and the state, so the value of column i is at 2 + i. A NULL
        // adds no reading, and the record may end up with none.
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
