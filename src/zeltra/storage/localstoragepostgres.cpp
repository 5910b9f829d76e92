// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/localstoragepostgres.h"

#include "common/logcategories.h"
#include "storage/linesampler.h"
#include "storage/localstoragerows.h"
#include "storage/pollupkeep.h"
#include "storage/serveraddress.h"
#include "storage/serverinitialisation.h"
#include "storage/serverschema.h"
#include "storage/postgresarray.h"
#include "storage/postgresmeasurementreader.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <optional>

namespace
{

// A poll with its values in one row, with the id reserved for it or a new one; with no values, both its layout
// and values are null.
const QString pollInsert = QStringLiteral(
    "INSERT INTO zeltra.poll (device_id, \"time\", meas_state, layout_id, \"values\", id) VALUES (?, %1, ?, ?, CAST(? "
    "AS double precision[]), coalesce(CAST(? AS bigint), nextval('zeltra.poll_id_seq'))) ON CONFLICT (device_id, "
    "\"time\") DO NOTHING RETURNING id")
                               .arg(PollUpkeep::timeOf(QStringLiteral("CAST(? AS bigint)")));

// A batch's polls in one statement, so that the server's triggers keep the newest values and the summary once a
// batch, not once a poll. Polls the server holds already are not inserted, and a batch the server holds whole
// costs one statement that writes nothing.
const QString batchInsert = QStringLiteral(
    "WITH stored AS (INSERT INTO zeltra.poll (device_id, \"time\", meas_state, layout_id, \"values\") SELECT u.d, %1, "
    "u.s, u.l, CAST(u.v AS double precision[]) FROM unnest(CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS "
    "smallint[]), CAST(? AS integer[]), CAST(? AS text[])) WITH ORDINALITY AS u(d, t, s, l, v, n) ORDER BY u.n "
    "ON CONFLICT (device_id, \"time\") DO NOTHING RETURNING 1) SELECT count(*) FROM stored")
                                 .arg(PollUpkeep::timeOf(QStringLiteral("u.t")));

// The months of the times given, and the next, made where missing.
const QString partitionsMade = QStringLiteral(
    "SELECT count(zeltra.make_partitions(m)) FROM (SELECT DISTINCT date_trunc('month', %1 AT TIME ZONE 'UTC') AT "
    "TIME ZONE 'UTC' AS m FROM unnest(CAST(? AS bigint[])) AS u(t)) x")
                                   .arg(PollUpkeep::timeOf(QStringLiteral("u.t")));

// The SQLSTATE of a check violation, which PostgreSQL also reports when a row fits no partition of
// its table. storeMakingPartitions compares the last failed statement's code with it to tell a
// missing month from other failures.
const QString noPartition = QStringLiteral("23514");

// A null value reads as 0 and so comes out as the start of 1970, not as an invalid time.
QDateTime fromUtcMSecs(const QVariant &value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

} // namespace

// Qt finds connections by name, so the object's own address goes into the name and two stores
// alive at once never share one.
LocalStoragePostgres::LocalStoragePostgres()
    : database(QSqlDatabase::addDatabase(QStringLiteral("QPSQL"),
                                         QStringLiteral("zeltra-postgres-%1").arg(quintptr(this))))
    , summary(
          database,
          [this](QSqlQuery &query, const SqlStatement &statement, const QString &description) {
              // The summary's statements run through this class's exec, so that their failures are
              // logged and kept in the same members as those of its own statements.
              return exec(query, statement, description);
          },
          MeasurementSummary::Dialect::Postgres)
{
}

LocalStoragePostgres::~LocalStoragePostgres()
{
    // Comes first because closing may still write polls that wait for their values, which needs
    // the connection.
    close();
    const QString name = database.connectionName();
    // QSqlDatabase is a handle on a shared connection. Qt warns that a connection is still in use
    // when it is removed while a handle refers to it, so the member lets go first; the name is
    // copied before that, as an empty handle no longer knows it.
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

QStringList LocalStoragePostgres::pollStatements()
{
    return { pollInsert };
}

bool LocalStoragePostgres::isServerUrl(const QString &location)
{
    return ServerAddress::isServerUrl(location);
}

QString LocalStoragePostgres::urlProblem(const QString &location)
{
    return ServerAddress(location).problem();
}

// Takes the address apart and sets the connection's options without opening it. An address with a
// problem returns before any of the connection's settings are touched, and counts as refused,
// since waiting does not mend it.
bool LocalStoragePostgres::configure(const QString &location)
{
    const ServerAddress address(location);
    lastError = address.problem();
    failure = lastError.isEmpty() ? Failure::None : Failure::Refused;
    if (!lastError.isEmpty())
        return false;
    addressText = address.displayText();
    serverHost = address.host();
    // Kept for connectionText, which tells from it how far the server's identity was checked.
    sslMode = address.parameter(QStringLiteral("sslmode"));
    database.setHostName(address.host());
    database.setUserName(address.userName());
    database.setDatabaseName(address.databaseName());
    // The graph's reads are many short index lookups that the planner overrates, which JIT compiling
    // only slows. Set for the session, which a pooler that passes no options leaves to its own settings.
    database.setConnectOptions(address.connectOptions(QStringLiteral("-c client_min_messages=warning -c jit=off")));
    return true;
}

bool LocalStoragePostgres::connect(const QString &location)
{
    // Polls still waiting for their values belong to the old server, so they are written and the
    // old connection closed before configure sets the new address.
    close();
    // close() leaves the type ids alone, unlike the other caches. Another server numbers its types
    // in its own way, so ids read from the last one must not be used for the next.
    typeIds.clear();
    lastError.clear();
    queryFailed = false;
    if (!configure(location))
        return false;
    // An invalid handle means that Qt could not load the driver. That is told apart here, because
    // open() would fail with a reason that has nothing to do with the server.
    if (!database.isValid()) {
        failure = Failure::Refused;
        lastError = tr("The measurement server %1 cannot be used: Qt's PostgreSQL driver is not installed "
                       "(the package libqt5sql5-psql)")
                        .arg(addressText);
        return false;
    }
    if (database.open())
        return true;
    const QString reason = database.lastError().text().trimmed();
    // The two kinds of failure differ in whether trying again may help: Unreachable may pass by
    // itself, Refused needs somebody to change something.
    failure = passesByItself(reason) ? Failure::Unreachable : Failure::Refused;
    lastError = failure == Failure::Unreachable
        ? tr("Unable to reach the measurement server %1: %2").arg(addressText, reason)
        : tr("The measurement server %1 refused the connection: %2").arg(addressText, reason);
    return false;
}

bool LocalStoragePostgres::passesByItself(const QString &reason)
{
    // libpq gives no code for a connection that failed, only its message: one part per address it
    // tried, each beginning on a line of its own. One server that answered with a refusal makes the
    // whole a refusal; only when every address was out of reach may it pass.
    static const QRegularExpression attemptStart(
        QStringLiteral("^(?=connection to server |could not translate host name )"),
        QRegularExpression::MultilineOption);
    // Parts of messages, looked for anywhere in an attempt and in any case of letters. A message
    // that holds none of them counts as a refusal, so a new passing condition has to be added here
    // to be tried again.
    static const QStringList passing {
        QStringLiteral("could not connect"),        QStringLiteral("Connection refused"),
        QStringLiteral("No such file or directory"), QStringLiteral("timeout expired"),
        QStringLiteral("could not translate host name"), QStringLiteral("Network is unreachable"),
        QStringLiteral("No route to host"),          QStringLiteral("server closed the connection"),
        QStringLiteral("the database system is"),    QStringLiteral("too many clients"),
        QStringLiteral("Connection reset"),
        // A primary or standby other than the one target_session_attrs asks for, as during a fail-over.
        QStringLiteral("session is read-only"),      QStringLiteral("hot standby mode"),
    };
    // The pattern is a lookahead and matches no characters, so each part keeps its opening words.
    // The split must not eat them: "could not translate host name" is itself one of the passing
    // texts.
    const QStringList attempts = reason.split(attemptStart, Qt::SkipEmptyParts);
    // With two addresses, "Connection refused" from one and a failed password from the other, the
    // second part matches nothing and the whole is a refusal. all_of is true for an empty list, so
    // the check before it makes an empty reason a refusal too.
    return !attempts.isEmpty() && std::all_of(attempts.cbegin(), attempts.cend(), [](const QString &attempt) {
        return std::any_of(passing.cbegin(), passing.cend(),
                           [&](const QString &text) { return attempt.contains(text, Qt::CaseInsensitive); });
    });
}

// The order matters: checkSchema fills in writable and standby, which decide whether months are
// made, and it proves the tables are there before the summary and the type ids are read from them.
// A failure at any step leaves the connection closed.
bool LocalStoragePostgres::open(const QString &databasePath)
{
    if (!connect(databasePath))
        return false;
    // This month and the next are there before a station's first poll of them; a standby makes nothing.
    if (!checkSchema() || (writable && !standby && !makePartitions({ QDateTime::currentMSecsSinceEpoch() }))
        || !summary.prepare()
        || !loadTypeIds()) {
        // configure set failure to None, so None here means that the failed step gave no reason of
        // its own. It is then reported as a server that stopped answering, which may be tried
        // again.
        if (failure == Failure::None) {
            failure = Failure::Unreachable;
            lastError = tr("The measurement server %1 stopped answering").arg(addressText);
        }
        close();
        return false;
    }
    return true;
}

// Reads the tables' version, the right to insert polls, the encryption, the role and whether the
// server is a standby in a single query, so that one answer settles what this connection may do.
bool LocalStoragePostgres::checkSchema()
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // max() without GROUP BY gives one row even when the version table is empty, so a missing row
    // here means that the query itself failed.
    if (!query.exec(QStringLiteral(
            "SELECT max(version), has_table_privilege('zeltra.poll', 'INSERT'), "
            "(SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()), "
            "(SELECT version FROM pg_stat_ssl WHERE pid = pg_backend_pid()), current_user, pg_is_in_recovery() "
            "FROM zeltra.schema_version"))
        || !query.next()) {
        // SQLSTATE 42501 is a missing right, 42P01 a missing table and 3F000 a missing schema. For
        // other codes failure stays None, and open() reports the server as not answering.
        const QString code = query.lastError().nativeErrorCode();
        if (code == QLatin1String("42501")) {
            failure = Failure::Refused;
            lastError = tr("The role %1 may not use the schema zeltra on %2: grant it zeltra_writer "
                           "(a station) or zeltra_reader (reading only)")
                            .arg(database.userName(), addressText);
        } else if (code == QLatin1String("42P01") || code == QLatin1String("3F000")) {
            failure = Failure::Refused;
            lastError = tr("The measurement server %1 has no measurement tables of version %2: run "
                           "zelto-cli --database URL init-server once as the owner of the schema zeltra")
                            .arg(addressText)
                            .arg(ServerSchema::version);
        }
        return false;
    }
    // A null version, from an empty table, reads as 0. Tables newer than this program knows are
    // accepted; older ones are turned away.
    const int found = query.value(0).toInt();
    if (found < ServerSchema::version) {
        failure = Failure::Refused;
        lastError = tr("The measurement tables on %1 are of version %2, older than this program's %3: "
                       "run zelto-cli --database URL init-server once as the owner of the schema zeltra")
                        .arg(addressText)
                        .arg(found)
                        .arg(ServerSchema::version);
        return false;
    }
    // The right to insert, not the role's name, decides whether this is a writer: a role that may
    // only read still opens the store, and open() then makes no months.
    writable = query.value(1).toBool();
    // Empty stands for a connection without encryption, which is how connectionText tells the two
    // apart; otherwise it holds the protocol version the server reports.
    encryption = query.value(2).toBool() ? query.value(3).toString() : QString();
    roleName = query.value(4).toString();
    standby = query.value(5).toBool();
    return true;
}

// Works from the URL given, not from this object's connection, and copies the outcome into
// lastError and failure so that a caller reads it as it would after open().
bool LocalStoragePostgres::initialise(const QString &url, QString &report)
{
    ServerInitialisation initialisation(url);
    const JobResult result = initialisation.exec();
    report = initialisation.report();
    lastError = result.errorText;
    // A server that gave no answer may be tried again later; other failures of the job count as
    // refusals.
    failure = result.succeeded()                 ? Failure::None
        : result.status == JobResult::NoAnswer ? Failure::Unreachable
                                               : Failure::Refused;
    return result.succeeded();
}

void LocalStoragePostgres::close()
{
    // A poll whose values never came is stored without them, as the file keeps it.
    for (auto held = unfilledPolls.constBegin(); held != unfilledPolls.constEnd(); ++held)
        storeUnfilled(held.key(), nullptr);
    // Emptied after the loop, not within it: storeUnfilled leaves the map unchanged, which the
    // loop's iterator depends on. Each poll gets one try here, whatever comes of it.
    unfilledPolls.clear();
    summary.reset();
    // Device ids, layout ids and the months seen hold for one server, so they go with the
    // connection. They are cleared after the waiting polls are stored, since that storing may fill
    // them.
    deviceIds.clear();
    layoutIds.clear();
    madeMonths.clear();
    database.close();
}

// Encryption is what the server reported for this session, while verification follows from the
// sslmode in the address. An address that names another mode, or none, is described as not
// verified, even when the connection is encrypted.
QString LocalStoragePostgres::connectionText() const
{
    if (encryption.isEmpty())
        return tr("%1 as %2, not encrypted").arg(addressText, roleName);
    const QString verified = sslMode == QLatin1String("verify-full")
        ? tr("the server's certificate and name verified")
        : sslMode == QLatin1String("verify-ca") ? tr("the server's certificate verified, not its name")
                                                : tr("the server not verified");
    return tr("%1 as %2, encrypted (%3), %4").arg(addressText, roleName, encryption, verified);
}

// Adds to the names already known and does not clear them, so it can be called again before a read
// to pick up types that other writers added since.
bool LocalStoragePostgres::loadTypeIds()
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!exec(query, { QStringLiteral("SELECT id, name FROM zeltra.measurement_type"), {} },
              QStringLiteral("reading measurement types")))
        return false;
    while (query.next())
        typeIds.insert(query.value(1).toString(), query.value(0).toLongLong());
    return true;
}

