// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/localstoragepostgres.h"
#include "storage/serverschema.h"
#include "storage/slicedmeasurementreader.h"
#include "support/earlierdatabase.h"
#include "support/linefidelity.h"
#include "support/postgresserver.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>
#include <QtTest>

#include <memory>

namespace
{

DeviceDetails device(const QString &serial)
{
    return { QStringLiteral("1.0"), QStringLiteral("A"), serial, QStringLiteral("ZT-500") };
}

QDateTime utc(int minute)
{
    return QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).addSecs(60 * minute);
}

// Every poll the reader gives, each as its time, state and values by name; no batch larger than asked.
QStringList readAll(MeasurementReader &reader, int batch)
{
    QStringList polls;
    for (QVector<MeasurementRecord> records = reader.next(batch); !records.isEmpty(); records = reader.next(batch)) {
        if (records.size() > batch)
            return { QStringLiteral("a batch of %1").arg(records.size()) };
        for (const MeasurementRecord &record : qAsConst(records)) {
            QMap<QString, double> values;
            for (const MeasurementReading &reading : record.readings)
                values.insert(reading.name, reading.value);
            QString poll = QStringLiteral("%1 %2").arg(record.timestamp.toMSecsSinceEpoch()).arg(int(record.state));
            for (auto value = values.cbegin(); value != values.cend(); ++value)
                poll += QStringLiteral(" %1=%2").arg(value.key()).arg(value.value(), 0, 'g', 17);
            polls.append(poll);
        }
    }
    return polls;
}

} // namespace

Q_DECLARE_METATYPE(LocalStoragePostgres::Failure)

// The store against a server of the test's own.
class TestLocalStoragePostgres : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refusedAddresses_data();
    void refusedAddresses();
    void failureClassedByEveryAddress_data();
    void failureClassedByEveryAddress();
    void applicationName_data();
    void applicationName();
    void schemaNotReady_data();
    void schemaNotReady();
    void rowsInsertedBySqlAreSummarised();
    void rowsChangedBySqlLeaveTheSummary();
    void earlierSchemaIsUpgraded_data();
    void earlierSchemaIsUpgraded();
    void stationChangesNothingStored_data();
    void stationChangesNothingStored();
    void stationCallsNoOtherDefinerFunction();
    void hostileMonthsAreRefused_data();
    void hostileMonthsAreRefused();
    void pollsOfFarMonthsArePassedOver_data();
    void pollsOfFarMonthsArePassedOver();
    void makingMonthsStopsNoOtherStation();
    void stationAddsAndRecordsVersions();
    void schemaIsCommented();
    void batchKeepsNewestValuesOnce();
    void pollsRoundTrip();
    void storedPollsAreLeftOut();
    void pollInAnyMonthStoredOnce_data();
    void pollInAnyMonthStoredOnce();
    void monthStaysCompact();
    void valuesComeAfterThePoll();
    void textStaysValue_data();
    void textStaysValue();
    void streamedReadAsSliced();
    void pollTakesFewRoundTrips();
    void concurrentWritersShareDevicesAndNames();
    void lostServerFailsThenRecovers();

private:
    QString stationUrl() const { return server.url().replace("//zeltra@", "//station@"); }

    PostgresServer server;
};

void TestLocalStoragePostgres::initTestCase()
{
    QString error;
    QVERIFY2(server.start(&error) && server.prepareSchema(&error), qPrintable(error));
    server.query({ "CREATE ROLE station LOGIN IN ROLE zeltra_writer" }, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestLocalStoragePostgres::refusedAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("reason");
    QTest::newRow("password in the address") << "postgresql://zeltra:secret@localhost/zeltra" << "pgpass";
    QTest::newRow("not a server address") << "/home/me/measurements.db" << "postgresql://";
    QTest::newRow("nothing listening") << "postgresql://zeltra@/zeltra?host=/nonexistent&port=1" << "Unable to reach";
    QTest::newRow("unknown parameter") << "postgresql://zeltra@db.lab/zeltra?sslmdoe=require" << "sslmdoe";
    QTest::newRow("unknown sslmode") << "postgresql://zeltra@db.lab/zeltra?sslmode=bogus" << "verify-full";
    QTest::newRow("time-out not a number") << "postgresql://zeltra@db.lab/zeltra?connect_timeout=soon" << "connect_timeout";
    QTest::newRow("zero byte in a parameter")
        << "postgresql://zeltra@db.lab/zeltra?sslrootcert=/etc/ca%00.pem&sslmode=verify-full" << "%00";
    QTest::newRow("zero byte in the user") << "postgresql://zel%00tra@db.lab/zeltra" << "%00";
    QTest::newRow("key password") << "postgresql://zeltra@db.lab/zeltra?sslpassword=secret" << "pgpass";
}

void TestLocalStoragePostgres::applicationName_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the program and host by default")
        << "" << QStringLiteral("%1@%2").arg(QCoreApplication::applicationName(), QSysInfo::machineHostName());
    QTest::newRow("the address's own") << "&application_name=hill-7" << "hill-7";
}

// The administrator sees who is connected.
void TestLocalStoragePostgres::applicationName()
{
    QFETCH(QString, parameters);
    QFETCH(QString, expected);
    LocalStoragePostgres store;
    QVERIFY2(store.open(server.url() + parameters), qPrintable(store.errorText()));
    QString error;
    const QVariantList names = server.query(
        { "SELECT application_name FROM pg_stat_activity WHERE backend_type = 'client backend' AND pid <> "
          "pg_backend_pid()" },
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(names, QVariantList { expected.left(63) });
}

void TestLocalStoragePostgres::schemaNotReady_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no schema") << QStringList { "DROP SCHEMA zeltra CASCADE" } << "no measurement tables";
    QTest::newRow("an earlier version's tables")
        << QStringList { "DROP TABLE zeltra.schema_version" } << "no measurement tables";
    QTest::newRow("an older version") << QStringList { "UPDATE zeltra.schema_version SET version = 0" }
                                      << "older than this program";
}

// A store finds the schema as the owner left it and changes nothing; it says what to do instead.
void TestLocalStoragePostgres::schemaNotReady()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, reason);
    QString error;
    server.query(statements, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    LocalStoragePostgres store;
    QVERIFY(!store.open(server.url()));
    QCOMPARE(store.openFailure(), LocalStoragePostgres::Failure::Refused);
    QVERIFY2(store.errorText().contains(reason) && store.errorText().contains("init-server"),
             qPrintable(store.errorText()));
    QVERIFY2(server.prepareSchema(&error), qPrintable(error));
    QVERIFY2(store.open(server.url()), qPrintable(store.errorText()));
}

