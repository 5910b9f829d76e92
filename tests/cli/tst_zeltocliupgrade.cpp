// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/clihome.h"
#include "support/earlierdatabase.h"
#include "support/postgresserver.h"

#include "storage/localstoragepostgres.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>

namespace
{

// The lock a writer takes on a device while the server summarises its polls.
const QString deviceLock = QStringLiteral("pg_advisory_lock(%1, hashint8(3))").arg(0x5a656c74);
// Advisory locks belong to a session, so this works only from the session that took the lock, and
// with the same two keys. Device 3 is OLD-C, the third row that earlierPolls() inserts.
const QString deviceUnlock = QStringLiteral("pg_advisory_unlock(%1, hashint8(3))").arg(0x5a656c74);

// Hourly polls of four devices over whole months: OLD-A from November, OLD-B from December, OLD-C and
// OLD-D in January; three names, some values not valid, some polls without any.
QStringList earlierPolls()
{
    // The hours cover whole months: 2208 is 92 days (November to January), 1488 is 62 and 744 is
    // 31. One batch per device and month makes 3 + 2 + 1 + 1 = 7, the total the progress lines are
    // checked for. Sorting by hour before device mixes the ids of the four devices, so no batch is
    // a plain range of ids. Ids divisible by 101 get NULL values, ids divisible by 113 get none at
    // all, and the third name appears at every third id.
    return {
        "SET search_path = zeltra",
        "INSERT INTO device (model, serial) VALUES ('ZT-500', 'OLD-A'), ('ZT-500', 'OLD-B'), ('ZT-500', "
        "'OLD-C'), "
        "('ZT-500', 'OLD-D')",
        "INSERT INTO measurement_type (name) VALUES ('CO2'), ('T'), ('NO2')",
        "INSERT INTO measurement_metadata (\"timestamp\", meas_state, device_id) SELECT (extract(epoch FROM "
        "s.start) * 1000)::bigint + n * 3600000::bigint, n % 3, s.device FROM (VALUES (1, timestamptz "
        "'2024-11-01Z', 2208), "
        "(2, '2024-12-01Z', 1488), (3, '2025-01-01Z', 744), (4, '2025-01-01Z', 744)) s(device, start, hours) "
        "CROSS "
        "JOIN LATERAL generate_series(0, s.hours - 1) n ORDER BY n, s.device",
        "INSERT INTO measurement_value (measurement_id, measurement_type_id, value) SELECT m.id, t.id, CASE "
        "WHEN "
        "m.id % 101 = 0 THEN NULL ELSE m.id % 97 + t.id * 0.25 END FROM measurement_metadata m CROSS JOIN "
        "measurement_type t WHERE m.id % 113 <> 0 AND (t.id < 3 OR m.id % 3 = 0) ORDER BY m.id, t.id DESC",
    };
}

// Every valid value with its time, device and name, and every poll, as the earlier tables and the views
// of this version show them alike; the station's new poll, between two hours, left out.
const QString storedValues
    = QStringLiteral("SELECT count(*) || ' ' || md5(string_agg(concat_ws(' ', m.\"timestamp\", d.serial, "
                     "t.name, v.value), ',' ORDER "
                     "BY d.serial, m.\"timestamp\", t.name, v.value)) FROM zeltra.measurement_value v JOIN "
                     "zeltra.measurement_metadata "
                     "m ON m.id = v.measurement_id JOIN zeltra.device d ON d.id = m.device_id JOIN "
                     "zeltra.measurement_type t ON t.id "
                     "= v.measurement_type_id WHERE v.value IS NOT NULL AND m.\"timestamp\" % 3600000 = 0");
// Counts polls without values too, which storedValues cannot see because it joins from the values.
// The fixed sort order makes equal rows give equal digests. A poll at 00:30 leaves a remainder of
// 1800000 and is not counted.
const QString storedPolls = QStringLiteral(
    "SELECT count(*) || ' ' || md5(string_agg(concat_ws(' ', device_id, \"timestamp\", meas_state), ',' "
    "ORDER BY "
    "device_id, \"timestamp\")) FROM zeltra.measurement_metadata WHERE \"timestamp\" % 3600000 = 0");
// Must build the same text in the same order as storedValues, or the digests could not be
// compared: the time goes back to milliseconds and the sort is again by serial, time, name and
// value. There is no filter for NULL here, so a value that is not valid showing up in the view
// would change the count.
const QString viewValues = QStringLiteral(
    "SELECT count(*) || ' ' || md5(string_agg(concat_ws(' ', (extract(epoch FROM \"time\") * 1000)::bigint, "
    "serial, "
    "measurement, value), ',' ORDER BY serial, \"time\", measurement, value)) FROM zeltra.measurements WHERE "
    "extract(minute FROM \"time\") = 0");

} // namespace

