// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/linesampler.h"
#include "storage/localstoragerelay.h"
#include "storage/localstoragesqlite.h"
#include "support/postgresserver.h"
#include "support/standbypair.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Sends polls through a LocalStorageRelay, which stores them in a local SQLite file and passes
// them on to a PostgreSQL server, while that server is stopped, restarted or replaced. One server
// is started for the class and shared, so the tests use files of their own and mostly find their
// rows by a device serial. The first test counts whole tables and therefore has to run before the
// others add rows. A test that stops the shared server starts it again before it ends, since the
// next one expects it up. Results are read twice over: with SQL on the server, and through the
// relay or its file.
QDateTime minute(int n)
{
    // A negative n gives a time before 08:00, so minute(-10) is 07:50. Whole minutes in UTC keep
    // the timestamps distinct and the same in every time zone.
    return QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC).addSecs(60 * n);
}

// The order is software version, hardware version, serial, model.
const DeviceDetails station { "1.0", "A", "RELAY-1", "ZT-500" };

} // namespace

// Polls through a server that goes away and comes back.
class TestLocalStorageRelay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void serverLostMidRunGetsEveryPollOnce();
    void serverAwayAtStartGetsEveryPoll();
    void farClockHoldsUpNoLaterPoll_data();
    void farClockHoldsUpNoLaterPoll();
    void outageIsCaughtUpInFewTransactions();
    void serverGoneBetweenReadsLeavesTheFile();
    void idsPastThirtyTwoBits();
    void newVersionReachesTheServer();
    void standbyServesReadersThenTakesOver();

private:
    // The search path goes in the same call as the statement, so that statements can name the
    // tables without their schema. Checks that need several results join them into one string in
    // SQL.
    QVariantList onServer(const QString &statement)
    {
        return server.query({ "SET search_path = zeltra", statement });
    }
    // The values carry the poll's number, so a mixed-up row shows: poll 17 holds CO2 417 and Temp
    // 37. QVERIFY returns from this helper only, so after a failed poll the calling test is marked
    // as failed but runs on.
    void poll(LocalStorageRelay &relay, qint64 deviceId, int n)
    {
        QVERIFY(relay.addPoll(deviceId, { MeasurementState::Ready, minute(n) },
                              { { "CO2", true, 400.0 + n }, { "Temp", true, 20.0 + n } }));
    }
    void setSentMark(qint64 id);

    QTemporaryDir dir;
    // Shared by the tests of this class except the standby one, which starts a pair of its own.
    PostgresServer server;
};

// The schema needs a running server, so it is prepared only if the start succeeded, and error then
// tells of the step that failed.
void TestLocalStorageRelay::initTestCase()
{
    QString error;
    QVERIFY2(server.start(&error) && server.prepareSchema(&error), qPrintable(error));
}

// Moves the mark of the last poll sent, behind the relay's back; the relay has to be closed
// meanwhile and opened again to go by the new mark. The inner block ends the query and the handle
// before removeDatabase, which must not find the connection in use.
void TestLocalStorageRelay::setSentMark(qint64 id)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "mark");
        db.setDatabaseName(dir.filePath("measurements.db"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QString("update server_sent set last_measurement_id = %1").arg(id)));
    }
    QSqlDatabase::removeDatabase("mark");
}

