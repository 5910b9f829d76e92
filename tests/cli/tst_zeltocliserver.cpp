// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/clihome.h"
#include "support/pgbouncer.h"
#include "support/postgresserver.h"
#include "support/simulatorprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QtTest>

#include "storage/linesampler.h"
#include "storage/localstoragepostgres.h"
#include "storage/localstoragesqlite.h"

// zelto-cli against a lab's server as its administrator sets it up: TLS with the lab's own authority,
// pg_hba letting the station and the reader in over hostssl only, the schema made by its owner.
class TestZeltoCliServer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase first, then the test slots in the order declared here, and later
    // slots use what earlier ones left on the shared server. readerExports, for one, needs the
    // polls stationStores stored, so moving a slot can break another.
    void initTestCase();
    void initServerTwiceChangesNothing();
    void wrongAddressIsUsageError_data();
    void wrongAddressIsUsageError();
    void stationStores_data();
    void stationStores();
    void readerExports_data();
    void readerExports();
    void sqlRowsAreExported();
    void sparseExportReadsItsPolls();
    void exportColumnsAsFromTheFile_data();
    void exportColumnsAsFromTheFile();
    void pushPassesOverFarClocks_data();
    void pushPassesOverFarClocks();
    void requireWithoutTlsRefused();
    void labRecipeAsWritten();
    void everyStatementThroughPooler();

private:
    // Counts the polls the shared server holds for one device. An empty argument stands for the
    // shared simulator's device.
    int serverPolls(const QString &serial = QString());

    // One server and one simulator serve the whole class, so rows pile up from slot to slot. Tests
    // therefore compare against a count taken beforehand, or use a device serial of their own.
    PostgresServer server { PostgresServer::Network::TcpWithTls, { "station", "reader" } };
    SimulatorProcess sim;
    // The serial the shared simulator reports, read once in initTestCase. Until then it is empty,
    // and serverPolls() without an argument would match no device of the simulator's.
    QString serial;
};

// A failed check here makes Qt Test skip the test slots, so they may count on a schema, both login
// roles, a running simulator and a serial.
void TestZeltoCliServer::initTestCase()
{
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const Outcome init = Home().run(QString(), { "--database", server.url(), "init-server" });
    QVERIFY2(init.status == 0, init.err.constData());
    QVERIFY2(init.out.contains("zeltra_writer"), init.out.constData());
    // Comes after init-server because CREATE ROLE ... IN ROLE fails when the group role does not
    // exist yet. Membership alone sets the two apart: station may write, reader may only read.
    server.query({ "CREATE ROLE station LOGIN IN ROLE zeltra_writer", "CREATE ROLE reader LOGIN IN ROLE zeltra_reader" },
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Seeds keep the devices apart: this one uses 5, while the tests that need a device new to the
    // server start their own simulators with 11, 12, 13 and 17.
    QVERIFY(sim.start({ "--seed", "5" }));
    const Outcome info = Home().run(sim, { "--json", "info" });
    QCOMPARE(info.status, 0);
    serial = QJsonDocument::fromJson(info.out).object().value("serial").toString();
    QVERIFY(!serial.isEmpty());
}

int TestZeltoCliServer::serverPolls(const QString &device)
{
    // count(*) gives one row even when nothing matches, so a device the server has never seen
    // counts as 0. Tests use that to prove a device is new before they push its polls.
    return server
        .query({ QStringLiteral("SELECT count(*) FROM zeltra.measurement_metadata m JOIN zeltra.device d ON d.id = "
                                "m.device_id WHERE d.serial = '%1'")
                     .arg(device.isEmpty() ? serial : device) })
        .value(0)
        .toInt();
}

// Compares full dumps taken before and after the second run, so a change to the schema or the data
// shows up even if the command reports none.
void TestZeltoCliServer::initServerTwiceChangesNothing()
{
    const QByteArray before = server.dump();
    // Makes sure the dump really holds the schema. Two empty dumps would be equal too and prove
    // nothing.
    QVERIFY(before.contains("polls_inserted"));
    const Outcome again = Home().run(QString(), { "--database", server.url(), "init-server" });
    QVERIFY2(again.status == 0, again.err.constData());
    QVERIFY2(again.out.contains("nothing changed"), again.out.constData());
    QCOMPARE(server.dump(), before);
}

void TestZeltoCliServer::wrongAddressIsUsageError_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("named");
    QTest::newRow("typo in a name") << "sslmdoe=verify-full" << "sslmdoe";
    QTest::newRow("unknown mode") << "sslmode=bogus" << "sslmode";
}