LocalStoragePostgres::Failure LocalStoragePostgres::takeWriteFailure(QString &reason)
{
    // Lost connections, a server shutting down, no room, lock conflicts: passing. The rest is the server
    // refusing what was sent (a missing right, a changed table), which trying again does not mend.
    static const QStringList passingClasses { QStringLiteral("08"), QStringLiteral("57"), QStringLiteral("53"),
                                              QStringLiteral("40") };
    // Both texts are emptied as they are taken, so one failure is reported once. A second call
    // finds no state, and answers Unreachable with an empty reason.
    const QString state = std::exchange(lastQueryState, QString());
    reason = std::exchange(queryError, QString()).trimmed();
    // The first two characters of an SQLSTATE are its class: 40001, a serialization failure, is of
    // class 40 and passes, while 42501, a missing right, is of class 42 and is a refusal. A
    // failure without a code, as when the connection broke, counts as passing.
    return state.isEmpty() || passingClasses.contains(state.left(2)) ? Failure::Unreachable : Failure::Refused;
}

// Logs a failed statement and keeps its code and text for takeWriteFailure and for the
// missing-month check in storeMakingPartitions. A success leaves those of an earlier failure as
// they were.
bool LocalStoragePostgres::exec(QSqlQuery &query, const SqlStatement &statement, const QString &description)
{
    if (statement.exec(query))
        return true;
    qCWarning(lcStorage) << "Query failed when" << description << ":" << query.lastError().text();
    queryFailed = true;
    lastQueryState = query.lastError().nativeErrorCode();
    queryError = query.lastError().databaseText();
    return false;
}

