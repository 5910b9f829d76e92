// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/localstoragepostgres.h"
#include "support/linefidelity.h"
#include "support/postgresserver.h"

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

} // namespace

// The store against a server of the test's own.
class TestLocalStoragePostgres : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refusedAddresses_data();
    void refusedAddresses();
    void applicationName_data();
    void applicationName();
    void schemaNotReady_data();
    void schemaNotReady();
    void rowsInsertedBySqlAreSummarised();
    void rowsChangedBySqlLeaveTheSummary();
    void olderSchemaIsUpgraded();
    void pollsRoundTrip();
    void pollTakesFewRoundTrips();
    void concurrentWritersShareDevicesAndNames();
    void lostServerFailsThenRecovers();

private:
    PostgresServer server;
};

void TestLocalStoragePostgres::initTestCase()
{
    QString error;
    QVERIFY2(server.start(&error) && server.prepareSchema(&error), qPrintable(error));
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
                   QStringLiteral("INSERT INTO measurement_metadata (\"timestamp\", meas_state, device_id) SELECT "
                                  "%1 + n * 60000, 1, (SELECT id FROM device WHERE serial = 'BY-SQL') FROM "
                                  "generate_series(0, 1439) n")
                       .arg(day),
                   "INSERT INTO measurement_value (measurement_id, measurement_type_id, value) SELECT m.id, t.id, "
                   "CASE t.name WHEN 'CO2' THEN 400 + (m.id % 97) ELSE -5 + (m.id % 13) END FROM "
                   "measurement_metadata m JOIN device d ON d.id = m.device_id AND d.serial = 'BY-SQL' CROSS "
                   "JOIN measurement_type t WHERE t.name IN ('CO2', 'Temp')" },
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    LocalStoragePostgres store;
    QVERIFY2(store.open(server.url()), qPrintable(store.errorText()));
    unsigned deviceId = 0;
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

void TestLocalStoragePostgres::refusedAddresses()
{
    QFETCH(QString, url);
    QFETCH(QString, reason);
    LocalStoragePostgres store;
    QVERIFY(!store.open(url));
    QVERIFY2(store.errorText().contains(reason), qPrintable(store.errorText()));
    QVERIFY(!store.errorText().contains(QLatin1String("secret")));
}