void TestZeltoCliServer::wrongAddressIsUsageError()
{
    QFETCH(QString, parameters);
    QFETCH(QString, named);
    // A parameter that cannot be understood ends in status 2, apart from the status 1 that
    // stationStores expects when a server refuses. The message must name the faulty parameter.
    const Outcome outcome
        = Home().run(sim, { "--database", server.tcpUrl("station", parameters), "measure", "--count", "1", "--store" });
    QCOMPARE(outcome.status, 2);
    QVERIFY2(outcome.err.contains(named.toUtf8()), outcome.err.constData());
}

void TestZeltoCliServer::stationStores_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QJsonArray>("places");
    // Ends in sslrootcert= so that each row can append the path of the authority it trusts.
    // verify-full checks both the certificate's chain and the host name.
    const QString verify = QStringLiteral("sslmode=verify-full&sslrootcert=");
    // Nothing listens on port 1: the first address of the list is out of reach.
    const QString closedFirst = QStringLiteral("postgresql://station@127.0.0.1:1,localhost:%1/%2?")
                                    .arg(server.port())
                                    .arg(server.databaseName());
    // What each poll must report under "stored", in this order. The file is in both lists because
    // a refusal by the server must not cost the local copy.
    const QJsonArray file { "file" };
    const QJsonArray both { "file", "server" };
    QTest::newRow("verified with the lab's authority")
        << server.tcpUrl("station", verify + server.caFile()) << 0 << "" << both;
    // The server is the same, but the client trusts an authority that did not sign its
    // certificate, so the TLS handshake fails before any role or table matters.
    QTest::newRow("another authority")
        << server.tcpUrl("station", verify + server.otherCaFile()) << 1 << "certificate verify failed" << file;
    // pg_hba has only hostssl entries for station, so a plain connection matches none and
    // PostgreSQL turns it down.
    QTest::newRow("without TLS") << server.tcpUrl("station", "sslmode=disable") << 1 << "no encryption" << file;
    // The connection itself succeeds here. What is missing is the right to write, and the message
    // must name the role that grants it.
    QTest::newRow("a reader") << server.tcpUrl("reader", verify + server.caFile()) << 1 << "zeltra_writer" << file;
    QTest::newRow("a closed port, then the lab's server") << closedFirst + verify + server.caFile() << 0 << "" << both;
    // With two addresses both attempts fail, for different reasons. The message must carry the
    // second one's, since the closed port alone would hide what the administrator has to put
    // right.
    QTest::newRow("a closed port, then another authority")
        << closedFirst + verify + server.otherCaFile() << 1 << "certificate verify failed" << file;
    QTest::newRow("a closed port, then no TLS") << closedFirst + "sslmode=disable" << 1 << "no encryption" << file;
}