// False covers both a failed statement and one that returned no row; only the first leaves a code
// and a text behind.
bool LocalStoragePostgres::execReturningId(const SqlStatement &statement, const QString &description, qint64 &id)
{
    QSqlQuery query(database);
    if (!exec(query, statement, description) || !query.next())
        return false;
    id = query.value(0).toLongLong();
    return true;
}


// Both statements must name the same row by the same key. When two stations add one type name at
// once, the first gets its id from RETURNING; the second's insert returns nothing, and find reads
// the id of the first one's row.
bool LocalStoragePostgres::insertOrFind(const SqlStatement &statement, const SqlStatement &find,
                                        const QString &description, qint64 &id)
{
    QSqlQuery insert(database);
    if (!exec(insert, statement, description))
        return false;
    // ON CONFLICT DO NOTHING returns a row only when it inserted one, so an empty answer is no
    // error: the row was there already.
    if (insert.next()) {
        id = insert.value(0).toLongLong();
        return true;
    }
    // Another writer's row: found, never changed.
    return execReturningId(find, description, id);
}

// The serial identifies a device. A row that exists keeps the model and versions it was first
// stored with; versions reported later go to device_version, from which loadDevices takes the
// newest.
bool LocalStoragePostgres::addDevice(const DeviceDetails &device, qint64 &deviceId)
{
    const SqlStatement insert(QStringLiteral("INSERT INTO zeltra.device (model, serial, sw_version, hw_version) "
                                             "VALUES (?, ?, ?, ?) ON CONFLICT (serial) DO NOTHING RETURNING id"),
                              { device.model, device.serial, device.swVersion, device.hwVersion });
    const SqlStatement find(QStringLiteral("SELECT id FROM zeltra.device WHERE serial = ?"), { device.serial });
    if (!insertOrFind(insert, find, QStringLiteral("adding device"), deviceId))
        return false;
    // coalesce stores a missing version as empty text. By default nulls do not equal one another
    // in a unique key, so a null would not be recognised as a version already recorded.
    QSqlQuery version(database);
    return exec(version,
                { QStringLiteral("INSERT INTO zeltra.device_version (device_id, sw_version, hw_version) VALUES "
                                 "(?, coalesce(?, ''), coalesce(?, '')) ON CONFLICT DO NOTHING"),
                  { deviceId, device.swVersion, device.hwVersion } },
                QStringLiteral("recording the device's version"));
}