// What another program deletes or changes is gone from the graph, the type list and the newest values.
void TestLocalStoragePostgres::rowsChangedBySqlLeaveTheSummary()
{
    const qint64 day = utc(0).toMSecsSinceEpoch();
    const qint64 dayLength = 24 * 3600 * 1000LL;
    const QString edited
        = QStringLiteral("device d WHERE d.id = m.device_id AND d.serial = 'EDITED' AND m.\"timestamp\" %1");
    const QString editedValues
        = QStringLiteral("measurement_metadata m, ") + edited + " AND m.id = v.measurement_id";
    const auto minute = [day](int n) { return QString::number(day + n * 60000LL); };
    QString error;
    // Two days of CO2, NO2 on the second only.
    server.query(
        { "SET search_path = zeltra", "INSERT INTO device (model, serial) VALUES ('ZT-500', 'EDITED')",
          "INSERT INTO measurement_type (name) VALUES ('CO2'), ('NO2') ON CONFLICT DO NOTHING",
          QStringLiteral("INSERT INTO measurement_metadata (\"timestamp\", meas_state, device_id) SELECT "
                         "%1 + n * 60000, 1, (SELECT id FROM device WHERE serial = 'EDITED') FROM "
                         "generate_series(0, 2879) n")
              .arg(day),
          QStringLiteral("INSERT INTO measurement_value (measurement_id, measurement_type_id, value) SELECT "
                         "m.id, t.id, CASE t.name WHEN 'CO2' THEN 400 + (m.id % 97) ELSE 20 + (m.id % 7) END "
                         "FROM measurement_metadata m JOIN device d ON d.id = m.device_id AND d.serial = "
                         "'EDITED' CROSS JOIN measurement_type t WHERE t.name = 'CO2' OR (t.name = 'NO2' "
                         "AND m.\"timestamp\" >= %1) ORDER BY m.id, t.name")
              .arg(day + dayLength) },
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    LocalStoragePostgres store;
    QVERIFY2(store.open(server.url()), qPrintable(store.errorText()));
    unsigned deviceId = 0;
    QVERIFY(store.addDevice(device(QStringLiteral("EDITED")), deviceId));
    QCOMPARE(store.loadMeasurementTypes(deviceId).values(), QStringList({ "CO2", "NO2" }));

    // The second day deleted, a value raised, the newest lowered, a poll moved.
    server.query({ "SET search_path = zeltra",
                   "DELETE FROM measurement_value v USING " + editedValues.arg(">= " + minute(1440)),
                   "DELETE FROM measurement_metadata m USING " + edited.arg(">= " + minute(1440)),
                   "UPDATE measurement_value v SET value = 9999 FROM " + editedValues.arg("= " + minute(600)),
                   "UPDATE measurement_value v SET value = 1 FROM " + editedValues.arg("= " + minute(1439)),
                   "UPDATE measurement_metadata m SET \"timestamp\" = m.\"timestamp\" + 30000 FROM "
                       + edited.arg("= " + minute(200)) },
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(store.loadMeasurementTypes(deviceId).values(), QStringList({ "CO2" }));
    LineFidelity::expectFaithful(store, deviceId, day, day + 2 * dayLength - 1, 30);
    LineFidelity::expectFaithful(store, deviceId, day + 150 * 60000LL, day + 250 * 60000LL, 30);
    QCOMPARE(server.query(
                 { "SELECT max(s.high_value) || ' ' || max(s.last_time) FROM zeltra.measurement_summary s "
                   "JOIN zeltra.device d ON d.id = s.device_id WHERE d.serial = 'EDITED'" }),
             QVariantList { QStringLiteral("9999 %1").arg(minute(1439)) });
    QCOMPARE(
        server.query(
            { "SELECT measurement || ' ' || value || ' ' || (extract(epoch FROM \"time\") * 1000)::bigint "
              "FROM zeltra.latest_values WHERE serial = 'EDITED'" }),
        QVariantList { QStringLiteral("CO2 1 %1").arg(minute(1439)) });
}

// A schema of the version before gains what this one adds; the rows and their summary stay.
void TestLocalStoragePostgres::olderSchemaIsUpgraded()
{
    const QString added
        = "SELECT count(*) FROM pg_trigger WHERE tgname IN ('values_deleted', 'values_updated', "
          "'polls_updated', 'values_truncated')";
    const QString summary = "SELECT count(*) || ' ' || sum(high_value) || ' ' || sum(last_time) FROM "
                            "zeltra.measurement_summary";
    QString error;
    const QVariantList before = server.query({ summary });
    server.query({ "DROP TRIGGER values_deleted ON zeltra.measurement_value",
                   "DROP TRIGGER values_updated ON zeltra.measurement_value",
                   "DROP TRIGGER values_truncated ON zeltra.measurement_value",
                   "DROP TRIGGER polls_updated ON zeltra.measurement_metadata",
                   "UPDATE zeltra.schema_version SET version = 1" },
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    LocalStoragePostgres store;
    QString report;
    QVERIFY2(store.initialise(server.url(), report), qPrintable(store.errorText()));
    QCOMPARE(report, QStringLiteral("The schema zeltra was upgraded from version 1 to 2"));
    QCOMPARE(server.query({ added }), QVariantList { 4 });
    QCOMPARE(server.query({ summary }), before);
    QVERIFY2(store.initialise(server.url(), report), qPrintable(store.errorText()));
    QVERIFY2(report.contains("nothing changed"), qPrintable(report));
}

void TestLocalStoragePostgres::pollsRoundTrip()
{
    LocalStoragePostgres store;
    QVERIFY2(store.open(server.url()), qPrintable(store.errorText()));
    unsigned deviceId = 0;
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
    unsigned deviceId = 0;
    QVERIFY(store.addDevice(device(QStringLiteral("RT-2")), deviceId));
    QVector<MeasurementReading> readings;
    for (const char *name : { "CO2", "NO2", "O3", "SO2", "CO", "T", "RH", "P" })
        readings.append({ QString::fromLatin1(name), true, 1.5 });
    // The first poll may prepare what the connection keeps for the others.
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
            unsigned deviceId = 0;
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
    unsigned deviceId = 0;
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
    unsigned deviceId = 0;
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