// init-server upgrading an earlier server batch by batch, stopped or killed in the middle and run again,
// while a station stores and a reader reads.
class TestZeltoCliUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void upgradeGoesOnAfterAStop_data();
    void upgradeGoesOnAfterAStop();
    void pollsOfAnyMonthAreMoved_data();
    void pollsOfAnyMonthAreMoved();

private:
    // Shared by both tests, so each data row makes a database of its own on it.
    PostgresServer server;
};

void TestZeltoCliUpgrade::initTestCase()
{
    // A role belongs to the whole PostgreSQL server, not to one database, so creating it once
    // serves the databases the tests make later. IN ROLE needs zeltra_writer to exist by then,
    // hence the schema first.
    QString error;
    QVERIFY2(server.start(&error) && server.prepareSchema(&error), qPrintable(error));
    server.query({ "CREATE ROLE station LOGIN IN ROLE zeltra_writer" }, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestZeltoCliUpgrade::upgradeGoesOnAfterAStop_data()
{
    // Three versions with two signals give six rows. SIGKILL cannot be caught, while SIGTERM lets
    // the command undo its batch and say how to go on.
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("signal");
    for (int version = 1; version <= 3; ++version) {
        QTest::addRow("version %d killed", version) << version << int(SIGKILL);
        QTest::addRow("version %d stopped", version) << version << int(SIGTERM);
    }
}

// OLD-C's batch waits for a lock the test holds when the command is stopped or killed: what was
// committed stays, the batch cut off is undone whole, and the next run goes on with the polls left.
void TestZeltoCliUpgrade::upgradeGoesOnAfterAStop()
{
    QFETCH(int, version);
    QFETCH(int, signal);
    // Version and signal are both in the name, for example upgrade1_9 for version 1 with SIGKILL,
    // so no row meets a database that another row has upgraded.
    const QString database = QStringLiteral("upgrade%1_%2").arg(version).arg(signal);
    QString error;
    // Sent on its own, as PostgreSQL refuses CREATE DATABASE inside a transaction block.
    server.query({ "CREATE DATABASE " + database }, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The polls are always inserted into the tables of version 3; the statements for the version
    // under test, without the first two of their list, run after that. The order matters because
    // earlierPolls() relies on the table layout it was written for.
    server.query(EarlierDatabase::serverSchema(3) + earlierPolls()
                     + EarlierDatabase::serverSchema(version).mid(2),
                 &error, database);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Two strings, values first and polls second. The checks against viewValues therefore use
    // before.mid(0, 1), and the final check of the earlier names uses both.
    const QVariantList before
        = server.query({ storedValues }, &error, database) + server.query({ storedPolls }, &error, database);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Slash and question mark are part of the pattern so that only the database in the path
    // changes, not another "zeltra" in the URL such as the user's name.
    const QString url = server.url().replace("/zeltra?", "/" + database + "?");

    const QString lockName = QStringLiteral("upgrade-lock");
    // A session of its own, kept open until the unlock: PostgreSQL would drop the lock as soon as
    // this connection ended, and the command would run on.
    QSqlDatabase locker = server.session(lockName, database);
    QSqlQuery lock(locker);
    // Taken before the command starts. OLD-A's three batches and OLD-B's two can then be
    // committed, while the sixth, OLD-C's, has to wait.
    QVERIFY2(lock.exec("SELECT " + deviceLock), qPrintable(lock.lastError().text()));
    Home home;
    QProcess first;
    home.start(first, QString(), { "--database", url, "init-server" });
    // An advisory lock that is not granted shows that the command has reached OLD-C's batch.
    // Without this wait the signal could arrive before anything was committed, and the progress
    // lines checked below would be missing.
    QTRY_VERIFY_WITH_TIMEOUT(
        server.query({ "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT "
                       "granted" },
                     &error, database)
                .value(0)
                .toInt()
            == 1,
        timeoutMs);

    // Readers see every poll, moved or not, once.
    QCOMPARE(server.query({ viewValues }, &error, database), before.mid(0, 1));
    // A station stores meanwhile: a poll of OLD-D sent again, the same as the server holds, and a new one.
    LocalStoragePostgres station;
    // The same database, but as the station role made in initTestCase(), so the storing runs with
    // a writer's rights and not the owner's.
    QVERIFY2(station.open(QString(url).replace("//zeltra@", "//station@")), qPrintable(station.errorText()));
    qint64 deviceId = 0;
    QVERIFY(station.addDevice({ "1.0", "A", "OLD-D", "ZT-500" }, deviceId));
    // Reads back what the server holds for OLD-D at 01:00, so that the poll sent again has equal
    // values whatever earlierPolls() computes. The result is one text of pairs joined by commas.
    const QVariantList sentAgain = server.query(
        { "SELECT string_agg(t.name || '=' || v.value, ',' ORDER BY t.name) FROM zeltra.measurement_metadata "
          "m JOIN "
          "zeltra.measurement_value v ON v.measurement_id = m.id JOIN zeltra.measurement_type t ON t.id = "
          "v.measurement_type_id WHERE m.device_id = 4 AND m.\"timestamp\" = 1735693200000" },
        &error, database);
    QVector<MeasurementReading> readings;
    // A pair such as CO2=8.25 becomes a reading named CO2, valid, with the number 8.25.
    for (const QString &pair : sentAgain.value(0).toString().split(',')) {
        const QStringList parts = pair.split('=');
        readings.append({ parts.at(0), true, parts.at(1).toDouble() });
    }
    // This is 2025-01-01 01:00 UTC, hour 1 of OLD-D. Its stored state is 1 % 3 = 1, the same state
    // that is sent below, so nothing in the poll differs from the stored one.
    const QDateTime again = QDateTime::fromMSecsSinceEpoch(1735693200000, Qt::UTC);
    // In a month made already: a new month's partition waits for the batch under way.
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(1735691400000, Qt::UTC);
    QVERIFY(station.addPoll(deviceId, { MeasurementState::fromInt(1), again }, readings));
    // The time is 00:30, between two hourly polls. The summaries skip it, so the comparisons with
    // before still hold; only the count of zeltra.poll at the end includes it.
    QVERIFY(station.addPoll(deviceId, { MeasurementState::fromInt(1), later }, { { "CO2", true, 417.5 } }));
    // A second copy of the 01:00 poll would raise the count here, even while OLD-D's earlier polls
    // still wait to be moved.
    QCOMPARE(server.query({ viewValues }, &error, database), before.mid(0, 1));

    ::kill(pid_t(first.processId()), signal);
    // Released only after the signal was sent; the other way round, the command could finish OLD-C
    // and OLD-D before it was stopped.
    QVERIFY(lock.exec("SELECT " + deviceUnlock));
    QVERIFY(first.waitForFinished(timeoutMs));
    const QByteArray firstLines = first.readAllStandardError();
    // November has 30 days, so 720 hourly polls. The batches go device by device and month by
    // month, which makes OLD-B's January the fifth.
    QVERIFY2(firstLines.contains("OLD-A 2024-11: 720 polls moved (1 of 7)\n"), firstLines.constData());
    QVERIFY2(firstLines.contains("OLD-B 2025-01: 744 polls moved (5 of 7)\n"), firstLines.constData());
    // A killed process can neither print a last line nor choose its exit code, so these two checks
    // are for SIGTERM alone.
    if (signal == SIGTERM) {
        QCOMPARE(first.exitCode(), 1);
        QVERIFY2(firstLines.contains("polls moved; init-server again goes on with the rest\n"),
                 firstLines.constData());
    }

    // With --json the result is parsed from standard output, while the progress lines are still
    // looked for in standard error.
    const Outcome second = home.run(QString(), { "--database", url, "--json", "init-server" });
    QVERIFY2(second.status == 0, second.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(second.out).object();
    // The starting version must have outlived the interrupted run: the second run still names the
    // version the database had before the first.
    QCOMPARE(result.value("report").toString(),
             QStringLiteral("The schema zeltra was upgraded from version %1 to 4").arg(version));
    // Nothing committed is moved again; a batch killed is moved whole by the next run.
    QVERIFY2(!second.err.contains("OLD-A") && !second.err.contains("OLD-B"), second.err.constData());
    // After SIGKILL exactly OLD-C and OLD-D remain, 744 polls each, 1488 in all. After SIGTERM the
    // test leaves open how many batches are left and relies on the content checks that follow.
    if (signal == SIGKILL) {
        QVERIFY2(second.err.contains("OLD-C 2025-01: 744 polls moved (1 of 2)\n"), second.err.constData());
        QCOMPARE(result.value("moved").toInt(), 2 * 744);
        QCOMPARE(result.value("batches").toInt(), 2);
    }

    // The earlier names must still answer the same queries after the upgrade, with the same rows
    // as before it.
    QCOMPARE(server.query({ storedValues }, &error, database)
                 + server.query({ storedPolls }, &error, database),
             before);
    QCOMPARE(server.query({ viewValues }, &error, database), before.mid(0, 1));
    // to_regclass gives NULL for a table that is gone, and concat_ws leaves NULLs out, so the text
    // starts with the count of polls: 2208 + 1488 + 744 + 744 + 1 = 5185, giving "5185 1 t". The 1
    // shows that the poll sent again exists once, and the t that no upgrade is marked as under
    // way.
    QCOMPARE(
        server.query(
            { "SELECT concat_ws(' ', to_regclass('zeltra.earlier_measurement_metadata'), "
              "to_regclass('zeltra.earlier_measurement_value'), (SELECT count(*) FROM zeltra.poll), "
              "(SELECT count(*) FROM zeltra.poll WHERE device_id = 4 AND \"time\" = "
              "'2025-01-01T01:00:00Z'), (SELECT max(upgrading_from) IS NULL FROM zeltra.schema_version))" },
            &error, database),
        QVariantList { QStringLiteral("%1 1 t").arg(2208 + 1488 + 744 + 744 + 1) });
    // Compares the stored latest values with ones worked out afresh: DISTINCT ON keeps the first
    // row of each serial and name, which is the newest because time sorts descending. This catches
    // a latest value that an older poll, moved late, has overwritten.
    const QString newest
        = "SELECT string_agg(concat_ws(' ', serial, measurement, value, \"time\"), ',' ORDER BY serial, "
          "measurement) FROM %1";
    QCOMPARE(server.query({ newest.arg("zeltra.latest_values") }, &error, database),
             server.query(
                 { newest.arg("(SELECT DISTINCT ON (serial, measurement) * FROM zeltra.measurements ORDER BY "
                              "serial, measurement, \"time\" DESC) n") },
                 &error, database));
    station.close();
    QSqlDatabase::removeDatabase(lockName);
}

void TestZeltoCliUpgrade::pollsOfAnyMonthAreMoved_data()
{
    // The month column is the ending of the partition's name, as in poll_y2250m06. The 1850 row
    // lies in the last second of its month and before 1970, so its milliseconds are negative;
    // rounding the wrong way would put it in February.
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("far");
    QTest::addColumn<QString>("month");
    QTest::newRow("version 1, 2250") << 1 << "2250-06-01T10:00:00Z" << "y2250m06";
    QTest::newRow("version 3, 1850") << 3 << "1850-01-31T23:59:59Z" << "y1850m01";
}

// A device's clock far off stored a poll in a month no station may make now: the owner's upgrade moves it too.
void TestZeltoCliUpgrade::pollsOfAnyMonthAreMoved()
{
    QFETCH(int, version);
    QFETCH(QString, far);
    QFETCH(QString, month);
    // Named by version alone, so two rows with the same version would collide at CREATE DATABASE.
    const QString database = QStringLiteral("anymonth%1").arg(version);
    QString error;
    server.query({ "CREATE DATABASE " + database }, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Here the version's own schema is filled directly. The far poll comes first in the array and
    // gets id 1, the ordinary one id 2, so their values are 401 and 402.
    server.query(EarlierDatabase::serverSchema(version)
                     + QStringList {
                         "SET search_path = zeltra",
                         "INSERT INTO device (model, serial) VALUES ('ZT-500', 'FAR-1')",
                         "INSERT INTO measurement_type (name) VALUES ('CO2')",
                         QStringLiteral("INSERT INTO measurement_metadata (\"timestamp\", meas_state, device_id) "
                                        "SELECT (extract(epoch FROM t) * 1000)::bigint, 1, 1 FROM unnest(ARRAY["
                                        "timestamptz '%1', '2025-01-01T00:00:00Z']) t")
                             .arg(far),
                         "INSERT INTO measurement_value (measurement_id, measurement_type_id, value) SELECT id, 1, "
                         "400 + id FROM measurement_metadata",
                     },
                 &error, database);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString url = server.url().replace("/zeltra?", "/" + database + "?");
    Home home;
    const Outcome run = home.run(QString(), { "--database", url, "init-server" });
    QVERIFY2(run.status == 0, run.err.constData());
    // AT TIME ZONE 'UTC' keeps the session's time zone out of the text. Joined with ||, a boolean
    // reads "true", unlike the "t" that concat_ws gives. The first row expects "2250-06-01
    // 10:00:00 CO2 401,2025-01-01 00:00:00 CO2 402 true true".
    QCOMPARE(server.query({ QStringLiteral("SELECT string_agg(concat_ws(' ', \"time\" AT TIME ZONE 'UTC', "
                                           "measurement, value), ',' ORDER BY value) || ' ' || "
                                           "(to_regclass('zeltra.poll_%1') IS NOT NULL) || ' ' || "
                                           "(to_regclass('zeltra.earlier_measurement_metadata') IS NULL) FROM "
                                           "zeltra.measurements")
                                .arg(month) },
                          &error, database),
             QVariantList { QStringLiteral("%1 CO2 401,2025-01-01 00:00:00 CO2 402 true true")
                                .arg(QDateTime::fromString(far, Qt::ISODate).toString("yyyy-MM-dd HH:mm:ss")) });
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Runs without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestZeltoCliUpgrade)
#include "tst_zeltocliupgrade.moc"