// Refused for good: exit 1 naming the reason, the polls kept in the local file; nothing half-written.
void TestZeltoCliServer::stationStores()
{
    QFETCH(QString, url);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QFETCH(QJsonArray, places);
    // Earlier rows store under the same serial, so the check below is on the difference: with 2
    // polls before, an accepted run gives 4 and a refused one stays at 2.
    const int before = serverPolls();
    Home home;
    const Outcome outcome = home.run(
        sim, { "--json", "--database", url, "measure", "--count", "2", "--interval", "0.05", "--store" });
    QVERIFY2(outcome.status == status, outcome.err.constData());
    QVERIFY2(outcome.err.contains(reason.toUtf8()), outcome.err.constData());
    // The polls' lines, then the refusal's.
    const QList<QByteArray> lines = outcome.out.trimmed().split('\n');
    QCOMPARE(lines.size(), status == 0 ? 2 : 3);
    // Each poll's own line must tell where it went, so a refusal has to show on both polls and not
    // just in the closing line.
    for (int poll = 0; poll < 2; ++poll)
        QCOMPARE(QJsonDocument::fromJson(lines.at(poll)).object().value("stored"), QJsonValue(places));
    QCOMPARE(serverPolls(), status == 0 ? before + 2 : before);
    // Reads the local file with the sqlite3 shell rather than through the tool's own storage code.
    // The home is new for each row, so the count is exactly 2 whether or not the server took the
    // polls.
    QProcess sqlite;
    sqlite.start("sqlite3", { home.filePath("data/zelto-tool/measurements.db"), "select count(*) from measurement_metadata" });
    // Also false when sqlite3 could not be started, so a machine without it fails here and not on
    // a puzzling empty count below.
    QVERIFY(sqlite.waitForFinished(60000));
    QCOMPARE(sqlite.readAllStandardOutput().trimmed(), QByteArray("2"));
}

void TestZeltoCliServer::readerExports_data()
{
    QTest::addColumn<int>("keptLocally");
    QTest::newRow("nothing kept locally") << 0;
    // Polls a reader's role measured: the server never takes them, the export reads it all the same.
    QTest::newRow("polls kept locally") << 2;
}

void TestZeltoCliServer::readerExports()
{
    QFETCH(int, keptLocally);
    // Relies on the polls stationStores left for this serial. Run alone, this slot stops here.
    QVERIFY(serverPolls() >= 2);
    Home home;
    const QString reader = server.tcpUrl("reader", "sslmode=verify-full&sslrootcert=" + server.caFile());
    // The failure is wanted: the reader's role may not write, so the command exits 1 and the polls
    // stay in this home's local file. The export below uses the same home and so comes across
    // them.
    if (keptLocally > 0) {
        const Outcome measure = home.run(
            sim, { "--database", reader, "measure", "--count", QString::number(keptLocally), "--interval", "0.05", "--store" });
        QVERIFY2(measure.status == 1 && measure.err.contains("zeltra_writer"), measure.err.constData());
    }
    const Outcome outcome
        = home.run(QString(), { "--database", reader, "--json", "export", "--device", serial, "--from",
                                "2000-01-01T00:00:00Z", "--to", "2100-01-01T00:00:00Z", "--output", home.filePath("out.csv") });
    QVERIFY2(outcome.status == 0, outcome.err.constData());
    // The rows equal the server's count even when two more polls lie in the local file, so those
    // are reported but not mixed into the export.
    QCOMPARE(QJsonDocument::fromJson(outcome.out).object().value("rows").toInt(), serverPolls());
    // With 2 kept locally the message must speak of "the 2 polls"; with 0 the same sentence must
    // be absent.
    QCOMPARE(outcome.err.contains(QString("without the %1 polls only the local file holds").arg(keptLocally).toUtf8()),
             keptLocally > 0);
}