void TestLocalStorageRelay::serverLostMidRunGetsEveryPollOnce()
{
    {
        // Polls of the time before the server: they stay in the file.
        LocalStorageSqlite before;
        qint64 id = 0;
        QVERIFY(before.open(dir.filePath("measurements.db")));
        QVERIFY(before.addDevice(station, id));
        // Ten minutes before poll 0, so that the check of min(timestamp) below would show it if it
        // ever reached the server.
        QVERIFY(before.addPoll(id, { MeasurementState::Ready, minute(-10) }, { { "CO2", true, 1 } }));
    }
    auto relay = std::make_unique<LocalStorageRelay>(server.url());
    // With no interval to wait for, the next poll after an outage tries the server again at once.
    relay->setRetryInterval(0);
    QVERIFY(relay->open(dir.filePath("measurements.db")));
    QVERIFY(relay->serverReachable());
    qint64 deviceId = 0;
    QVERIFY(relay->addDevice(station, deviceId));
    for (int n = 0; n < 10; ++n)
        poll(*relay, deviceId, n);
    // Ten and not eleven: the poll stored before the relay existed is not sent.
    QCOMPARE(onServer("select count(*) from measurement_metadata"), QVariantList({ 10 }));

    server.stop();
    // Qt fails a test whose announced message does not come, so this also checks that the outage
    // is reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("polls are kept in"));
    for (int n = 10; n < 20; ++n)
        poll(*relay, deviceId, n);
    QVERIFY(!relay->serverReachable());
    QString error;
    QVERIFY2(server.restart(&error), qPrintable(error));
    for (int n = 20; n < 25; ++n)
        poll(*relay, deviceId, n);
    QVERIFY(relay->serverReachable());

    // A tool stopped between the server's commit and its own mark sends the last polls again.
    relay.reset();
    // The early poll has id 1 in the file and poll n has id n + 2, so mark 15 stands at poll 13.
    // Polls 14 to 24 are sent a second time although the server has them.
    setSentMark(15);
    relay = std::make_unique<LocalStorageRelay>(server.url());
    QVERIFY(relay->open(dir.filePath("measurements.db")));
    QVERIFY(relay->serverReachable());

    // Equal counts of rows and of distinct timestamps show that the eleven polls sent again were
    // not stored twice.
    QCOMPARE(onServer("select count(*) || ' ' || count(distinct timestamp) || ' ' || min(timestamp) from "
                      "measurement_metadata"),
             QVariantList({ QString("25 25 %1").arg(minute(0).toMSecsSinceEpoch()) }));
    QCOMPARE(onServer("select count(*) from measurement_value"), QVariantList({ 50 }));
    // Reads come from the server, where every station is.
    const QVector<StoredDevice> devices = relay->loadDevices();
    QCOMPARE(devices.size(), 1);
    // The tag bit marks an id of the local file; an id without it is the server's.
    QVERIFY(!(devices.first().id & LocalStorageRelay::localIdTag));
    const QVector<MeasurementRecord> records
        = relay->loadMeasurements(minute(-60), minute(60), devices.first().id);
    QCOMPARE(records.size(), 25);
    // Record 17 is poll 17, and its second reading is Temp, 20 + 17.
    QCOMPARE(records.at(17).readings.at(1).value, 37.0);
}

// Opening succeeds without a server, and both the device and the first three polls exist only in
// the file until the server is back. Finding the polls by serial shows that the device was handed
// over as well.
void TestLocalStorageRelay::serverAwayAtStartGetsEveryPoll()
{
    const QString file = dir.filePath("away.db");
    server.stop();
    LocalStorageRelay relay(server.url());
    relay.setRetryInterval(0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("polls are kept in"));
    QVERIFY(relay.open(file));
    QVERIFY(!relay.serverReachable());
    qint64 deviceId = 0;
    QVERIFY(relay.addDevice({ "1.0", "A", "AWAY-1", "ZT-500" }, deviceId));
    for (int n = 0; n < 3; ++n)
        poll(relay, deviceId, n);
    QString error;
    QVERIFY2(server.restart(&error), qPrintable(error));
    // This poll makes the relay try the server again, and the three kept ones go over with it,
    // which makes four.
    poll(relay, deviceId, 3);
    QVERIFY(relay.serverReachable());
    QCOMPARE(onServer("select count(*) from measurement_metadata m join device d on d.id = m.device_id "
                      "where d.serial = 'AWAY-1'"),
             QVariantList({ 4 }));
}

// One date on each side of the years the server takes. The 1850 time lies before the epoch, so its
// milliseconds are negative, and its 5 ms must show up in the warning.
void TestLocalStorageRelay::farClockHoldsUpNoLaterPoll_data()
{
    QTest::addColumn<QDateTime>("far");
    QTest::newRow("2250") << QDateTime(QDate(2250, 6, 1), QTime(0, 0), Qt::UTC);
    QTest::newRow("1850") << QDateTime(QDate(1850, 1, 1), QTime(0, 0, 0, 5), Qt::UTC);
}