// Another program's rows, written straight into the tables, are drawn, listed and seen by the views.
void TestLocalStoragePostgres::rowsInsertedBySqlAreSummarised()
{
    const qint64 day = utc(0).toMSecsSinceEpoch();
    QString error;
    server.query({ "SET search_path = zeltra",
                   "INSERT INTO device (model, serial) VALUES ('ZT-500', 'BY-SQL')",
                   "INSERT INTO measurement_type (name) VALUES ('CO2'), ('Temp') ON CONFLICT DO NOTHING",
                   "INSERT INTO poll_layout (device_id, type_ids) SELECT id, ARRAY(SELECT id FROM measurement_type "
                   "WHERE name IN ('CO2', 'Temp') ORDER BY name) FROM device WHERE serial = 'BY-SQL'",
                   QStringLiteral("SELECT make_partitions(to_timestamp(%1 / 1000.0))").arg(day),
                   QStringLiteral("INSERT INTO poll (device_id, \"time\", meas_state, layout_id, \"values\") SELECT "
                                  "l.device_id, to_timestamp((%1 + n * 60000) / 1000.0), 1, l.id, ARRAY[400 + (n % 97), "
                                  "-5 + (n % 13)] FROM poll_layout l JOIN device d ON d.id = l.device_id AND d.serial = "
                                  "'BY-SQL' CROSS JOIN generate_series(0, 1439) n")
                       .arg(day) },
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    LocalStoragePostgres store;
    QVERIFY2(store.open(server.url()), qPrintable(store.errorText()));
    qint64 deviceId = 0;
    QVERIFY(store.addDevice(device(QStringLiteral("BY-SQL")), deviceId));
    QCOMPARE(store.loadMeasurementTypes(deviceId).values(), QStringList({ "CO2", "Temp" }));
    LineFidelity::expectFaithful(store, deviceId, day, day + 24 * 3600 * 1000LL - 1, 30);
    // A poll of the store's own after them is the newest.
    QVERIFY(store.addPoll(deviceId, { MeasurementState::fromInt(1), utc(1440) }, { { "CO2", true, 1234.5 } }));
    const QVariantList latest = server.query(
        { "SELECT measurement || ' ' || value || ' ' || (extract(epoch FROM \"time\") * 1000)::bigint FROM zeltra.latest_values "
          "WHERE serial = 'BY-SQL' ORDER BY measurement" },
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(latest.size(), 2);
    QCOMPARE(latest[0].toString(), QStringLiteral("CO2 1234.5 %1").arg(utc(1440).toMSecsSinceEpoch()));
    QVERIFY2(latest[1].toString().startsWith("Temp "), qPrintable(latest[1].toString()));
    QCOMPARE(server.query({ "SELECT count(*) FROM zeltra.measurements WHERE serial = 'BY-SQL'" }),
             QVariantList { 2 * 1440 + 1 });
}

// Over slice boundaries, beside another device's polls, with polls lacking a value or all of them and a null
// value: the one query over the range gives what the slices give.
void TestLocalStoragePostgres::streamedReadAsSliced()
{
    const qint64 start = QDateTime(QDate(2025, 3, 29), QTime(22, 0), Qt::UTC).toMSecsSinceEpoch();
    QString error;
    server.query({ "SET search_path = zeltra",
                   "INSERT INTO device (model, serial) VALUES ('ZT-500', 'STREAM'), ('ZT-500', 'BESIDE')",
                   "INSERT INTO measurement_type (name) VALUES ('CO2'), ('Temp') ON CONFLICT DO NOTHING",
                   // Both names, CO2 alone, and none.
                   "INSERT INTO poll_layout (device_id, type_ids) SELECT d.id, ARRAY(SELECT id FROM measurement_type "
                   "WHERE name IN ('CO2', 'Temp') AND name <= k.last ORDER BY name) FROM device d CROSS JOIN (VALUES "
                   "('Temp'), ('CO2'), ('')) k(last) WHERE d.serial IN ('STREAM', 'BESIDE')",
                   QStringLiteral("SELECT make_partitions(to_timestamp(%1 / 1000.0))").arg(start),
                   QStringLiteral("INSERT INTO poll (device_id, \"time\", meas_state, layout_id, \"values\") SELECT "
                                  "d.id, to_timestamp((%1 + n * 60000) / 1000.0), n % 3, l.id, (ARRAY[CASE WHEN n % 1001 "
                                  "= 0 THEN NULL ELSE 400 + (n % 97) + 0.1 END, -5.25 + (n % 13)])[1:cardinality(l.type_ids)] "
                                  "FROM generate_series(0, 11999) n CROSS JOIN device d JOIN poll_layout l ON l.device_id = "
                                  "d.id AND cardinality(l.type_ids) = CASE WHEN n % 4999 = 0 THEN 0 WHEN n % 7 = 0 THEN 1 "
                                  "ELSE 2 END WHERE d.serial IN ('STREAM', 'BESIDE') ORDER BY n, d.serial")
                       .arg(start) },
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    LocalStoragePostgres store;
    QVERIFY2(store.open(server.url()), qPrintable(store.errorText()));
    qint64 deviceId = 0;
    QVERIFY(store.addDevice(device(QStringLiteral("STREAM")), deviceId));
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(start + 10 * 60000, Qt::UTC);
    const QDateTime to = QDateTime::fromMSecsSinceEpoch(start + 11990 * 60000, Qt::UTC);

    SlicedMeasurementReader sliced(store, deviceId, from, to);
    const QStringList expected = readAll(sliced, 5000);
    const auto streamed = store.readMeasurements(deviceId, from, to, { "Temp", "CO2", "Unknown" });
    const QStringList polls = readAll(*streamed, 5000);

    QCOMPARE(expected.size(), 11981);
    QVERIFY2(streamed->errorText().isEmpty(), qPrintable(streamed->errorText()));
    QCOMPARE(polls, expected);
}

void TestLocalStoragePostgres::refusedAddresses()
{
    QFETCH(QString, url);
    QFETCH(QString, reason);
    LocalStoragePostgres store;
    QVERIFY(!store.open(url));
    QVERIFY2(store.errorText().contains(reason), qPrintable(store.errorText()));
    QVERIFY(!store.errorText().contains(QLatin1String("secret")));
}

void TestLocalStoragePostgres::failureClassedByEveryAddress_data()
{
    // With the parameters after them.
    QTest::addColumn<QString>("hosts");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("database");
    QTest::addColumn<LocalStoragePostgres::Failure>("failure");
    QTest::addColumn<QString>("reason");
    const QString none = QStringLiteral("/nonexistent");
    const QString own = server.socketFolder();
    QTest::newRow("nothing, then the server") << none + ',' + own << "zeltra" << "zeltra"
                                              << LocalStoragePostgres::Failure::None << "";
    QTest::newRow("nothing, then an unknown role")
        << none + ',' + own << "nobody" << "zeltra" << LocalStoragePostgres::Failure::Refused
        << "role \"nobody\" does not exist";
    QTest::newRow("nothing, then an unknown database")
        << none + ',' + own << "zeltra" << "nowhere" << LocalStoragePostgres::Failure::Refused
        << "database \"nowhere\" does not exist";
    QTest::newRow("an unknown role, then nothing")
        << own + ',' + none << "nobody" << "zeltra" << LocalStoragePostgres::Failure::Refused
        << "role \"nobody\" does not exist";
    QTest::newRow("nothing anywhere") << none + ',' + none + "-2" << "zeltra" << "zeltra"
                                      << LocalStoragePostgres::Failure::Unreachable << "Unable to reach";
    // The standby asked for may come with a fail-over.
    QTest::newRow("nothing, then a primary where a standby is asked for")
        << none + ',' + own + "&target_session_attrs=standby" << "zeltra" << "zeltra"
        << LocalStoragePostgres::Failure::Unreachable << "not in hot standby mode";
}

// One server that answered with a refusal makes the failure a refusal, whatever the other addresses did.
void TestLocalStoragePostgres::failureClassedByEveryAddress()
{
    QFETCH(QString, hosts);
    QFETCH(QString, role);
    QFETCH(QString, database);
    QFETCH(LocalStoragePostgres::Failure, failure);
    QFETCH(QString, reason);
    LocalStoragePostgres store;
    const bool opened = store.open(
        QStringLiteral("postgresql://%1@/%2?host=%3&port=%4").arg(role, database, hosts).arg(server.port()));
    QCOMPARE(opened, failure == LocalStoragePostgres::Failure::None);
    QCOMPARE(store.openFailure(), failure);
    QVERIFY2(store.errorText().contains(reason), qPrintable(store.errorText()));
}

// What another program deletes or changes is gone from the graph, the type list and the newest values.
void TestLocalStoragePostgres::rowsChangedBySqlLeaveTheSummary()
{
    const qint64 day = utc(0).toMSecsSinceEpoch();
    const qint64 dayLength = 24 * 3600 * 1000LL;
    const auto minute = [day](int n) { return QString::number(day + n * 60000LL); };
    const auto edited = [&minute](const QString &comparison, int n) {
        return QStringLiteral("device d WHERE d.id = p.device_id AND d.serial = 'EDITED' AND p.\"time\" %1 "
                              "to_timestamp(%2 / 1000.0)")
            .arg(comparison, minute(n));
    };
    QString error;
    // Two days of CO2, NO2 on the second only.
    server.query(
        { "SET search_path = zeltra", "INSERT INTO device (model, serial) VALUES ('ZT-500', 'EDITED')",
          "INSERT INTO measurement_type (name) VALUES ('CO2'), ('NO2') ON CONFLICT DO NOTHING",
          "INSERT INTO poll_layout (device_id, type_ids) SELECT d.id, ARRAY(SELECT id FROM measurement_type WHERE "
          "name IN ('CO2', k.second) ORDER BY name) FROM device d CROSS JOIN (VALUES ('CO2'), ('NO2')) k(second) "
          "WHERE d.serial = 'EDITED'",
          QStringLiteral("SELECT make_partitions(to_timestamp(%1 / 1000.0))").arg(day),
          QStringLiteral("INSERT INTO poll (device_id, \"time\", meas_state, layout_id, \"values\") SELECT "
                         "l.device_id, to_timestamp((%1 + n * 60000) / 1000.0), 1, l.id, (ARRAY[400 + (n % 97), 20 + "
                         "(n % 7)])[1:cardinality(l.type_ids)] FROM generate_series(0, 2879) n JOIN poll_layout l ON "
                         "cardinality(l.type_ids) = CASE WHEN n < 1440 THEN 1 ELSE 2 END JOIN device d ON d.id = "
                         "l.device_id AND d.serial = 'EDITED' ORDER BY n")
              .arg(day) },
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    LocalStoragePostgres store;
    QVERIFY2(store.open(server.url()), qPrintable(store.errorText()));
    qint64 deviceId = 0;
    QVERIFY(store.addDevice(device(QStringLiteral("EDITED")), deviceId));
    QCOMPARE(store.loadMeasurementTypes(deviceId).values(), QStringList({ "CO2", "NO2" }));

    // The second day deleted, a value raised, the newest lowered, a poll moved.
    server.query({ "SET search_path = zeltra",
                   "DELETE FROM poll p USING " + edited(">=", 1440),
                   "UPDATE poll p SET \"values\"[1] = 9999 FROM " + edited("=", 600),
                   "UPDATE poll p SET \"values\"[1] = 1 FROM " + edited("=", 1439),
                   "UPDATE poll p SET \"time\" = p.\"time\" + interval '30 seconds' FROM " + edited("=", 200) },
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(store.loadMeasurementTypes(deviceId).values(), QStringList({ "CO2" }));
    LineFidelity::expectFaithful(store, deviceId, day, day + 2 * dayLength - 1, 30);
    LineFidelity::expectFaithful(store, deviceId, day + 150 * 60000LL, day + 250 * 60000LL, 30);
    QCOMPARE(server.query(
                 { "SELECT max(u.high) || ' ' || max(u.last) FROM zeltra.poll_summary s JOIN zeltra.device d ON d.id "
                   "= s.device_id CROSS JOIN unnest(s.high_value, s.last_time) AS u(high, last) WHERE d.serial = "
                   "'EDITED'" }),
             QVariantList { QStringLiteral("9999 %1").arg(minute(1439)) });
    QCOMPARE(
        server.query(
            { "SELECT measurement || ' ' || value || ' ' || (extract(epoch FROM \"time\") * 1000)::bigint "
              "FROM zeltra.latest_values WHERE serial = 'EDITED'" }),
        QVariantList { QStringLiteral("CO2 1 %1").arg(minute(1439)) });
}

void TestLocalStoragePostgres::earlierSchemaIsUpgraded_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 1") << 1;
    QTest::newRow("version 2") << 2;
    QTest::newRow("version 3") << 3;
}

// Every poll of an earlier version moves with its values, ids and state, across months and years, with a
// null value, a poll without values and a type not in every poll; the graph, the newest values and the rights
// are this version's.
void TestLocalStoragePostgres::earlierSchemaIsUpgraded()
{
    QFETCH(int, version);
    const QString database = QStringLiteral("earlier%1").arg(version);
    QString error;
    server.query({ "CREATE DATABASE " + database }, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const qint64 newYear = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    server.query(EarlierDatabase::serverSchema(3)
                     + QStringList {
                         "SET search_path = zeltra",
                         "INSERT INTO device (model, serial) VALUES ('ZT-500', 'OLD-1'), ('ZT-500', 'OLD-2')",
                         "INSERT INTO measurement_type (name) VALUES ('CO2'), ('T'), ('NO2')",
                         QStringLiteral("INSERT INTO measurement_metadata (\"timestamp\", meas_state, device_id) SELECT "
                                        "%1 + n * 60000, n % 3, 1 FROM generate_series(-300, 299) n UNION ALL SELECT "
                                        "946684800000 + n * 60000, 1, 2 FROM generate_series(0, 49) n")
                             .arg(newYear),
                         "INSERT INTO measurement_value (measurement_id, measurement_type_id, value) SELECT m.id, t.id, "
                         "CASE WHEN m.id % 101 = 0 THEN NULL ELSE m.id % 97 + t.id * 0.25 END FROM measurement_metadata "
                         "m CROSS JOIN measurement_type t WHERE m.id % 113 <> 0 AND (t.id < 3 OR m.id % 3 = 0) ORDER BY "
                         "m.id, t.id DESC" }
                     + EarlierDatabase::serverSchema(version).mid(2),
                 &error, database);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString values = "SELECT string_agg(concat_ws(' ', m.id, m.\"timestamp\", m.meas_state, d.serial, t.name, "
                           "v.value), ',' ORDER BY m.id, t.name) FROM zeltra.measurement_value v JOIN "
                           "zeltra.measurement_metadata m ON m.id = v.measurement_id JOIN zeltra.device d ON d.id = "
                           "m.device_id JOIN zeltra.measurement_type t ON t.id = v.measurement_type_id WHERE v.value IS "
                           "NOT NULL";
    const QString polls = "SELECT string_agg(concat_ws(' ', id, \"timestamp\", meas_state, device_id), ',' ORDER BY id) "
                          "FROM zeltra.measurement_metadata";
    const QVariantList before = server.query({ values, polls }, &error, database)
        + server.query({ values }, &error, database);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    LocalStoragePostgres store;
    QString report;
    const QString url = server.url().replace("/zeltra?", "/" + database + "?");
    QVERIFY2(store.initialise(url, report), qPrintable(store.errorText()));
    QCOMPARE(report, QStringLiteral("The schema zeltra was upgraded from version %1 to %2").arg(version).arg(ServerSchema::version));
    QCOMPARE(server.query({ values, polls }, &error, database) + server.query({ values }, &error, database), before);
    QCOMPARE(server.query({ "SELECT count(*) FROM zeltra.measurements" }, &error, database),
             server.query({ "SELECT count(*) FROM zeltra.measurement_value" }, &error, database));
    QCOMPARE(server.query({ "SELECT concat_ws(' ', to_regclass('zeltra.earlier_measurement_metadata'), "
                            "to_regclass('zeltra.earlier_measurement_value'), to_regclass('zeltra.measurement_summary'), "
                            "has_column_privilege('zeltra_writer', 'zeltra.device', 'serial', 'UPDATE') OR "
                            "has_table_privilege('zeltra_writer', 'zeltra.measurement_unit', 'UPDATE'), "
                            "(SELECT count(*) FROM zeltra.device_version) >= 0)" },
                          &error, database),
             QVariantList { "f t" });
    QCOMPARE(server.query({ "SELECT string_agg(concat_ws(' ', serial, measurement, value, \"time\"), ',' ORDER BY serial, measurement) "
                            "FROM zeltra.latest_values" },
                          &error, database),
             server.query({ "SELECT string_agg(concat_ws(' ', serial, measurement, value, \"time\"), ',' ORDER BY serial, measurement) "
                            "FROM (SELECT DISTINCT ON (serial, measurement) * FROM zeltra.measurements ORDER BY serial, "
                            "measurement, \"time\" DESC) n" },
                          &error, database));
    QVERIFY2(store.open(url), qPrintable(store.errorText()));
    qint64 deviceId = 0;
    QVERIFY(store.addDevice(device(QStringLiteral("OLD-1")), deviceId));
    LineFidelity::expectFaithful(store, deviceId, newYear - 300 * 60000, newYear + 300 * 60000, 30);
    // New polls go on after the ids moved.
    QVERIFY(store.addPoll(deviceId, { MeasurementState::fromInt(1), utc(0) }, { { "CO2", true, 1 } }));
    QCOMPARE(server.query({ "SELECT min(id) > 650 FROM zeltra.poll WHERE \"time\" > now() - interval '1 year'" }, &error, database), QVariantList { true });
    QVERIFY2(store.initialise(url, report), qPrintable(store.errorText()));
    QVERIFY2(report.contains("nothing changed"), qPrintable(report));
}

void TestLocalStoragePostgres::stationChangesNothingStored_data()
{
    QTest::addColumn<QString>("statement");
    const QStringList statements {
        "UPDATE device SET serial = 'X'",
        "UPDATE device SET sw_version = '9.9'",
        "DELETE FROM device",
        "INSERT INTO device (serial) VALUES ('FORCED-1') ON CONFLICT (serial) DO UPDATE SET model = 'X'",
        "UPDATE device_version SET sw_version = '9.9'",
        "DELETE FROM device_version",
        "UPDATE measurement_type SET name = 'X'",
        "DELETE FROM measurement_type",
        "UPDATE measurement_unit SET unit = 'X'",
        "DELETE FROM measurement_unit",
        "INSERT INTO measurement_unit (model, name, unit) VALUES ('ZT-500', 'CO2', 'X') ON CONFLICT (model, name) DO "
        "UPDATE SET unit = 'X'",
        "UPDATE poll SET meas_state = 0",
        "UPDATE poll SET \"values\" = '{}'",
        "INSERT INTO poll (device_id, \"time\") SELECT device_id, \"time\" FROM poll ON CONFLICT (device_id, \"time\") "
        "DO UPDATE SET \"values\" = '{}'",
        "MERGE INTO poll p USING device d ON p.device_id = d.id WHEN MATCHED THEN UPDATE SET meas_state = 0",
        "DELETE FROM poll",
        "TRUNCATE poll",
        "INSERT INTO poll_y2026m03 (device_id, \"time\") VALUES (1, '2026-03-01T00:00:00Z')",
        "UPDATE poll_layout SET type_ids = '{}'",
        "DELETE FROM poll_layout",
        "DELETE FROM measurement_metadata",
        "INSERT INTO latest_value SELECT * FROM latest_value",
        "DELETE FROM latest_value",
        "INSERT INTO poll_summary SELECT * FROM poll_summary",
        "DELETE FROM poll_summary",
        "UPDATE schema_version SET version = 99",
        "SELECT setval('poll_id_seq', 1)",
        "CREATE TABLE zeltra.station_own(a integer)",
        "CREATE TABLE zeltra.poll_y1990m01 PARTITION OF zeltra.poll FOR VALUES FROM ('1990-01-01') TO ('1990-02-01')",
        "CREATE OR REPLACE VIEW zeltra.measurements AS SELECT 1",
        "SELECT polls_inserted()",
        "SELECT polls_updated()",
        "SELECT polls_deleted()",
        "SELECT polls_truncated()",
    };
    for (const QString &statement : statements)
        QTest::newRow(qPrintable(statement)) << statement;
}

// A station may insert and read; whatever another station stored stays as it is.
void TestLocalStoragePostgres::stationChangesNothingStored()
{
    QFETCH(QString, statement);
    QString error;
    server.query({ "SET search_path = zeltra",
                   "INSERT INTO device (model, serial) VALUES ('ZT-500', 'OTHER') ON CONFLICT DO NOTHING",
                   "INSERT INTO measurement_unit (model, name, unit) VALUES ('ZT-500', 'CO2', 'ppm') ON CONFLICT DO NOTHING" },
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    server.query({ "SET search_path = zeltra", "SET ROLE station", statement }, &error);
    QVERIFY2(error.contains("permission denied"), qPrintable(error));
}

// The functions that run with their owner's rights are those a station's role must not reach, but one that makes
// new months, and a reader's none: no function a station may call changes a stored row.
void TestLocalStoragePostgres::stationCallsNoOtherDefinerFunction()
{
    QString error;
    QCOMPARE(server.query({ "SELECT string_agg(pronamespace::regnamespace || '.' || proname, ',' ORDER BY proname) "
                            "FROM pg_proc WHERE prosecdef AND has_function_privilege('station', oid, 'EXECUTE')" },
                          &error),
             QVariantList { "zeltra.make_partitions" });
    QCOMPARE(server.query({ "SELECT count(*) FROM pg_proc WHERE prosecdef AND has_function_privilege('zeltra_reader', "
                            "oid, 'EXECUTE')" },
                          &error),
             QVariantList { 0 });
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestLocalStoragePostgres::hostileMonthsAreRefused_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("months");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("made");
    QTest::newRow("no time") << "NULL" << "2" << "no month of <NULL>" << 0;
    QTest::newRow("infinity") << "'infinity'" << "1" << "no month of infinity" << 0;
    QTest::newRow("-infinity") << "'-infinity'" << "1" << "no month of -infinity" << 0;
    QTest::newRow("before 1900") << "'1899-12-31T23:59:59.999Z'" << "1" << "no month of" << 0;
    QTest::newRow("2200") << "'2200-01-01T00:00:00Z'" << "1" << "no month of" << 0;
    QTest::newRow("far future") << "'294276-12-31T23:59:59Z'" << "1" << "no month of" << 0;
    QTest::newRow("no months") << "'2150-01-01T00:00:00Z'" << "NULL" << "not <NULL>" << 0;
    QTest::newRow("zero months") << "'2150-01-01T00:00:00Z'" << "0" << "not 0" << 0;
    QTest::newRow("negative months") << "'2150-01-01T00:00:00Z'" << "-3" << "not -3" << 0;
    QTest::newRow("13 months") << "'2150-01-01T00:00:00Z'" << "13" << "not 13" << 0;
    QTest::newRow("largest months") << "'2150-01-01T00:00:00Z'" << "2147483647" << "not 2147483647" << 0;
    QTest::newRow("the first month") << "'1900-01-01T00:00:00Z'" << "1" << QString() << 2;
    QTest::newRow("a year from the last month") << "'2199-12-31T23:59:59Z'" << "12" << QString() << 24;
}

// A station may make months, but a call of its makes at most a year of them, in three centuries.
void TestLocalStoragePostgres::hostileMonthsAreRefused()
{
    QFETCH(QString, at);
    QFETCH(QString, months);
    QFETCH(QString, refusal);
    QFETCH(int, made);
    const QString partitions = "SELECT count(*) FROM pg_inherits i JOIN pg_class c ON c.oid = i.inhparent WHERE "
                               "c.relname IN ('poll', 'poll_summary')";
    const int before = server.query({ partitions }).value(0).toInt();
    QString error;
    server.query({ "SET ROLE station",
                   QStringLiteral("SELECT zeltra.make_partitions(CAST(%1 AS timestamptz), CAST(%2 AS integer))")
                       .arg(at, months) },
                 &error);
    QVERIFY2(refusal.isEmpty() ? error.isEmpty() : error.contains(refusal), qPrintable(error));
    QCOMPARE(server.query({ partitions }).value(0).toInt() - before, made);
}

void TestLocalStoragePostgres::pollsOfFarMonthsArePassedOver_data()
{
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("note");
    const QString now = QStringLiteral("2026-03-01T12:00:00.000Z");
    QTest::newRow("2250 between") << QStringList { now, "2250-06-01T00:00:00.000Z", "2026-03-01T12:01:00.000Z" } << 2
                                  << "Polls kept in the local file only (the server stores polls from 1900 to 2199): 1, "
                                     "the first at 2250-06-01T00:00:00.000Z";
    QTest::newRow("1850 and 2200 first") << QStringList { "1850-01-01T00:00:00.000Z", now, "2200-01-01T00:00:00.000Z" }
                                         << 1
                                         << "Polls kept in the local file only (the server stores polls from 1900 to "
                                            "2199): 2, the first at 1850-01-01T00:00:00.000Z";
    QTest::newRow("all far") << QStringList { "1899-12-31T23:59:59.999Z", "2250-01-01T00:00:00.000Z" } << 0
                             << "Polls kept in the local file only (the server stores polls from 1900 to 2199): 2, the "
                                "first at 1899-12-31T23:59:59.999Z";
    QTest::newRow("the bounds") << QStringList { "1900-01-01T00:00:00.000Z", "2199-12-31T23:59:59.999Z" } << 2 << QString();
}

// A poll of a month no station may make leaves the others of its batch stored, and is named once.
void TestLocalStoragePostgres::pollsOfFarMonthsArePassedOver()
{
    QFETCH(QStringList, times);
    QFETCH(int, stored);
    QFETCH(QString, note);
    const QString serial = QStringLiteral("FAR-%1").arg(QTest::currentDataTag()).replace(' ', '-');
    QVector<PendingPoll> polls;
    for (const QString &time : qAsConst(times))
        polls.append({ polls.size() + 1, device(serial),
                       { MeasurementState::fromInt(1), QDateTime::fromString(time, Qt::ISODateWithMs) },
                       { { "CO2", true, 400.0 + polls.size() } } });
    LocalStoragePostgres store;
    QVERIFY2(store.open(stationUrl()), qPrintable(store.errorText()));
    QCOMPARE(store.addPendingPolls(polls), stored);
    QCOMPARE(store.takePassedOverNote(), note);
    QCOMPARE(store.takePassedOverNote(), QString());
    QCOMPARE(server.query({ QStringLiteral("SELECT count(*) FROM zeltra.poll p JOIN zeltra.device d ON d.id = "
                                           "p.device_id WHERE d.serial = '%1'")
                                .arg(serial) }),
             QVariantList { stored });
}

// A station holding its transaction open after making months stops no other station's polls nor reads, and
// after finding them there no other station's months.
void TestLocalStoragePostgres::makingMonthsStopsNoOtherStation()
{
    const QString locks = "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid()";
    QString error;
    QCOMPARE(server.query({ "SET ROLE station", "BEGIN", "SELECT zeltra.make_partitions(now())", locks }, &error),
             QVariantList { 0 });
    QCOMPARE(server.query({ "SET ROLE station", "BEGIN", "SELECT zeltra.make_partitions('2170-04-01T00:00:00Z', 1)",
                            locks },
                          &error),
             QVariantList { 1 });
    QCOMPARE(server.query({ "SET ROLE station", "BEGIN", "SELECT zeltra.make_partitions('2170-05-01T00:00:00Z', 1)",
                            "SELECT coalesce(string_agg(relation::regclass || ' ' || mode, ', '), 'none') "
                            "FROM pg_locks WHERE pid = pg_backend_pid() AND relation IN ('zeltra.poll'::regclass, "
                            "'zeltra.poll_summary'::regclass) AND mode NOT IN ('AccessShareLock', "
                            "'ShareUpdateExclusiveLock', 'RowExclusiveLock')" },
                          &error),
             QVariantList { "none" });
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// A station's own device, names and units go in, found again when they are there; a new software
// version is recorded beside the device, which stays as first stored.
void TestLocalStoragePostgres::stationAddsAndRecordsVersions()
{
    LocalStoragePostgres station;
    QVERIFY2(station.open(stationUrl()), qPrintable(station.errorText()));
    QVERIFY(station.canWrite());
    qint64 deviceId = 0;
    QVERIFY(station.addDevice({ "1.0", "A", "VERSIONS-1", "ZT-500" }, deviceId));
    qint64 again = 0;
    QVERIFY(station.addDevice({ "1.0", "A", "VERSIONS-1", "ZT-500" }, again));
    QCOMPARE(again, deviceId);
    QVERIFY(station.addDevice({ "2.1", "B", "VERSIONS-1", "ZT-500" }, again));
    QCOMPARE(again, deviceId);
    QVERIFY(station.addPoll(deviceId, { MeasurementState::fromInt(1), utc(0) }, { { "VERSIONS-NAME", true, 1 } }));
    QVERIFY(station.recordUnits("ZT-500", { { "VERSIONS-NAME", "ppb" } }));
    QVERIFY(station.recordUnits("ZT-500", { { "VERSIONS-NAME", "mg/m3" } }));
    qint64 typeId = 0;
    QVERIFY(station.addMeasurementType("VERSIONS-NAME", typeId));
    QCOMPARE(station.loadMeasurementTypes(deviceId).keys(), QList<qint64>({ typeId }));

    QCOMPARE(server.query({ "SELECT sw_version || hw_version FROM zeltra.device WHERE serial = 'VERSIONS-1'" }),
             QVariantList { "1.0A" });
    QCOMPARE(server.query({ "SELECT string_agg(v.sw_version || v.hw_version, ' ' ORDER BY v.first_seen) FROM "
                            "zeltra.device_version v JOIN zeltra.device d ON d.id = v.device_id WHERE d.serial = "
                            "'VERSIONS-1'" }),
             QVariantList { "1.0A 2.1B" });
    QCOMPARE(server.query({ "SELECT unit FROM zeltra.measurement_unit WHERE name = 'VERSIONS-NAME'" }),
             QVariantList { "ppb" });
    const QVector<StoredDevice> devices = station.loadDevices();
    const auto stored = std::find_if(devices.cbegin(), devices.cend(),
                                     [](const StoredDevice &d) { return d.serial == QLatin1String("VERSIONS-1"); });
    QVERIFY(stored != devices.cend());
    QCOMPARE(stored->swVersion + stored->hwVersion, QStringLiteral("2.1B"));
}

// psql's \\d+ and a dashboard's schema browser say what every table, view and view column holds.
void TestLocalStoragePostgres::schemaIsCommented()
{
    QString error;
    const QVariantList uncommented = server.query(
        { "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
          "'zeltra' AND c.relkind IN ('r', 'p', 'v') AND obj_description(c.oid, 'pg_class') IS NULL UNION ALL SELECT "
          "c.relname || '.' || a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN "
          "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'zeltra' AND c.relkind = 'v' AND a.attnum > "
          "0 AND NOT a.attisdropped AND col_description(c.oid, a.attnum) IS NULL" },
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(uncommented, QVariantList());
}

// A push's batch writes each device's newest values once, not once a poll: the table stays small. Its
// second push stores nothing and writes nothing.
void TestLocalStoragePostgres::batchKeepsNewestValuesOnce()
{
    QString error;
    server.query({ "CREATE TABLE public.latest_writes(n integer)",
                   "CREATE FUNCTION public.count_latest() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO "
                   "public.latest_writes VALUES (1); RETURN NULL; END $$",
                   "CREATE TRIGGER count_latest AFTER INSERT OR UPDATE ON zeltra.latest_value FOR EACH ROW EXECUTE "
                   "PROCEDURE public.count_latest()" },
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto dropCount = qScopeGuard([this] {
        server.query({ "DROP TRIGGER count_latest ON zeltra.latest_value", "DROP TABLE public.latest_writes",
                       "DROP FUNCTION public.count_latest()" });
    });
    constexpr int batches = 3;
    constexpr int perBatch = 200;
    QVector<QVector<PendingPoll>> push(batches);
    for (int i = 0; i < batches * perBatch; ++i)
        push[i / perBatch].append({ i + 1, device(QStringLiteral("BATCH-1")), { MeasurementState::fromInt(1), utc(i) },
                                    { { "CO2", true, 400.0 + i % 89 }, { "NO2", i % 5 != 0, 0.5 * i }, { "T", true, 20.0 - i % 7 } } });
    // The same device and time twice in a batch: the first is kept.
    push[1][10].metadata.timestamp = utc(perBatch + 9);
    LocalStoragePostgres store;
    QVERIFY2(store.open(server.url()), qPrintable(store.errorText()));
    for (int batch = 0; batch < batches; ++batch)
        QCOMPARE(store.addPendingPolls(push.at(batch)), batch == 1 ? perBatch - 1 : perBatch);
    const QString writes = "SELECT count(*) FROM public.latest_writes";
    QVERIFY2(server.query({ writes }).value(0).toInt() <= 3 * batches, qPrintable(server.query({ writes }).value(0).toString()));
    const QString ofDevice = "FROM zeltra.measurement_value v JOIN zeltra.measurement_metadata m ON m.id = "
                             "v.measurement_id JOIN zeltra.device d ON d.id = m.device_id WHERE d.serial = 'BATCH-1'";
    QCOMPARE(server.query({ "SELECT count(*) || ' ' || sum(v.value) " + ofDevice + " AND m.\"timestamp\" = "
                            + QString::number(utc(perBatch + 9).toMSecsSinceEpoch()) }),
             QVariantList { QStringLiteral("3 %1").arg(400 + (perBatch + 9) % 89 + 0.5 * (perBatch + 9) + 20 - (perBatch + 9) % 7) });
    QCOMPARE(server.query({ "SELECT measurement || ' ' || value FROM zeltra.latest_values WHERE serial = 'BATCH-1' "
                            "ORDER BY measurement" }),
             QVariantList({ QStringLiteral("CO2 %1").arg(400 + 599 % 89), QStringLiteral("NO2 %1").arg(0.5 * 599),
                            QStringLiteral("T %1").arg(20 - 599 % 7) }));
    qint64 deviceId = 0;
    QVERIFY(store.addDevice(device(QStringLiteral("BATCH-1")), deviceId));
    LineFidelity::expectFaithful(store, deviceId, utc(0).toMSecsSinceEpoch(), utc(batches * perBatch).toMSecsSinceEpoch(), 17);

    const QString rows = "SELECT count(*) || ' ' || (" + writes + ") " + ofDevice;
    const QVariantList before = server.query({ rows });
    for (int batch = 0; batch < batches; ++batch)
        QCOMPARE(store.addPendingPolls(push.at(batch)), 0);
    QCOMPARE(server.query({ rows }), before);
}

void TestLocalStoragePostgres::pollsRoundTrip()
{
    LocalStoragePostgres store;
    QVERIFY2(store.open(server.url()), qPrintable(store.errorText()));
    qint64 deviceId = 0;
    QVERIFY(store.addDevice(device(QStringLiteral("RT-1")), deviceId));
    QVERIFY(store.addPoll(deviceId, { MeasurementState::fromInt(1), utc(0) },
                          { { "CO2", true, 412.5 }, { "NO2", false, 0 }, { "Temp", true, -3.25 } }));
    QVERIFY(store.addPoll(deviceId, { MeasurementState::fromInt(1), utc(1) }, {}));
    QVERIFY(store.addPoll(deviceId, { MeasurementState::fromInt(1), utc(2) }, { { "CO2", true, 415 } }));

    const QVector<MeasurementRecord> records = store.loadMeasurements(utc(0), utc(1), deviceId);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].timestamp, utc(0));
    QCOMPARE(records[0].readings.size(), 2);
    QCOMPARE(records[0].readings[1].name, QStringLiteral("Temp"));
    QCOMPARE(records[0].readings[1].value, -3.25);
    QVERIFY(records[1].readings.isEmpty());
    QCOMPARE(store.loadMeasurementTypes(deviceId).values(), QStringList({ "CO2", "Temp" }));
    const QVector<StoredDevice> devices = store.loadDevices();
    const auto stored = std::find_if(devices.cbegin(), devices.cend(),
                                     [](const StoredDevice &d) { return d.serial == QLatin1String("RT-1"); });
    QVERIFY(stored != devices.cend());
    QCOMPARE(stored->firstMeasurement, utc(0));
    QCOMPARE(stored->lastMeasurement, utc(2));
}

// A push asks for the readings of the polls the server lacks alone: those of another device or time stay, in
// their order, whatever the server holds around them.
void TestLocalStoragePostgres::storedPollsAreLeftOut()
{
    LocalStoragePostgres station;
    QVERIFY2(station.open(stationUrl()), qPrintable(station.errorText()));
    QVector<PendingPoll> polls;
    for (int i = 0; i < 6; ++i)
        polls.append({ i + 1, device(i % 2 ? QStringLiteral("LEFT-B") : QStringLiteral("LEFT-A")),
                       { MeasurementState::fromInt(1), utc(i / 2) }, { { "CO2", true, 400.0 + i } } });
    QCOMPARE(station.addPendingPolls({ polls.at(0), polls.at(3), polls.at(4) }), 3);
    QVERIFY(station.dropStored(polls));
    QVector<qint64> left;
    for (const PendingPoll &poll : qAsConst(polls))
        left.append(poll.id);
    QCOMPARE(left, QVector<qint64>({ 2, 3, 6 }));
}

void TestLocalStoragePostgres::pollInAnyMonthStoredOnce_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<bool>("batch");
    const QDateTime y2000(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime y2100(QDate(2100, 12, 31), QTime(23, 59), Qt::UTC);
    QTest::newRow("2000, one poll") << y2000 << false;
    QTest::newRow("2100, one poll") << y2100 << false;
    QTest::newRow("2000, a batch") << y2000.addSecs(60) << true;
    QTest::newRow("2100, a batch across the year") << y2100.addSecs(-60) << true;
}

// A device's clock may stand at any month: the station makes the month, stores the poll once, and again
// stores nothing.
void TestLocalStoragePostgres::pollInAnyMonthStoredOnce()
{
    QFETCH(QDateTime, time);
    QFETCH(bool, batch);
    const QString serial = QStringLiteral("CLOCK-%1-%2").arg(time.toMSecsSinceEpoch()).arg(batch);
    LocalStoragePostgres station;
    QVERIFY2(station.open(stationUrl()), qPrintable(station.errorText()));
    qint64 deviceId = 0;
    QVERIFY(station.addDevice(device(serial), deviceId));
    const QVector<MeasurementReading> readings { { "CO2", true, 401 }, { "T", false, 0 } };
    QVector<PendingPoll> polls;
    for (int i = 0; i < 3; ++i)
        polls.append({ i + 1, device(serial), { MeasurementState::fromInt(1), time.addSecs(60 * i) }, readings });
    for (int round = 0; round < 2; ++round) {
        if (batch)
            QCOMPARE(station.addPendingPolls(polls), round == 0 ? polls.size() : 0);
        else
            QVERIFY(station.addPoll(deviceId, polls.first().metadata, readings));
    }
    QString error;
    const QVariantList stored = server.query(
        { QStringLiteral("SELECT count(*) || ' ' || count(DISTINCT p.tableoid) || ' ' || min(c.relname) FROM "
                         "zeltra.poll p JOIN pg_class c ON c.oid = p.tableoid JOIN zeltra.device d ON d.id = p.device_id "
                         "WHERE d.serial = '%1'")
              .arg(serial) },
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const int months = batch && time.date().year() == 2100 ? 2 : 1;
    QCOMPARE(stored, QVariantList { QStringLiteral("%1 %2 poll_y%3")
                                        .arg(batch ? 3 : 1)
                                        .arg(months)
                                        .arg(time.toString(QStringLiteral("yyyy'm'MM"))) });
    QCOMPARE(server.query({ QStringLiteral("SELECT count(*) FROM zeltra.measurements WHERE serial = '%1'").arg(serial) }),
             QVariantList { batch ? 3 : 1 });
}

// A month of polls of fourteen values, as the simulator reports them, with every index and the summary.
void TestLocalStoragePostgres::monthStaysCompact()
{
    QString error;
    const QVariantList perValue = server.query(
        { "SET search_path = zeltra",
          "INSERT INTO device (model, serial) SELECT 'ZT-500', 'SIZE-' || n FROM generate_series(1, 2) n",
          "INSERT INTO measurement_type (name) SELECT 'size-' || n FROM generate_series(1, 14) n ON CONFLICT DO NOTHING",
          "INSERT INTO poll_layout (device_id, type_ids) SELECT d.id, ARRAY(SELECT id FROM measurement_type WHERE "
          "name LIKE 'size-%' ORDER BY id) FROM device d WHERE d.serial LIKE 'SIZE-%'",
          "SELECT make_partitions('1990-06-01T00:00:00Z', 1)",
          "INSERT INTO poll (device_id, \"time\", meas_state, layout_id, \"values\") SELECT l.device_id, "
          "timestamptz '1990-06-01T00:00:00Z' + n * interval '1 minute', 1, l.id, ARRAY(SELECT 400 + (n * 7919 + k * "
          "104729) % 1000 / 4.0 FROM generate_series(1, 14) k) FROM generate_series(0, 43199) n CROSS JOIN poll_layout "
          "l JOIN device d ON d.id = l.device_id AND d.serial LIKE 'SIZE-%' ORDER BY n, l.device_id",
          "SELECT (pg_total_relation_size('poll_y1990m06') + pg_total_relation_size('poll_summary_y1990m06')) / "
          "(SELECT count(*) FROM measurements WHERE \"time\" >= '1990-06-01T00:00:00Z' AND \"time\" < "
          "'1990-07-01T00:00:00Z')::float8" },
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(perValue.value(0).toDouble() > 0 && perValue.value(0).toDouble() <= 25,
             qPrintable(perValue.value(0).toString()));
}

// A poll taken before its values is stored once, whole, under the id given; one whose values never come is stored
// without them when the store closes. Values for an id the store does not hold change nothing stored.
void TestLocalStoragePostgres::valuesComeAfterThePoll()
{
    qint64 filledId = 0;
    qint64 emptyId = 0;
    {
        LocalStoragePostgres station;
        QVERIFY2(station.open(stationUrl()), qPrintable(station.errorText()));
        qint64 deviceId = 0;
        QVERIFY(station.addDevice(device(QStringLiteral("LATER-1")), deviceId));
        qint64 otherId = 0;
        QVERIFY(station.addMeasurement(deviceId, { MeasurementState::fromInt(1), utc(5) }, filledId));
        QVERIFY(!station.addMeasurement(deviceId, { MeasurementState::fromInt(1), utc(5) }, otherId));
        QVERIFY(station.addMeasurement(deviceId, { MeasurementState::fromInt(2), utc(6) }, emptyId));
        station.addMeasurementValues(filledId, { { "CO2", true, 420 }, { "T", false, 0 } });
        QVERIFY(!station.addMeasurement(deviceId, { MeasurementState::fromInt(1), utc(5) }, otherId));
        station.addMeasurementValues(filledId, { { "CO2", true, 999 } });
        LocalStoragePostgres another;
        QVERIFY2(another.open(stationUrl()), qPrintable(another.errorText()));
        another.addMeasurementValues(filledId, { { "CO2", true, 998 } });
        another.addMeasurementValues(emptyId, { { "CO2", true, 997 } });
        QCOMPARE(server.query({ "SELECT count(*) FROM zeltra.poll p JOIN zeltra.device d ON d.id = p.device_id "
                                "WHERE d.serial = 'LATER-1'" }),
                 QVariantList { 1 });
    }
    QString error;
    QCOMPARE(server.query({ "SELECT string_agg(p.id || ' ' || p.meas_state || ' ' || coalesce(p.\"values\"::text, "
                            "'none'), ',' ORDER BY p.\"time\") FROM zeltra.poll p JOIN zeltra.device d ON d.id = "
                            "p.device_id WHERE d.serial = 'LATER-1'" },
                          &error),
             QVariantList { QStringLiteral("%1 1 {420,NULL},%2 2 none").arg(filledId).arg(emptyId) });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(server.query({ "SELECT measurement || ' ' || value FROM zeltra.latest_values WHERE serial = 'LATER-1'" }),
             QVariantList { "CO2 420" });
}

void TestLocalStoragePostgres::textStaysValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quote") << QStringLiteral("O'Brien's \"CO2\"");
    QTest::newRow("statement") << QStringLiteral("x'); DROP TABLE zeltra.device; --");
    QTest::newRow("backslash") << QStringLiteral("C:\\dev\\' OR '1'='1");
    QTest::newRow("placeholders") << QStringLiteral("? ?? $1 :id");
    QTest::newRow("dollar quote") << QStringLiteral("$$; SELECT 1; $$");
    QTest::newRow("not ascii") << QStringLiteral("CO\u2082 µg/m\u00b3");
}

// What a device or a station sends goes into the statement's text as a value, never as SQL.
void TestLocalStoragePostgres::textStaysValue()
{
    QFETCH(QString, text);
    LocalStoragePostgres store;
    QVERIFY2(store.open(server.url()), qPrintable(store.errorText()));
    qint64 deviceId = 0;
    QVERIFY(store.addDevice({ text, text, text, text }, deviceId));
    QVERIFY(store.addPoll(deviceId, { MeasurementState::fromInt(1), utc(0) }, { { text, true, 7.5 } }));
    QVERIFY(store.recordUnits(text, { { text, text } }));

    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
    QCOMPARE(server.query({ QStringLiteral("SELECT count(*) FROM zeltra.device d JOIN zeltra.measurement_unit u ON "
                                           "u.model = d.model WHERE md5(d.serial) = '%1' AND md5(d.model) = '%1' AND "
                                           "md5(d.sw_version) = '%1' AND md5(d.hw_version) = '%1' AND "
                                           "md5(u.name) = '%1' AND md5(u.unit) = '%1'")
                                .arg(md5) })
                 .value(0)
                 .toInt(),
             1);
    const QVector<MeasurementRecord> records = store.loadMeasurements(utc(0), utc(0), deviceId);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].readings.size(), 1);
    QCOMPARE(records[0].readings[0].name, text);
}

// Each statement a client sends is one round trip; a poll waits for at most five of them.
void TestLocalStoragePostgres::pollTakesFewRoundTrips()
{
    QString error;
    server.query({ QStringLiteral("ALTER ROLE zeltra SET log_statement = 'all'") }, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto logOff
        = qScopeGuard([this] { server.query({ QStringLiteral("ALTER ROLE zeltra RESET log_statement") }); });
    LocalStoragePostgres store;
    QVERIFY2(store.open(server.url()), qPrintable(store.errorText()));
    qint64 deviceId = 0;
    QVERIFY(store.addDevice(device(QStringLiteral("RT-2")), deviceId));
    QVector<MeasurementReading> readings;
    for (const char *name : { "CO2", "NO2", "O3", "SO2", "CO", "T", "RH", "P" })
        readings.append({ QString::fromLatin1(name), true, 1.5 });
    // The first poll adds the names, which the connection then knows.
    QVERIFY(store.addPoll(deviceId, { MeasurementState::fromInt(1), utc(0) }, readings));
    const int before = server.statementsLogged();
    constexpr int polls = 10;
    for (int poll = 1; poll <= polls; ++poll) {
        readings[0].value = 400 + poll;
        QVERIFY(store.addPoll(deviceId, { MeasurementState::fromInt(1), utc(poll) }, readings));
    }
    const int sent = server.statementsLogged() - before;
    QVERIFY2(before > 0 && sent <= 5 * polls,
             qPrintable(QStringLiteral("%1 statements for %2 polls").arg(sent).arg(polls)));
    const QVector<MeasurementRecord> records = store.loadMeasurements(utc(0), utc(polls), deviceId);
    QCOMPARE(records.size(), polls + 1);
    QCOMPARE(records.last().readings.size(), readings.size());
    QCOMPARE(records.last().readings.first().value, 400.0 + polls);
}

// Each writer is its own connection in its own thread, as two tools are two connections.
void TestLocalStoragePostgres::concurrentWritersShareDevicesAndNames()
{
    constexpr int writers = 4;
    constexpr int polls = 50;
    std::vector<std::unique_ptr<QThread>> threads;
    QAtomicInt failures;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back(QThread::create([this, w, &failures] {
            LocalStoragePostgres store;
            qint64 deviceId = 0;
            if (!store.open(server.url()) || !store.addDevice(device(QStringLiteral("SHARED")), deviceId)) {
                failures.ref();
                return;
            }
            for (int p = 0; p < polls; ++p) {
                const QString own = QStringLiteral("writer%1").arg(w);
                // Interleaved, ten minutes apart: every interval of the summary is written by all at once.
                const double value = (p * 7919 + w * 104729) % 1000;
                if (!store.addPoll(deviceId, { MeasurementState::fromInt(1), utc(10 * (p * writers + w)) },
                                   { { "shared name", true, value }, { own, true, double(w) } }))
                    failures.ref();
            }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        QVERIFY(thread->wait(60000));
    QCOMPARE(failures.loadRelaxed(), 0);

    LocalStoragePostgres store;
    QVERIFY(store.open(server.url()));
    const QVector<StoredDevice> devices = store.loadDevices();
    QCOMPARE(std::count_if(devices.cbegin(), devices.cend(),
                           [](const StoredDevice &d) { return d.serial == QLatin1String("SHARED"); }),
             1);
    qint64 deviceId = 0;
    QVERIFY(store.addDevice(device(QStringLiteral("SHARED")), deviceId));
    const QVector<MeasurementRecord> records
        = store.loadMeasurements(utc(0), utc(10 * writers * polls), deviceId);
    QCOMPARE(records.size(), writers * polls);
    QCOMPARE(store.loadMeasurementTypes(deviceId).size(), writers + 1);
    // The summary the writers kept together draws what every value would.
    const qint64 from = utc(0).toMSecsSinceEpoch();
    LineFidelity::expectFaithful(store, deviceId, from, from + 2 * 24 * 3600 * 1000LL - 1, 20);
    LineFidelity::expectFaithful(store, deviceId, from + 7 * 60 * 1000, from + 40 * 3600 * 1000LL, 37);
}

void TestLocalStoragePostgres::lostServerFailsThenRecovers()
{
    LocalStoragePostgres store;
    QVERIFY(store.open(server.url()));
    qint64 deviceId = 0;
    QVERIFY(store.addDevice(device(QStringLiteral("LOST")), deviceId));
    server.stop();
    QVERIFY(!store.addPoll(deviceId, { MeasurementState::fromInt(1), utc(0) }, { { "CO2", true, 1 } }));
    QString error;
    QVERIFY2(server.restart(&error), qPrintable(error));
    QVERIFY(store.open(server.url()));
    QVERIFY(store.addPoll(deviceId, { MeasurementState::fromInt(1), utc(1) }, { { "CO2", true, 2 } }));
    QCOMPARE(store.loadMeasurements(utc(0), utc(1), deviceId).size(), 1);
}

QTEST_GUILESS_MAIN(TestLocalStoragePostgres)
#include "tst_localstoragepostgres.moc"