// Another program's day, written straight into the tables, is exported like the tool's own polls.
void TestZeltoCliServer::sqlRowsAreExported()
{
    QString error;
    // The statements build on each other: the layout looks up the device and the type, and the
    // polls look up the layout and need their partition made first. CO2 may already be there from
    // earlier polls, hence ON CONFLICT DO NOTHING. 1735689600000 is 2025-01-01T00:00:00Z in
    // milliseconds and each step adds a minute, so n = 1439 falls on 23:59:00 with the value 400 +
    // 39 = 439.
    server.query({ "SET search_path = zeltra", "INSERT INTO device (model, serial) VALUES ('ZT-500', 'IMPORTED')",
                   "INSERT INTO measurement_type (name) VALUES ('CO2') ON CONFLICT DO NOTHING",
                   "INSERT INTO poll_layout (device_id, type_ids) SELECT d.id, ARRAY[t.id] FROM device d, "
                   "measurement_type t WHERE d.serial = 'IMPORTED' AND t.name = 'CO2'",
                   "SELECT make_partitions('2025-01-01T00:00:00Z')",
                   "INSERT INTO poll (device_id, \"time\", meas_state, layout_id, \"values\") SELECT l.device_id, "
                   "to_timestamp((1735689600000 + n * 60000) / 1000.0), 1, l.id, ARRAY[400 + n % 50] FROM poll_layout l "
                   "JOIN device d ON d.id = l.device_id AND d.serial = 'IMPORTED' CROSS JOIN generate_series(0, 1439) n" },
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    Home home;
    const Outcome outcome = home.run(
        QString(), { "--database", server.tcpUrl("reader", "sslmode=verify-full&sslrootcert=" + server.caFile()),
                     "--json", "export", "--device", "IMPORTED", "--from", "2025-01-01T00:00:00Z", "--to",
                     "2025-01-01T23:59:59Z", "--output", home.filePath("day.csv") });
    QVERIFY2(outcome.status == 0, outcome.err.constData());
    // One row for each minute of the day, 24 * 60 = 1440. The range ends at 23:59:59, after the
    // last poll, so both ends of the day are covered.
    QCOMPARE(QJsonDocument::fromJson(outcome.out).object().value("rows").toInt(), 1440);
}

// Eight polls over a century: the export reads the polls, not every day of the range.
void TestZeltoCliServer::sparseExportReadsItsPolls()
{
    QString error;
    // The polls start at 2000-01-01 and lie 394000000000 ms, about 12.5 years, apart, so the
    // eighth falls in 2087, inside the exported century. Each gets its partition before the
    // insert. The last statement makes the server log every statement of the role zeltra, but only
    // in sessions opened afterwards, such as the export's.
    server.query({ "SET search_path = zeltra", "INSERT INTO device (model, serial) VALUES ('ZT-500', 'SPARSE')",
                   "INSERT INTO measurement_type (name) VALUES ('CO2') ON CONFLICT DO NOTHING",
                   "INSERT INTO poll_layout (device_id, type_ids) SELECT d.id, ARRAY[t.id] FROM device d, "
                   "measurement_type t WHERE d.serial = 'SPARSE' AND t.name = 'CO2'",
                   "SELECT count(make_partitions(to_timestamp((946684800000 + n * 394000000000) / 1000.0), 1)) FROM "
                   "generate_series(0, 7) n",
                   "INSERT INTO poll (device_id, \"time\", meas_state, layout_id, \"values\") SELECT l.device_id, "
                   "to_timestamp((946684800000 + n * 394000000000) / 1000.0), 1, l.id, ARRAY[400] FROM poll_layout l "
                   "JOIN device d ON d.id = l.device_id AND d.serial = 'SPARSE' CROSS JOIN generate_series(0, 7) n",
                   "ALTER ROLE zeltra SET log_statement = 'all'" },
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A failing QVERIFY or QCOMPARE returns from the function at once, so the reset sits in a
    // guard. Otherwise the logging would stay on for the tests that follow.
    const auto logOff = qScopeGuard([this] { server.query({ "ALTER ROLE zeltra RESET log_statement" }); });
    // The log already holds statements from earlier work, so only the growth from here on is
    // counted.
    const int before = server.statementsLogged();
    Home home;
    const Outcome outcome = home.run(QString(), { "--database", server.url(), "--json", "export", "--device", "SPARSE",
                                                  "--from", "2000-01-01T00:00:00Z", "--to", "2100-01-01T00:00:00Z",
                                                  "--output", home.filePath("century.csv") });
    QVERIFY2(outcome.status == 0, outcome.err.constData());
    QCOMPARE(QJsonDocument::fromJson(outcome.out).object().value("rows").toInt(), 8);
    const int sent = server.statementsLogged() - before;
    // One statement a day would come to about 36500 over the century and one a month to 1200, so
    // 50 leaves room for set-up and eight polls but not for walking the range. A negative starting
    // count fails the test, as the difference would mean nothing.
    QVERIFY2(before >= 0 && sent < 50, qPrintable(QString("%1 statements").arg(sent)));
}

void TestZeltoCliServer::exportColumnsAsFromTheFile_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QStringList>("types");
    // The start of the title line.
    QTest::addColumn<QByteArray>("titles");
    // The degree sign is written as its two UTF-8 bytes, and the literal is split before the C
    // because a hex escape takes in every hex digit that follows: "\xb0C" would be read as one
    // escape. The title ends in a comma, as more columns may follow.
    QTest::newRow("the catalogue's order")
        << "11" << QStringList()
        << QByteArray("Timestamp,Temperature (\xc2\xb0"
                      "C),Device temperature (\xc2\xb0"
                      "C),Humidity (%RH),Pressure (mbar),CO2 (ppm),NO2 (ppm),O3 (ppm),");
    // This title ends in a newline, so it is the whole line: the three columns asked for, in the
    // order asked for, and no others.
    QTest::newRow("the order asked for") << "12" << QStringList { "--types", "CO2,T,RH" }
                                         << QByteArray("Timestamp,CO2 (ppm),Temperature (\xc2\xb0"
                                                       "C),Humidity (%RH)\n");
    QTest::newRow("another order asked for") << "13" << QStringList { "--types", "RH,NO2,CO2" }
                                             << QByteArray("Timestamp,Humidity (%RH),NO2 (ppm),CO2 (ppm)\n");
}

// The same polls exported from the file and from the server they were pushed to: the same file.
void TestZeltoCliServer::exportColumnsAsFromTheFile()
{
    QFETCH(QString, seed);
    QFETCH(QStringList, types);
    QFETCH(QByteArray, titles);
    SimulatorProcess own;
    QVERIFY(own.start({ "--seed", seed }));
    Home home;
    const QString file = home.filePath("polls.db");
    const Outcome info = home.run(own, { "--json", "info" });
    const QString device = QJsonDocument::fromJson(info.out).object().value("serial").toString();
    // The device must be new to the server, or the count of 3 after the push and the comparison of
    // the two exports would take in older polls.
    QVERIFY2(!device.isEmpty() && serverPolls(device) == 0, info.out.constData());
    QCOMPARE(home.run(own, { "--database", file, "measure", "--count", "3", "--interval", "0.05", "--store" })
                 .status,
             0);
    const Outcome push = home.run(QString(), { "--database", file, "push", server.url() });
    QVERIFY2(push.status == 0, push.err.constData());
    QCOMPARE(serverPolls(device), 3);
    // The simulator's clock is the system's.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Both exports share one range computed from a single reading of the clock. A day on either
    // side leaves ample room for the polls just taken.
    const QStringList range { "export",
                              "--device",
                              device,
                              "--from",
                              now.addDays(-1).toString(Qt::ISODate),
                              "--to",
                              now.addDays(1).toString(Qt::ISODate),
                              "--utc",
                              "--unit-titles" };

    // Without --output the export goes to standard output, so the two results can be compared byte
    // for byte.
    const Outcome fromFile = home.run(QString(), QStringList { "--database", file } + range + types);
    const Outcome fromServer
        = home.run(QString(), QStringList { "--database", server.url() } + range + types);

    QVERIFY2(fromFile.status == 0, fromFile.err.constData());
    QVERIFY2(fromServer.status == 0, fromServer.err.constData());
    QVERIFY2(fromFile.out.startsWith(titles), fromFile.out.constData());
    QCOMPARE(fromServer.out, fromFile.out);
    // One title line and three polls. Equality alone would not show that any poll was exported.
    QCOMPARE(fromFile.out.count('\n'), 4);
}

void TestZeltoCliServer::pushPassesOverFarClocks_data()
{
    QTest::addColumn<QDateTime>("far");
    // The two dates lie on either side of the years 1900 to 2199 that the server stores, one row
    // for each end.
    QTest::newRow("2250") << QDateTime(QDate(2250, 6, 1), QTime(10, 0), Qt::UTC);
    QTest::newRow("1850") << QDateTime(QDate(1850, 1, 1), QTime(0, 0), Qt::UTC);
}

// A poll the server holds no month for is named once and left in the file; the push stores the others and ends.
void TestZeltoCliServer::pushPassesOverFarClocks()
{
    QFETCH(QDateTime, far);
    // Each row gets a device of its own, such as PUSH-FAR-2250, so the final count does not
    // include the other row's polls. The name hides the member serial on purpose within this
    // function's scope.
    const QString serial = QStringLiteral("PUSH-FAR-%1").arg(QTest::currentDataTag());
    Home home;
    const QString file = home.filePath("far.db");
    {
        // The block ends the store's life before zelto-cli opens the same file.
        LocalStorageSqlite store;
        QVERIFY(store.open(file));
        qint64 deviceId = 0;
        QVERIFY(store.addDevice({ "1.0", "A", serial, "ZT-500" }, deviceId));
        const QDateTime now(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC);
        // The far poll is added between two ordinary ones, at 08:00 and 08:01, so the push has to
        // get past it to store the last.
        for (const QDateTime &time : { now, far, now.addSecs(60) })
            QVERIFY(store.addPoll(deviceId, { MeasurementState::fromInt(1), time }, { { "CO2", true, 410 } }));
    }
    const Outcome push = home.run(QString(), { "--database", file, "push", server.url() });
    QVERIFY2(push.status == 0, push.err.constData());
    const QByteArray note = "Polls kept in the local file only (the server stores polls from 1900 to 2199): 1, the "
                            "first at "
        + far.toString(Qt::ISODateWithMs).toUtf8() + "\n";
    // Exactly one occurrence: the note must not be missing, nor come back for the same poll. For
    // the row 2250 it ends in 2250-06-01T10:00:00.000Z.
    QCOMPARE(push.err.count(note), 1);
    QCOMPARE(serverPolls(serial), 2);
}

void TestZeltoCliServer::requireWithoutTlsRefused()
{
    // Needs a server of its own, since the shared one offers TLS. The schema is prepared so that
    // missing tables cannot be what makes the export fail.
    PostgresServer plain(PostgresServer::Network::Tcp, { "zeltra" });
    QString error;
    QVERIFY2(plain.start(&error) && plain.prepareSchema(&error), qPrintable(error));
    const Outcome outcome
        = Home().run(QString(), { "--database", plain.tcpUrl("zeltra", "sslmode=require"), "export", "--from",
                                  "2025-01-01", "--to", "2025-01-02" });
    // sslmode=require makes libpq give up rather than go on in plain text. The address is well
    // formed, so the status is 1 and not the 2 of a usage error.
    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.err.contains("SSL"), outcome.err.constData());
}