// A poll of a month the server makes for no station stays in the file, named once; the polls after it go on.
void TestLocalStorageRelay::farClockHoldsUpNoLaterPoll()
{
    QFETCH(QDateTime, far);
    // The row's tag is part of the serial and of the file name, for example FAR-2250, so the two
    // rows share neither device nor file.
    const QString serial = QStringLiteral("FAR-%1").arg(QTest::currentDataTag());
    LocalStorageRelay relay(server.url());
    relay.setRetryInterval(0);
    QVERIFY(relay.open(dir.filePath(serial + ".db")));
    qint64 deviceId = 0;
    QVERIFY(relay.addDevice({ "1.0", "A", serial, "ZT-500" }, deviceId));
    poll(relay, deviceId, 0);
    // A plain string has to match the whole message, so the count of 1 and the date are checked
    // too.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable("Polls kept in the local file only (the server stores polls from 1900 to 2199): 1, "
                                    "the first at "
                                    + far.toString(Qt::ISODateWithMs)));
    QVERIFY(relay.addPoll(deviceId, { MeasurementState::Ready, far }, { { "CO2", true, 1 } }));
    for (int n = 1; n < 4; ++n)
        poll(relay, deviceId, n);
    QVERIFY(relay.sendPending());
    // The far poll is not on the server, yet it no longer counts as pending; if it did, it would
    // be tried again and again ahead of the later ones.
    QCOMPARE(relay.file().pendingCount(), 0);
    QCOMPARE(relay.serverStatus().state, ServerStatus::State::Sending);
    QCOMPARE(onServer(QStringLiteral("select count(*) || ' ' || max(timestamp) from measurement_metadata m join "
                                     "device d on d.id = m.device_id where d.serial = '%1'")
                          .arg(serial)),
             QVariantList({ QStringLiteral("4 %1").arg(minute(3).toMSecsSinceEpoch()) }));
    // Both ends of the range are included, so a range of a single instant finds the poll. The
    // device id is taken from the file's own list, because the relay's ids are not the file's.
    QCOMPARE(relay.file().loadMeasurements(far, far, relay.file().loadDevices().value(0).id).size(), 1);
}

// The polls kept back go over in batches of one transaction each, oldest first, each once.
void TestLocalStorageRelay::outageIsCaughtUpInFewTransactions()
{
    LocalStorageRelay relay(server.url());
    relay.setRetryInterval(0);
    QVERIFY(relay.open(dir.filePath("outage.db")));
    qint64 deviceId = 0;
    QVERIFY(relay.addDevice({ "1.0", "A", "OUTAGE-1", "ZT-500" }, deviceId));
    poll(relay, deviceId, 0);
    server.stop();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("polls are kept in"));
    // More than one batch.
    constexpr int kept = 700;
    for (int n = 1; n <= kept; ++n)
        poll(relay, deviceId, n);
    QString error;
    QVERIFY2(server.restart(&error), qPrintable(error));
    // PostgreSQL applies a role's settings to sessions that begin afterwards. The relay lost its
    // connection with the stop and makes a new one at the next poll, so its statements are logged.
    server.query({ "ALTER ROLE zeltra SET log_statement = 'all'" }, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Runs on a failed check too, so the tests after this one do not log every statement.
    const auto logOff = qScopeGuard([this] { server.query({ "ALTER ROLE zeltra RESET log_statement" }); });
    const int before = server.statementsLogged("COMMIT");
    poll(relay, deviceId, kept + 1);
    QVERIFY(relay.serverReachable());
    const int commits = server.statementsLogged("COMMIT") - before;
    // The 700 kept polls and the new one go over in at most three transactions, where one for each
    // poll would make 701. A negative count from before the catch-up fails the check, as the
    // difference would mean nothing.
    QVERIFY2(before >= 0 && commits <= 3,
             qPrintable(QString("%1 transactions for %2 polls").arg(commits).arg(kept + 1)));

    const QString ofStation
        = "from measurement_metadata m join device d on d.id = m.device_id where d.serial = "
          "'OUTAGE-1'";
    // Polls 0 to 701 make 702 rows, and the first placeholder fills both the count and the
    // distinct count.
    QCOMPARE(
        onServer("select count(*) || ' ' || count(distinct timestamp) || ' ' || min(timestamp) || ' ' || "
                 "max(timestamp) "
                 + ofStation),
        QVariantList({ QString("%1 %1 %2 %3")
                           .arg(kept + 2)
                           .arg(minute(0).toMSecsSinceEpoch())
                           .arg(minute(kept + 1).toMSecsSinceEpoch()) }));
    // Stored in the order polled.
    QCOMPARE(onServer("select count(*) from (select timestamp < lag(timestamp) over (order by m.id) as back "
                      + ofStation + ") s where back"),
             QVariantList({ 0 }));
    // Poll n adds 400 + n and 20 + n, that is 420 + 2n. Over n from 0 to 701 this gives 420 * 702
    // + 701 * 702 = 786942, from 1404 values.
    QCOMPARE(
        onServer(
            "select count(*) || ' ' || sum(v.value) from measurement_value v join measurement_metadata m on "
            "m.id = v.measurement_id join device d on d.id = m.device_id where d.serial = 'OUTAGE-1'"),
        QVariantList(
            { QString("%1 %2").arg(2 * (kept + 2)).arg(420.0 * (kept + 2) + (kept + 1) * (kept + 2)) }));
    QCOMPARE(relay.file().pendingCount(), 0);
}