// Splits a poll into its list of type ids, which polls of the same make-up share as one layout
// row, and its values in the same order. Readings of types 3 and 7, the first 1.5 and the second
// invalid, give the types 3, 7 and the values 1.5, null. The same names in another order make
// another layout.
bool LocalStoragePostgres::layoutOf(qint64 deviceId, const QVector<MeasurementReading> &readings, int &layoutId,
                                    QString &values)
{
    QVector<qint64> types;
    QVector<std::optional<double>> items;
    for (const MeasurementReading &reading : readings) {
        qint64 typeId = 0;
        if (!typeIdOf(reading.name, typeId))
            return false;
        types.append(typeId);
        // An invalid reading keeps its place as a null. Leaving it out would shift the later
        // values onto the wrong types, as the two lists are matched by position alone.
        items.append(reading.valid ? std::optional<double>(reading.value) : std::nullopt);
    }
    values = PostgresArray::of(items);
    const QString typeList = PostgresArray::of(types);
    // A device tends to send the same names in each poll, so after the first one the layout is
    // found here without asking the server.
    const auto known = layoutIds.constFind({ deviceId, typeList });
    if (known != layoutIds.constEnd()) {
        layoutId = *known;
        return true;
    }
    const SqlStatement insert(QStringLiteral("INSERT INTO zeltra.poll_layout (device_id, type_ids) VALUES (?, CAST(? "
                                             "AS bigint[])) ON CONFLICT DO NOTHING RETURNING id"),
                              { deviceId, typeList });
    const SqlStatement find(
        QStringLiteral("SELECT id FROM zeltra.poll_layout WHERE device_id = ? AND type_ids = CAST(? AS bigint[])"),
        { deviceId, typeList });
    qint64 id = 0;
    if (!insertOrFind(insert, find, QStringLiteral("adding the device's list of types"), id))
        return false;
    layoutId = int(id);
    // Remembered before the surrounding transaction commits; inTransaction forgets it again if
    // that fails.
    layoutIds.insert({ deviceId, typeList }, layoutId);
    return true;
}

// A null readings pointer stores the poll without layout or values. measurementId goes both ways:
// above 0 it is the id reserved for this poll, otherwise the server draws one and it is returned
// here. The result tells whether the statement ran, and inserted whether it added a row.
bool LocalStoragePostgres::insertPoll(qint64 deviceId, const MeasurementMetadata &metadata,
                                      const QVector<MeasurementReading> *readings, qint64 &measurementId,
                                      bool &inserted)
{
    int layoutId = 0;
    QString values;
    if (readings && !layoutOf(deviceId, *readings, layoutId, values))
        return false;
    QSqlQuery query(database);
    if (!exec(query,
              { pollInsert,
                { deviceId, metadata.timestamp.toMSecsSinceEpoch(), static_cast<unsigned>(metadata.state),
                  readings ? QVariant(layoutId) : QVariant(QVariant::Int),
                  readings ? QVariant(values) : QVariant(QVariant::String),
                  measurementId > 0 ? QVariant(measurementId) : QVariant(QVariant::LongLong) } },
              QStringLiteral("adding measurement")))
        return false;
    // No row means that the device already has a poll at this time. That counts as success, so
    // sending a poll again after its answer was lost does no harm; measurementId then stays as it
    // was passed in.
    inserted = query.next();
    if (inserted)
        measurementId = query.value(0).toLongLong();
    return true;
}