namespace
{

// The code lines of the README's lab server recipe, in their order, as a test machine runs them: its host
// for db.lab, its own network, port, authority and one password for every '…'.
QStringList labRecipe(int port, const QString &authority)
{
    // An unreadable README gives an empty list, which the caller notices when it finds no hostssl
    // line.
    QFile readme(QStringLiteral(ZELTRA_README));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(readme.readAll());
    // The section runs from its heading to the next line that begins with a hash sign. Indented
    // lines do not end it, even when they hold a shell comment.
    const int start = text.indexOf("### A lab server with TLS");
    const QString section = text.mid(start, text.indexOf("\n#", start + 1) - start);
    QStringList lines;
    // Two kinds of text count as code: lines indented by four or more spaces, captured without the
    // indent, and the password file entry, which stands between backticks in running text.
    const QRegularExpression code("^ {4,}(\\S.*)$|`(db\\.lab:5432:[^`]*)`", QRegularExpression::MultilineOption);
    for (auto match = code.globalMatch(section); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        // Whichever capture matched is taken, then fitted to this machine. With port 5433,
        // "db.lab/" becomes "localhost:5433/" and "db.lab:5432:" becomes "localhost:5433:". The
        // sslrootcert value is replaced up to the next ampersand, quote or space, so the rest of
        // the address stays as written.
        lines << (found.captured(1).isEmpty() ? found.captured(2) : found.captured(1))
                     .replace("10.0.0.0/8", "127.0.0.1/32")
                     .replace("db.lab/", QString("localhost:%1/").arg(port))
                     .replace("db.lab:5432:", QString("localhost:%1:").arg(port))
                     .replace(QRegularExpression("sslrootcert=[^&' ]*"), "sslrootcert=" + authority)
                     .replace(QString::fromUtf8("…"), "lab-secret");
    }
    return lines;
}

} // namespace