// Nothing written since the server went: the first read it fails sends the reads to the file.
void TestLocalStorageRelay::serverGoneBetweenReadsLeavesTheFile()
{
    const QString file = dir.filePath("reads.db");
    {
        LocalStorageRelay relay(server.url());
        // A minute is longer than the block should take, so once the loss is noticed the relay
        // stays with the file.
        relay.setRetryInterval(60000);
        QVERIFY(relay.open(file));
        qint64 deviceId = 0;
        QVERIFY(relay.addDevice({ "1.0", "A", "READS-1", "ZT-500" }, deviceId));
        for (int n = 0; n < 3; ++n)
            poll(relay, deviceId, n);
        QVERIFY(relay.serverReachable());
        // The server also lists the devices of the tests before, hence the search by serial.
        const QVector<StoredDevice> onServerDevices = relay.loadDevices();
        const auto stored
            = std::find_if(onServerDevices.cbegin(), onServerDevices.cend(),
                           [](const StoredDevice &device) { return device.serial == "READS-1"; });
        QVERIFY(stored != onServerDevices.cend());

        server.stop();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("polls are kept in"));
        // The id is the server's and names nothing in the file, so the read that meets the loss
        // comes back empty instead of with another device's polls.
        QVERIFY(relay.loadMeasurements(minute(-60), minute(60), stored->id).isEmpty());
        QVERIFY(!relay.serverReachable());
        // The server is not tried again before the retry interval, so these do not wait for it.
        const QVector<StoredDevice> devices = relay.loadDevices();
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices.first().serial, QString("READS-1"));
        QVERIFY(devices.first().id & LocalStorageRelay::localIdTag);
        // With the tagged id from the new list the same range gives the three polls again.
        QCOMPARE(relay.loadMeasurements(minute(-60), minute(60), devices.first().id).size(), 3);
    }

    // Gone before the device list is read: the list is the file's at once.
    QString error;
    QVERIFY2(server.restart(&error), qPrintable(error));
    LocalStorageRelay relay(server.url());
    QVERIFY(relay.open(file));
    QVERIFY(relay.serverReachable());
    server.stop();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("polls are kept in"));
    // Here the call that notices the loss is the device list itself. It needs no id from the
    // caller, so it can answer from the file within the same call.
    const QVector<StoredDevice> devices = relay.loadDevices();
    QCOMPARE(devices.size(), 1);
    QVERIFY(devices.first().id & LocalStorageRelay::localIdTag);
    QVERIFY2(server.restart(&error), qPrintable(error));
}