// The poll's id is reserved and the poll kept here until its values come, then stored whole in one INSERT, so
// that a station needs no right to change a stored poll.
bool LocalStoragePostgres::addMeasurement(qint64 deviceId, const MeasurementMetadata &metadata,
                                          qint64 &measurementId)
{
    // A poll waiting for its values is not on the server yet, so the query below could not see it
    // as a duplicate.
    for (const QPair<qint64, MeasurementMetadata> &held : qAsConst(unfilledPolls)) {
        if (held.first == deviceId && held.second.timestamp == metadata.timestamp)
            return false;
    }
    // The id is drawn only if the server has no poll of this device at this time, so a duplicate
    // spends none. It returns false just as a failed query does, but leaves no failure recorded.
    QSqlQuery query(database);
    if (!exec(query,
              { QStringLiteral("SELECT nextval('zeltra.poll_id_seq') WHERE NOT EXISTS (SELECT FROM zeltra.poll WHERE "
                               "device_id = ? AND \"time\" = %1)")
                    .arg(PollUpkeep::timeOf(QStringLiteral("CAST(? AS bigint)"))),
                { deviceId, metadata.timestamp.toMSecsSinceEpoch() } },
              QStringLiteral("adding measurement"))
        || !query.next())
        return false;
    // The caller gets the id before the row exists. An id whose poll is never stored leaves a gap
    // in the numbers, which nothing here depends on.
    measurementId = query.value(0).toLongLong();
    unfilledPolls.insert(measurementId, { deviceId, metadata });
    return true;
}

bool LocalStoragePostgres::addMeasurementType(const QString &name, qint64 &typeId)
{
    const SqlStatement insert(
        QStringLiteral(
            "INSERT INTO zeltra.measurement_type (name) VALUES (?) ON CONFLICT (name) DO NOTHING RETURNING id"),
        { name });
    const SqlStatement find(QStringLiteral("SELECT id FROM zeltra.measurement_type WHERE name = ?"), { name });
    if (!insertOrFind(insert, find, QStringLiteral("adding measurement type %1").arg(name), typeId))
        return false;
    typeIds.insert(name, typeId);
    return true;
}

// A name seen for the first time is added to the server on the way, so storing a poll can create
// types. Later lookups are answered from memory.
bool LocalStoragePostgres::typeIdOf(const QString &name, qint64 &typeId)
{
    const auto known = typeIds.constFind(name);
    if (known != typeIds.constEnd()) {
        typeId = *known;
        return true;
    }
    if (addMeasurementType(name, typeId))
        return true;
    qCWarning(lcStorage) << "Failed to resolve measurement type" << name;
    return false;
}

// Only a poll this store holds takes values: one stored is never changed. One that failed waits for another try.
void LocalStoragePostgres::addMeasurementValues(qint64 measurementId, const QVector<MeasurementReading> &readings)
{
    // An id that is not waiting here, because it is unknown or its poll is stored already, is
    // passed over without a message.
    if (unfilledPolls.contains(measurementId) && storeUnfilled(measurementId, &readings))
        unfilledPolls.remove(measurementId);
}

bool LocalStoragePostgres::storeUnfilled(qint64 measurementId, const QVector<MeasurementReading> *readings)
{
    // The id must be in the map: value() would otherwise give a default poll of device 0. Both
    // callers make sure of it, and removing the entry is left to them.
    const QPair<qint64, MeasurementMetadata> poll = unfilledPolls.value(measurementId);
    // Required by insertPoll but not looked at: a poll the server already holds at this time
    // counts as stored.
    bool inserted = false;
    return storeMakingPartitions({ poll.second.timestamp.toMSecsSinceEpoch() }, [&] {
        return insertPoll(poll.first, poll.second, readings, measurementId, inserted);
    });
}

bool LocalStoragePostgres::addPoll(qint64 deviceId, const MeasurementMetadata &metadata,
                                   const QVector<MeasurementReading> &readings)
{
    bool inserted = false;
    // Zero is no reserved id, so the insert draws a new one from the sequence.
    qint64 measurementId = 0;
    return storeMakingPartitions({ metadata.timestamp.toMSecsSinceEpoch() }, [&] {
        return insertPoll(deviceId, metadata, &readings, measurementId, inserted);
    });
}

namespace
{

// Numbers months in one unbroken row, so that adding 1 crosses the year's end: December 2024 is
// 2024 * 12 + 11 = 24299, and 24300 is January 2025. The month is taken in UTC, as partitionsMade
// cuts the months there.
int monthOf(qint64 time)
{
    const QDate date = QDateTime::fromMSecsSinceEpoch(time, Qt::UTC).date();
    return date.year() * 12 + date.month() - 1;
}

} // namespace

bool LocalStoragePostgres::makePartitions(const QVector<qint64> &times)
{
    QSqlQuery query(database);
    if (!exec(query, { partitionsMade, { PostgresArray::of(times) } }, QStringLiteral("adding months to the tables")))
        return false;
    // The statement makes the month after each time as well, so both are noted. Nothing is noted
    // when it failed, and the months are then asked for again at the next poll.
    for (const qint64 time : times)
        madeMonths << monthOf(time) << monthOf(time) + 1;
    return true;
}