// The README's recipe as an administrator follows it on a new server: the owner logs in over TLS with its
// password, makes the schema, and a station stores with its own.
void TestZeltoCliServer::labRecipeAsWritten()
{
    // The first reading serves only to get the hostssl line, which the server needs before it
    // starts and has a port. Once it runs, the recipe is read again with the real port and
    // authority.
    QStringList recipe = labRecipe(0, QString());
    // Finds the first recipe line with the given beginning, or an empty string. It holds recipe by
    // reference, so after the second reading it searches the new lines.
    const auto line = [&recipe](const QString &start) {
        for (const QString &candidate : qAsConst(recipe)) {
            if (candidate.startsWith(start))
                return candidate;
        }
        return QString();
    };
    const QString hba = line("hostssl ");
    QVERIFY2(!hba.isEmpty(), qPrintable(recipe.join('\n')));
    PostgresServer lab { PostgresServer::Network::TcpWithTls, {}, { hba } };
    QString error;
    QVERIFY2(lab.start(&error), qPrintable(error));
    recipe = labRecipe(lab.port(), lab.caFile());
    // The test's own database stands where the administrator's new one goes.
    lab.query({ "DROP DATABASE zeltra", line("CREATE ROLE zeltra_owner"), line("CREATE DATABASE") }, &error, "postgres");
    QVERIFY2(error.isEmpty(), qPrintable(error));

    Home home;
    QFile pgpass(home.filePath("pgpass"));
    QVERIFY(pgpass.open(QIODevice::WriteOnly));
    // Two entries from the one line the recipe gives: the owner's as written, and a copy with the
    // station's role in its place. Both can carry the same password since labRecipe puts one in
    // for all.
    pgpass.write((line("localhost:") + '\n' + line("localhost:").replace("zeltra_owner", "station_hill7") + '\n').toUtf8());
    pgpass.close();
    // libpq ignores a password file that group or others may access, so the permissions have to be
    // narrowed before it is used.
    QVERIFY(pgpass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    home.setVariable("PGPASSFILE", pgpass.fileName());
    // The expression is anchored at both ends, so a README command with another option or another
    // form fails here instead of being run differently from how it reads.
    const QRegularExpressionMatch owner = QRegularExpression("^zelto-cli --database '([^']+)' init-server$")
                                              .match(line("zelto-cli --database"));
    QVERIFY2(owner.hasMatch(), qPrintable(recipe.join('\n')));
    const Outcome init = home.runExactly({ "--database", owner.captured(1), "init-server" });
    QVERIFY2(init.status == 0, init.err.constData());

    lab.query({ line("CREATE ROLE station_hill7"), line("CREATE ROLE dashboard") }, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Outcome measure = home.run(sim, { "--database", line("postgresql://station_hill7@"), "measure", "--count",
                                            "1", "--store" });
    QVERIFY2(measure.status == 0, measure.err.constData());
    // The server is new and one poll was measured, so the total is exactly 1 without a count taken
    // beforehand.
    QCOMPARE(lab.query({ "SELECT count(*) FROM zeltra.measurement_metadata" }), QVariantList { 1 });
}

namespace
{

// The device's lines over the range as the graph reads them from the store at url.
QByteArray graphLines(const QString &url, const QString &serial, qint64 from, qint64 to)
{
    LocalStoragePostgres store;
    // A store that does not open gives its error text in place of the lines, so the comparison in
    // the test prints the reason.
    if (!store.open(url))
        return store.errorText().toUtf8();
    QByteArray text;
    for (const StoredDevice &device : store.loadDevices()) {
        if (device.serial != serial)
            continue;
        // The sampler is filled by loadLines and read afterwards. Both stores are sampled with the
        // same range and the same limit, so equal polls must give equal text.
        LineSampler sampler(from, to, 100);
        store.loadLines(device.id, sampler);
        for (const QString &name : sampler.names()) {
            // 17 significant digits are enough to tell any two doubles apart, so a value altered
            // on the way cannot hide behind rounding.
            for (const LinePoint &point : sampler.points(name))
                text += QStringLiteral("%1 %2 %3\n").arg(name).arg(point.time).arg(point.value, 0, 'g', 17).toUtf8();
        }
    }
    return text;
}

} // namespace

// A station storing, a push, an export and the graph, all through a pooler that hands every transaction
// a server connection with nothing left of the session before: the same rows as straight to the server.
void TestZeltoCliServer::everyStatementThroughPooler()
{
    // The pooler stands in front of the shared server, so whatever goes in through it can be
    // checked directly with serverPolls() and server.url().
    PgBouncer pooler(server, { "zeltra", "station", "reader" });
    QString error;
    QVERIFY2(pooler.start(&error), qPrintable(error));
    // A schema made from nothing through it, without the notices its statements raise.
    server.query({ "CREATE DATABASE pooled" }, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Outcome init = Home().run(QString(), { "--database", pooler.url("zeltra", "pooled"), "init-server" });
    QVERIFY2(init.status == 0 && !init.err.contains("NOTICE"), init.err.constData());
    // Both databases must have reached the same schema version, one through the pooler and one
    // directly in initTestCase.
    QCOMPARE(server.query({ "SELECT max(version) FROM zeltra.schema_version" }, &error, "pooled"),
             server.query({ "SELECT max(version) FROM zeltra.schema_version" }));

    const int before = serverPolls();
    Home home;
    const Outcome measure = home.run(
        sim, { "--database", pooler.url("station"), "measure", "--count", "3", "--interval", "0.05", "--store" });
    QVERIFY2(measure.status == 0, measure.err.constData());
    QCOMPARE(serverPolls(), before + 3);

    // A second device, so the pushed polls can be told from the three just stored under the shared
    // serial.
    SimulatorProcess own;
    QVERIFY(own.start({ "--seed", "17" }));
    const Outcome info = home.run(own, { "--json", "info" });
    const QString device = QJsonDocument::fromJson(info.out).object().value("serial").toString();
    QVERIFY2(!device.isEmpty() && serverPolls(device) == 0, info.out.constData());
    const QString file = home.filePath("polls.db");
    QCOMPARE(home.run(own, { "--database", file, "measure", "--count", "4", "--interval", "0.05", "--store" }).status,
             0);
    const Outcome push = home.run(QString(), { "--database", file, "push", pooler.url("station") });
    QVERIFY2(push.status == 0, push.err.constData());
    QCOMPARE(serverPolls(device), 4);

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QStringList range { "export", "--device", device, "--from", now.addDays(-1).toString(Qt::ISODate),
                              "--to", now.addDays(1).toString(Qt::ISODate), "--utc" };
    const Outcome pooled = home.run(QString(), QStringList { "--database", pooler.url("reader") } + range);
    const Outcome direct = home.run(QString(), QStringList { "--database", server.url() } + range);
    QVERIFY2(pooled.status == 0, pooled.err.constData());
    // The reader through the pooler and the direct connection must give the same bytes. The five
    // newlines are the title line and the four pushed polls.
    QCOMPARE(pooled.out, direct.out);
    QCOMPARE(pooled.out.count('\n'), 5);

    const qint64 from = now.addDays(-1).toMSecsSinceEpoch();
    const qint64 to = now.addDays(1).toMSecsSinceEpoch();
    const QByteArray lines = graphLines(pooler.url("reader"), device, from, to);
    QCOMPARE(lines, graphLines(server.url(), device, from, to));
    // Two empty results would be equal as well, so at least one point is required.
    QVERIFY2(lines.count('\n') > 0, lines.constData());
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestZeltoCliServer)
#include "tst_zeltocliserver.moc"