// Both counters just below 2^32: each poll reaches the server with its own values, and the file's tagged
// ids still name its own devices.
void TestLocalStorageRelay::idsPastThirtyTwoBits()
{
    // 4294967295, the largest number of 32 bits, so the first row fits and the next two,
    // 4294967296 and 4294967297, do not.
    const qint64 start = (qint64(1) << 32) - 1;
    const QString file = dir.filePath("big.db");
    {
        LocalStorageSqlite created;
        // Opening and closing the store makes the tables, and with them the sqlite_sequence table
        // that the next step writes to.
        QVERIFY(created.open(file));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "counters");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // SQLite keeps the last id given out, so start - 1 makes the next row start. No table has
        // rows yet, so the counters are inserted and not updated.
        for (const char *table : { "device", "measurement_type", "measurement_metadata", "measurement_value" })
            QVERIFY(query.exec(QString("INSERT INTO sqlite_sequence VALUES ('%1', %2)").arg(table).arg(start - 1)));
    }
    QSqlDatabase::removeDatabase("counters");
    QString error;
    // RESTART WITH names the next value itself, so unlike in SQLite nothing is taken off.
    server.query({ QString("ALTER SEQUENCE zeltra.poll_id_seq RESTART WITH %1").arg(start) }, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    LocalStorageRelay relay(server.url());
    relay.setRetryInterval(60000);
    QVERIFY(relay.open(file));
    qint64 deviceId = 0;
    QVERIFY(relay.addDevice({ "1.0", "A", "BIG-1", "ZT-500" }, deviceId));
    // Without the tag bit the id is the row id in the file, still whole.
    QCOMPARE(deviceId & ~LocalStorageRelay::localIdTag, start);
    for (int n = 0; n < 3; ++n)
        poll(relay, deviceId, n);
    QVERIFY(relay.serverReachable());
    QCOMPARE(relay.file().pendingCount(), 0);
    // Less the start, the ids read 0, 1 and 2, each beside its poll's values. An id cut to 32 bits
    // would turn 4294967296 into 0 and break the pairing.
    QCOMPARE(onServer("select string_agg(m.id - " + QString::number(start) + " || ':' || v.value, ' ' order by m.id, v.measurement_type_id) "
                      "from measurement_value v join measurement_metadata m on m.id = v.measurement_id "
                      "join device d on d.id = m.device_id where d.serial = 'BIG-1'"),
             QVariantList({ "0:400 0:20 1:401 1:21 2:402 2:22" }));

    server.stop();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("polls are kept in"));
    // Stored while the server is away, so the fourth record and its Temp of 23 can only come from
    // the file.
    poll(relay, deviceId, 3);
    const QVector<StoredDevice> devices = relay.loadDevices();
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.first().id, deviceId);
    const QVector<MeasurementRecord> records = relay.loadMeasurements(minute(-60), minute(60), deviceId);
    QCOMPARE(records.size(), 4);
    QCOMPARE(records.at(3).readings.at(1).value, 23.0);
    QVERIFY2(server.restart(&error), qPrintable(error));
}

// The file keeps the device as first stored; the server records the version it comes with each time.
void TestLocalStorageRelay::newVersionReachesTheServer()
{
    const QString file = dir.filePath("versions.db");
    for (const DeviceDetails &details : { DeviceDetails { "1.0", "A", "VERSION-1", "ZT-500" },
                                          DeviceDetails { "2.0", "B", "VERSION-1", "ZT-500" } }) {
        LocalStorageRelay relay(server.url());
        QVERIFY(relay.open(file));
        qint64 deviceId = 0;
        QVERIFY(relay.addDevice(details, deviceId));
        // Poll 0 goes with version 1.0 and poll 1 with 2.0, so the two runs do not store the same
        // time.
        poll(relay, deviceId, details.swVersion == "1.0" ? 0 : 1);
        QVERIFY(relay.serverReachable());
    }
    QCOMPARE(onServer("select string_agg(v.sw_version || v.hw_version, ' ' order by v.first_seen) from "
                      "device_version v join device d on d.id = v.device_id where d.serial = 'VERSION-1'"),
             QVariantList({ "1.0A 2.0B" }));
    LocalStorageRelay relay(server.url());
    QVERIFY(relay.open(file));
    const QVector<StoredDevice> devices = relay.loadDevices();
    const auto stored = std::find_if(devices.cbegin(), devices.cend(),
                                     [](const StoredDevice &d) { return d.serial == QLatin1String("VERSION-1"); });
    QVERIFY(stored != devices.cend());
    QCOMPARE(stored->swVersion, QString("2.0"));
    // The same device differs by source: the server's list gives the latest version, the file's
    // the first.
    QCOMPARE(relay.file().loadDevices().first().swVersion, QString("1.0"));
}