// A device's clock may stand at any month: a month this connection has not seen is made first, outside the
// poll's transaction, so that a poll never fails for it (nor spends a poll id). One dropped meanwhile is made
// when the poll fails for it.
bool LocalStoragePostgres::storeMakingPartitions(const QVector<qint64> &times, const std::function<bool()> &work)
{
    // In the usual case every month is known and no extra statement is sent before the poll.
    QVector<qint64> unseen;
    for (const qint64 time : times) {
        if (!madeMonths.contains(monthOf(time)))
            unseen.append(time);
    }
    if (!unseen.isEmpty() && !makePartitions(unseen))
        return false;
    if (inTransaction(work))
        return true;
    // Only a missing month is worth a second try; any other failure goes back to the caller with
    // its code still in place.
    if (lastQueryState != noPartition)
        return false;
    // Here the months of all the times are made, not just the unseen ones, since the one missing
    // was believed to be there. The work then runs a second time from its start, so whatever is
    // passed in must bear being repeated after a rollback.
    return makePartitions(times) && inTransaction(work);
}

bool LocalStoragePostgres::inTransaction(const std::function<bool()> &work)
{
    const bool done = LocalStorageRows::inTransaction(database, typeIds, work);
    // Rows added in a transaction rolled back are not there.
    if (!done) {
        // Which of the ids came from the undone transaction is not tracked, so all are forgotten
        // and looked up again. A stale one would make later polls refer to a device or layout that
        // does not exist.
        deviceIds.clear();
        layoutIds.clear();
    }
    return done;
}

// The server makes no month of a clock far off, and a batch holding a poll of one would fail as a whole for ever:
// such polls stay in the station's file alone.
int LocalStoragePostgres::addPendingPolls(const QVector<PendingPoll> &polls)
{
    QVector<PendingPoll> kept;
    QVector<qint64> times;
    kept.reserve(polls.size());
    times.reserve(polls.size());
    QDateTime firstPassed;
    int passed = 0;
    for (const PendingPoll &poll : polls) {
        const qint64 time = poll.metadata.timestamp.toMSecsSinceEpoch();
        if (!PollUpkeep::stationMayMakeMonth(time)) {
            // The first in the order given, which need not be the earliest in time.
            if (passed++ == 0)
                firstPassed = poll.metadata.timestamp.toUTC();
            continue;
        }
        kept.append(poll);
        times.append(time);
    }
    // Set anew by each batch, and empty when no poll was passed over. The end year is exclusive,
    // so the last year shown is the one before it.
    passedOverNote = passed == 0 ? QString()
                                 : tr("Polls kept in the local file only (the server stores polls from %1 to %2): %n, "
                                      "the first at %3",
                                      nullptr, passed)
                                       .arg(PollUpkeep::firstStationYear())
                                       .arg(PollUpkeep::endStationYear() - 1)
                                       .arg(firstPassed.toString(Qt::ISODateWithMs));
    // Nothing to send is no failure, so the answer is 0 and not -1, and no transaction is begun.
    if (kept.isEmpty())
        return 0;
    int stored = 0;
    // Counts the rows added, not the polls given. Of ten polls, two outside the server's years and
    // three stored already, the result is 5. A failure gives -1, and then none of the batch is
    // stored.
    return storeMakingPartitions(times, [&] { return storeBatch(kept, stored); }) ? stored : -1;
}

// Goes by serial alone, so a device already in the cache costs no statement, and its versions are
// not sent again on this connection.
bool LocalStoragePostgres::deviceIdOf(const DeviceDetails &device, qint64 &deviceId)
{
    const auto known = deviceIds.constFind(device.serial);
    if (known != deviceIds.constEnd()) {
        deviceId = *known;
        return true;
    }
    if (!addDevice(device, deviceId))
        return false;
    deviceIds.insert(device.serial, deviceId);
    return true;
}

// Leaves in the list just the polls the server lacks, in their old order. Devices the server does
// not know are added on the way, since the comparison needs their ids.
bool LocalStoragePostgres::dropStored(QVector<PendingPoll> &polls)
{
    QVector<qint64> devices, times;
    for (const PendingPoll &poll : qAsConst(polls)) {
        qint64 deviceId = 0;
        if (!deviceIdOf(poll.device, deviceId))
            return false;
        devices.append(deviceId);
        times.append(poll.metadata.timestamp.toMSecsSinceEpoch());
    }
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // The two arrays are unnested side by side, so the nth device goes with the nth time, and the
    // server answers with positions instead of the polls themselves.
    if (!exec(query,
              { QStringLiteral("SELECT u.n FROM unnest(CAST(? AS bigint[]), CAST(? AS bigint[])) WITH ORDINALITY AS "
                               "u(d, t, n) WHERE NOT EXISTS (SELECT FROM zeltra.poll p WHERE p.device_id = u.d AND "
                               "p.\"time\" = %1) ORDER BY u.n")
                    .arg(PollUpkeep::timeOf(QStringLiteral("u.t"))),
                { PostgresArray::of(devices), PostgresArray::of(times) } },
              QStringLiteral("finding the polls the server lacks")))
        return false;
    QVector<PendingPoll> missing;
    // WITH ORDINALITY counts from 1 and the vector from 0. Of three polls with the second one
    // stored, the server returns 1 and 3, and those at 0 and 2 are kept.
    while (query.next())
        missing.append(polls.at(query.value(0).toInt() - 1));
    // Replaced only here, so a failed lookup or query leaves the caller's list whole.
    polls = missing;
    return true;
}

// Runs inside a transaction, so devices, types and layouts added for the batch are undone with it
// if a later poll fails.
bool LocalStoragePostgres::storeBatch(const QVector<PendingPoll> &polls, int &stored)
{
    // Parallel lists: the nth entry of each belongs to the nth poll, and the statement joins them
    // again by position. Each poll must add exactly one entry to every list.
    QVector<qint64> devices, times, states, layouts;
    QStringList values;
    for (const PendingPoll &poll : polls) {
        qint64 deviceId = 0;
        if (!deviceIdOf(poll.device, deviceId))
            return false;
        int layoutId = 0;
        QString items;
        if (!layoutOf(deviceId, poll.readings, layoutId, items))
            return false;
        devices.append(deviceId);
        times.append(poll.metadata.timestamp.toMSecsSinceEpoch());
        states.append(static_cast<unsigned>(poll.metadata.state));
        layouts.append(layoutId);
        // Each poll's values travel as one text, which the statement casts back to numbers. A
        // PostgreSQL array of arrays must be rectangular, and polls may differ in their number of
        // readings.
        values.append(items);
    }
    QSqlQuery query(database);
    if (!exec(query,
              { batchInsert,
                { PostgresArray::of(devices), PostgresArray::of(times), PostgresArray::of(states),
                  PostgresArray::of(layouts), PostgresArray::ofArrays(values) } },
              QStringLiteral("adding measurements"))
        || !query.next())
        return false;
    // The rows the statement added; polls skipped because their device and time were there already
    // are not counted.
    stored = query.value(0).toInt();
    return true;
}

// A unit recorded by another station stays: the schema's owner corrects one.
bool LocalStoragePostgres::recordUnits(const QString &model, const QMap<QString, QString> &units)
{
    // One transaction for the whole catalogue: either all its new units are recorded or none, and
    // the server commits once rather than once a unit.
    return inTransaction([&] {
        QSqlQuery query(database);
        for (auto it = units.cbegin(); it != units.cend(); ++it) {
            if (!exec(query,
                      { QStringLiteral("INSERT INTO zeltra.measurement_unit (model, name, unit) VALUES "
                                       "(coalesce(?, ''), ?, ?) ON CONFLICT (model, name) DO NOTHING"),
                        { model, it.key(), it.value() } },
                      QStringLiteral("recording the unit of %1").arg(it.key())))
                return false;
        }
        return true;
    });
}

void LocalStoragePostgres::loadLines(qint64 deviceId, LineSampler &sampler)
{
    // The type ids are read again first, so that types other writers added have names here. If the
    // summary is missing or any of these steps fails, the lines are drawn from the polls
    // themselves.
    if (summary.isAvailable() && loadTypeIds()
        && summary.sample(deviceId, sampler, MeasurementSummary::namesOf(typeIds)))
        return;
    // The slower way: every poll between the sampler's two ends is loaded in full and then thinned
    // out in memory.
    MeasurementSummary::sampleRecords(
        loadMeasurements(QDateTime::fromMSecsSinceEpoch(sampler.from(), Qt::UTC),
                         QDateTime::fromMSecsSinceEpoch(sampler.to(), Qt::UTC), deviceId),
        sampler);
}

QVector<StoredDevice> LocalStoragePostgres::loadDevices()
{
    QVector<StoredDevice> devices;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // The newest row of device_version wins, but an empty version there falls back to the one in
    // the device's own row. Column 7 is the time of the latest poll, so the device heard from last
    // comes first and those without polls come at the end.
    const QString read(
        QStringLiteral("SELECT id, model, serial, coalesce(nullif(n.sw_version, ''), d.sw_version), "
                       "coalesce(nullif(n.hw_version, ''), d.hw_version), "
                       "(SELECT %1 FROM zeltra.poll WHERE device_id = d.id), "
                       "(SELECT %2 FROM zeltra.poll WHERE device_id = d.id) "
                       "FROM zeltra.device d LEFT JOIN LATERAL (SELECT sw_version, hw_version FROM "
                       "zeltra.device_version v WHERE v.device_id = d.id ORDER BY first_seen DESC LIMIT 1) n ON "
                       "true ORDER BY 7 DESC NULLS LAST, id")
            .arg(PollUpkeep::milliseconds(QStringLiteral("min(\"time\")")),
                 PollUpkeep::milliseconds(QStringLiteral("max(\"time\")"))));
    if (!exec(query, { read, {} }, QStringLiteral("loading device details")))
        return devices;
    while (query.next()) {
        devices.append(LocalStorageRows::device(query));
    }
    return devices;
}

// Finds where a slice of polls ends. With polls at 10, 20 and 30, from 10 and skipped 2, it gives
// 30; with skipped 3 no poll is left and the time is null. A failed query gives a null time too.
QDateTime LocalStoragePostgres::pollTimeAfter(qint64 deviceId, const QDateTime &from, int skipped)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!exec(query,
              { QStringLiteral("SELECT %1 FROM zeltra.poll WHERE device_id = ? AND \"time\" >= %2 ORDER BY \"time\" "
                               "LIMIT 1 OFFSET ?")
                    .arg(PollUpkeep::milliseconds(QStringLiteral("\"time\"")),
                         PollUpkeep::timeOf(QStringLiteral("CAST(? AS bigint)"))),
                { deviceId, from.toMSecsSinceEpoch(), skipped } },
              QStringLiteral("finding the end of a slice of polls"))
        || !query.next())
        return {};
    return fromUtcMSecs(query.value(0));
}