// A reader that prefers the standby draws from it, a role that may write too. Then the primary is lost, the standby still in
// recovery: the polls meanwhile stay in the file, the standby's read-only answer no refusal, and all
// reach the promoted standby once.
void TestLocalStorageRelay::standbyServesReadersThenTakesOver()
{
    StandbyPair servers { { "zeltra" } };
    QString error;
    QVERIFY2(servers.start(&error) && servers.primary.prepareSchema(&error), qPrintable(error));
    QTemporaryDir folder;
    // With read-write, libpq turns down a server in recovery, so the relay cannot settle on the
    // standby before it is promoted.
    LocalStorageRelay relay(servers.url("zeltra", "target_session_attrs=read-write"));
    relay.setRetryInterval(0);
    QVERIFY(relay.open(folder.filePath("measurements.db")));
    qint64 deviceId = 0;
    QVERIFY(relay.addDevice(station, deviceId));
    for (int n = 0; n < 3; ++n)
        poll(relay, deviceId, n);
    QVERIFY(relay.serverReachable());
    // A month the standby lacks is not made there: it takes no writes.
    const QString nextMonth = QDateTime::currentDateTimeUtc().date().addMonths(1).toString("'y'yyyy'm'MM");
    servers.primary.query({ QString("DROP TABLE zeltra.poll_%1, zeltra.poll_summary_%1").arg(nextMonth) }, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Until the replay has caught up, the standby may lack the polls or still have the dropped
    // tables.
    QVERIFY2(servers.waitForReplay(&error), qPrintable(error));
    {
        LocalStoragePostgres reader;
        // The application name lets the next check find this session among the standby's own,
        // which proves where the reader is connected.
        QVERIFY2(reader.open(servers.url("zeltra", "target_session_attrs=prefer-standby&application_name=drawing")),
                 qPrintable(reader.errorText()));
        QCOMPARE(servers.standby.query({ "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'drawing'" }),
                 QVariantList({ 1 }));
        const QVector<StoredDevice> devices = reader.loadDevices();
        QCOMPARE(devices.size(), 1);
        LineSampler sampler(minute(0).toMSecsSinceEpoch(), minute(2).toMSecsSinceEpoch(), 100);
        reader.loadLines(devices.first().id, sampler);
        QCOMPARE(sampler.points("CO2").size(), 3);
    }

    servers.stopPrimary();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("polls are kept in"));
    for (int n = 3; n < 6; ++n)
        poll(relay, deviceId, n);
    const ServerStatus outage = relay.serverStatus();
    QCOMPARE(outage.state, ServerStatus::State::Unreachable);
    // Polls 3, 4 and 5, while the first three had already reached the primary.
    QCOMPARE(outage.keptLocally, 3);
    QVERIFY2(outage.reason.contains("read-only"), qPrintable(outage.reason));

    QVERIFY2(servers.promote(&error), qPrintable(error));
    // Poll 6 finds a server that takes writes and brings the three kept polls along; poll 7
    // follows as usual.
    for (int n = 6; n < 8; ++n)
        poll(relay, deviceId, n);
    QCOMPARE(relay.serverStatus().state, ServerStatus::State::Sending);
    // Three polls came by replication and five from the relay; eight distinct times show that none
    // came both ways.
    QCOMPARE(servers.standby.query({ "SELECT count(*) || ' ' || count(DISTINCT \"timestamp\") || ' ' || "
                                     "min(\"timestamp\") FROM zeltra.measurement_metadata",
                                     }),
             QVariantList({ QString("8 8 %1").arg(minute(0).toMSecsSinceEpoch()) }));
}

QTEST_GUILESS_MAIN(TestLocalStorageRelay)
#include "tst_localstoragerelay.moc"