std::unique_ptr<MeasurementReader> LocalStoragePostgres::readMeasurements(qint64 deviceId, const QDateTime &from,
                                                                         const QDateTime &to,
                                                                         const QStringList &names)
{
    // Without names there is nothing to narrow the read by, and without type ids the names cannot
    // be turned into the numbers the layouts hold; both cases go to the base class's reader.
    if (names.isEmpty() || !loadTypeIds())
        return LocalStorage::readMeasurements(deviceId, from, to, names);
    return std::make_unique<PostgresMeasurementReader>(database, deviceId, from, to, names, typeIds);
}

// Keyed by poll id, so the entries can be matched with the ids addMeasurement hands out. A failed
// query gives an empty map, the same as a device without polls.
QMap<qint64, MeasurementMetadata> LocalStoragePostgres::loadMeasurementMetadata(qint64 deviceId)
{
    QMap<qint64, MeasurementMetadata> metadata;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!exec(query,
              { QStringLiteral("SELECT id, %1, meas_state FROM zeltra.poll WHERE device_id = ?")
                    .arg(PollUpkeep::milliseconds(QStringLiteral("\"time\""))),
                { deviceId } },
              QStringLiteral("loading measurement metadatas")))
        return metadata;
    while (query.next())
        metadata.insert(query.value(0).toLongLong(),
                        { MeasurementState::fromInt(query.value(2).toUInt()), fromUtcMSecs(query.value(1)) });
    return metadata;
}

QMap<qint64, QString> LocalStoragePostgres::loadMeasurementTypes(qint64 deviceId)
{
    // Another tool may have added names since this one read them.
    if (!loadTypeIds())
        return {};
    return summary.types(deviceId, MeasurementSummary::namesOf(typeIds));
}

namespace
{

// The numbers of an array's text, such as {1,2.5,NULL}, in the C locale's form the server writes; NULL
// reads as none.
template<class Number> QVector<std::optional<Number>> arrayItems(const QVariant &array)
{
    const QByteArray text = array.toString().toLatin1();
    QVector<std::optional<Number>> items;
    // Points at the closing brace. An empty text, from a poll without a layout, has no braces;
    // max() then puts the end at the starting point, and the loop does not run, just as for {}.
    const char *end = text.constData() + std::max(text.size() - 1, 1);
    for (const char *item = text.constData() + 1; item < end;) {
        Number number {};
        // from_chars ignores the locale, so a decimal comma set on the system cannot upset it. It
        // stops at the first character that is not part of the number, and fails on NULL.
        const bool read = std::from_chars(item, end, number).ec == std::errc();
        items.append(read ? std::optional<Number>(number) : std::nullopt);
        // Steps past the next comma. After the last item find returns end, and the 1 added moves
        // beyond it, which ends the loop: {1,2.5,NULL} gives 1, 2.5 and none.
        item = std::find(item, end, ',') + 1;
    }
    return items;
}

} // namespace

// Both ends of the time span are included. Records come in the order of their poll ids, which is
// not the order of time when older polls were sent late.
QVector<MeasurementRecord> LocalStoragePostgres::loadMeasurements(const QDateTime &from, const QDateTime &to,
                                                                  qint64 deviceId)
{
    QVector<MeasurementRecord> records;
    // The names by id: each poll then carries numbers, not its names' text.
    if (!loadTypeIds())
        return records;
    const MeasurementSummary::TypeNames names = MeasurementSummary::namesOf(typeIds);
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // The LEFT JOIN keeps polls stored without a layout; they come back with their time and state
    // but no readings.
    const QString read(QStringLiteral("SELECT %1, p.meas_state, l.type_ids, p.\"values\" FROM zeltra.poll p LEFT JOIN "
                                      "zeltra.poll_layout l ON l.id = p.layout_id WHERE p.device_id = ? AND p.\"time\" "
                                      "BETWEEN %2 AND %2 ORDER BY p.id")
                           .arg(PollUpkeep::milliseconds(QStringLiteral("p.\"time\"")),
                                PollUpkeep::timeOf(QStringLiteral("CAST(? AS bigint)"))));
    if (!exec(query, { read, { deviceId, from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch() } },
              QStringLiteral("loading measurements")))
        return records;
    while (query.next()) {
        MeasurementRecord record { MeasurementState::fromInt(query.value(1).toUInt()), fromUtcMSecs(query.value(0)),
                                   {} };
        const QVector<std::optional<qint64>> types = arrayItems<qint64>(query.value(2));
        const QVector<std::optional<double>> values = arrayItems<double>(query.value(3));
        // Types and values are matched by position, and the shorter list sets the end, so a poll
        // with either one missing gives no readings.
        for (int i = 0; i < types.size() && i < values.size(); ++i) {
            // A null type id is looked up as 0; an id that has no name is left out instead of
            // being shown without one.
            const auto name = names.constFind(types.at(i).value_or(0));
            // A reading stored as null was invalid when it was polled. It is left out here, so
            // each reading returned is valid, and a record may hold fewer of them than the poll
            // had.
            if (name != names.constEnd() && values.at(i))
                record.readings.append({ *name, true, *values.at(i) });
        }
        records.append(std::move(record));
    }
    return records;
}
