// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/clihome.h"
#include "support/linefidelity.h"
#include "support/postgresserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "storage/localstoragepostgres.h"
#include "storage/localstoragesqlite.h"

namespace
{

// Cuts the 15-minute interval from 10:00 and the 4-hour one from 08:00.
const QString cut = QStringLiteral("2026-03-10T10:07:00Z");

// Every 5 minutes; co2 rises through each 4-hour interval, so that a cut one has a new first and lowest.
double co2At(qint64 epochSeconds)
{
    return 400 + (epochSeconds / 300) % 48;
}

double temperatureAt(qint64 epochSeconds)
{
    return 20 + (epochSeconds / 300) % 7 * 0.5;
}

} // namespace

// prune on a real server, by its owner, and on a file: whole months dropped, the rest deleted, the summary
// and the newest values as the polls left say.
class TestZeltoCliPrune : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void onlyTheOwnerPrunes_data();
    void onlyTheOwnerPrunes();
    void guardedTimes_data();
    void guardedTimes();
    void timeReadAsExportReadsFrom_data();
    void timeReadAsExportReadsFrom();
    void dryRunChangesNothing();
    void serverMonthsAndPartOfOne();
    void graphExportAndViewAgree();
    void stoppedAtAMonthCarriesOn();
    void filePrunedInDays();
    void unsentPollsOfAFileNeedReally();

private:
    // March's first 12 days of one device.
    static void makeFile(const QString &path);
    QString roleUrl(const QString &role) const;
    // What must stay as it was: the polls from the cut on, the newest values, the server's summary from it.
    QVariantList serverKept();
    int serverMismatches();

    PostgresServer server;
    Home home;
};

void TestZeltoCliPrune::initTestCase()
{
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    server.query({ "CREATE ROLE station LOGIN", "CREATE ROLE reader LOGIN" }, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Two devices, A from January to March, B in January only.
void TestZeltoCliPrune::init()
{
    QString error;
    server.query({ "DROP SCHEMA IF EXISTS zeltra CASCADE" }, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(server.prepareSchema(&error), qPrintable(error));
    server.query(
        { "GRANT zeltra_writer TO station", "GRANT zeltra_reader TO reader",
          "SELECT zeltra.make_partitions('2026-01-01T00:00:00Z', 4)",
          "INSERT INTO zeltra.device (model, serial) VALUES ('ZT500', 'A'), ('ZT500', 'B')",
          "INSERT INTO zeltra.measurement_type (name) VALUES ('co2'), ('t')",
          "INSERT INTO zeltra.poll_layout (device_id, type_ids) SELECT id, ARRAY(SELECT id FROM "
          "zeltra.measurement_type "
          "ORDER BY id) FROM zeltra.device",
          "INSERT INTO zeltra.poll (device_id, \"time\", meas_state, layout_id, \"values\") SELECT d.id, g, "
          "1, l.id, "
          "ARRAY[400 + (extract(epoch FROM g)::bigint / 300) % 48, 20 + (extract(epoch FROM g)::bigint / "
          "300) % 7 * "
          "0.5] FROM zeltra.device d JOIN zeltra.poll_layout l ON l.device_id = d.id CROSS JOIN LATERAL "
          "generate_series(timestamptz '2026-01-01T00:00:00Z', CASE d.serial WHEN 'A' THEN timestamptz "
          "'2026-03-31T23:55:00Z' ELSE timestamptz '2026-01-31T23:55:00Z' END, interval '5 minutes') g" },
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

QString TestZeltoCliPrune::roleUrl(const QString &role) const
{
    return server.url().replace(QStringLiteral("postgresql://zeltra@"),
                                QStringLiteral("postgresql://%1@").arg(role));
}

QVariantList TestZeltoCliPrune::serverKept()
{
    QString error;
    const QVariantList kept = server.query(
        { QStringLiteral(
              "SELECT x FROM (SELECT concat_ws(' ', count(*), sum(\"values\"[1]), sum(\"values\"[2]), "
              "min(\"time\")) AS x, 1 AS o FROM zeltra.poll WHERE \"time\" >= '%1' UNION ALL SELECT "
              "concat_ws(' ', serial, measurement, \"time\", value), 2 FROM zeltra.latest_values UNION ALL "
              "SELECT concat_ws(' ', device_id, start, low_value, high_value, first_time, last_time), 3 FROM "
              "zeltra.poll_summary WHERE start >= '2026-03-10T12:00:00Z') k ORDER BY o, x")
              .arg(cut) },
        &error);
    if (!error.isEmpty())
        qWarning() << error;
    return kept;
}

// Every 4-hour interval of the summary against the values the view shows, both ways.
int TestZeltoCliPrune::serverMismatches()
{
    QString error;
    const QVariantList count = server.query(
        { "WITH m AS (SELECT serial, date_bin('4 hours', \"time\", timestamptz 'epoch') AS start, "
          "measurement, "
          "min(value) AS lo, max(value) AS hi, (extract(epoch FROM min(\"time\")) * 1000)::bigint AS ft, "
          "(extract(epoch FROM max(\"time\")) * 1000)::bigint AS lt FROM zeltra.measurements GROUP BY 1, 2, "
          "3), "
          "s AS (SELECT d.serial, s.start, t.name AS measurement, u.lv AS lo, u.hv AS hi, u.ft, u.lt FROM "
          "zeltra.poll_summary s JOIN zeltra.device d ON d.id = s.device_id JOIN zeltra.poll_layout l ON "
          "l.id = "
          "s.layout_id CROSS JOIN LATERAL unnest(l.type_ids, s.low_value, s.high_value, s.first_time, "
          "s.last_time) "
          "AS u(type_id, lv, hv, ft, lt) JOIN zeltra.measurement_type t ON t.id = u.type_id WHERE u.ft IS "
          "NOT NULL) "
          "SELECT count(*) FROM (SELECT * FROM m EXCEPT SELECT * FROM s UNION ALL (SELECT * FROM s EXCEPT "
          "SELECT * "
          "FROM m)) x" },
        &error);
    if (!error.isEmpty())
        qWarning() << error;
    return count.value(0, -1).toInt();
}

void TestZeltoCliPrune::onlyTheOwnerPrunes_data()
{
    QTest::addColumn<QString>("role");
    QTest::newRow("a station") << "station";
    QTest::newRow("a reader") << "reader";
}

void TestZeltoCliPrune::onlyTheOwnerPrunes()
{
    QFETCH(QString, role);
    const QByteArray before = server.dump();
    const Outcome outcome = home.runExactly({ "--database", roleUrl(role), "prune", "--before", cut });
    QCOMPARE(outcome.status, 1);
    QVERIFY2(
        outcome.err.contains("Only the owner of the measurement tables, the role zeltra, may prune them"),
        outcome.err.constData());
    QCOMPARE(server.dump(), before);
}

void TestZeltoCliPrune::guardedTimes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::newRow("later than now") << QStringList { "--before", "2100-01-01T00:00:00Z" } << 2
                                    << "later than now";
    QTest::newRow("after every poll")
        << QStringList { "--before", "2026-05-01T00:00:00Z" } << 1 << "would remove every poll";
    QTest::newRow("a local time the clocks skip")
        << QStringList { "--before", "2026-03-29T02:30:00" } << 2 << "the clocks skip it";
}

void TestZeltoCliPrune::guardedTimes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, reason);
    const QByteArray before = server.dump();
    Home berlin;
    berlin.setTimeZone("Europe/Berlin");
    const Outcome outcome
        = berlin.runExactly(QStringList { "--database", server.url(), "prune" } + arguments);
    QCOMPARE(outcome.status, status);
    QVERIFY2(outcome.err.contains(reason.toUtf8()), outcome.err.constData());
    QCOMPARE(server.dump(), before);
}

void TestZeltoCliPrune::timeReadAsExportReadsFrom_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("before");
    QTest::newRow("local") << "2026-03-10T11:07:00" << cut;
    QTest::newRow("with its offset") << "2026-03-10T12:07:00+02:00" << cut;
    QTest::newRow("an hour that comes twice, at its first instant") << "2026-10-25T02:30:00"
                                                                    << "2026-10-25T00:30:00Z";
}

void TestZeltoCliPrune::timeReadAsExportReadsFrom()
{
    QFETCH(QString, given);
    QFETCH(QString, before);
    Home berlin;
    berlin.setTimeZone("Europe/Berlin");
    const Outcome outcome = berlin.runExactly(
        { "--database", server.url(), "--json", "prune", "--before", given, "--dry-run" });
    QVERIFY2(outcome.status == 0, outcome.err.constData());
    QCOMPARE(QJsonDocument::fromJson(outcome.out).object().value("before").toString(), before);
}

void TestZeltoCliPrune::dryRunChangesNothing()
{
    const QByteArray before = server.dump();
    const Outcome outcome
        = home.runExactly({ "--database", server.url(), "--json", "prune", "--before", cut, "--dry-run" });
    QVERIFY2(outcome.status == 0, outcome.err.constData());
    QCOMPARE(server.dump(), before);
    const QList<QByteArray> lines = outcome.err.trimmed().split('\n');
    QCOMPARE(lines.value(0), QByteArray("Would drop the month 2026-01: 17856 polls"));
    QCOMPARE(lines.value(1), QByteArray("Would drop the month 2026-02: 8064 polls"));
    QCOMPARE(lines.value(2),
             QByteArray("Would delete 288 polls from 2026-03-01T00:00:00Z to 2026-03-02T00:00:00Z"));
    QCOMPARE(lines.last(),
             QByteArray("Would delete 122 polls from 2026-03-10T00:00:00Z to 2026-03-10T10:07:00Z"));
    const QJsonObject result = QJsonDocument::fromJson(outcome.out).object();
    QCOMPARE(result.value("months").toInt(), 2);
    QCOMPARE(result.value("polls").toInt(), 17856 + 8064 + 9 * 288 + 122);
    QCOMPARE(result.value("dryRun").toBool(), true);
}

void TestZeltoCliPrune::serverMonthsAndPartOfOne()
{
    const QVariantList kept = serverKept();
    QVERIFY(kept.size() > 5);
    QCOMPARE(serverMismatches(), 0);
    const Outcome outcome
        = home.runExactly({ "--database", server.url(), "--json", "prune", "--before", cut });
    QVERIFY2(outcome.status == 0, outcome.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(outcome.out).object();
    QCOMPARE(result.value("months").toInt(), 2);
    QCOMPARE(result.value("polls").toInt(), 17856 + 8064 + 9 * 288 + 122);
    QVERIFY2(outcome.err.startsWith(
                 "Dropped the month 2026-01: 17856 polls\nDropped the month 2026-02: 8064 polls\n"
                 "Deleted 288 polls from 2026-03-01T00:00:00Z to 2026-03-02T00:00:00Z\n"),
             outcome.err.constData());

    QCOMPARE(
        server.query({ "SELECT count(*) FROM pg_class WHERE relname ~ '^poll(_summary)?_y2026m0[12]$'" }),
        QVariantList { 0 });
    QCOMPARE(
        server.query({ QStringLiteral("SELECT count(*) FROM zeltra.poll WHERE \"time\" < '%1'").arg(cut) }),
        QVariantList { 0 });
    // B's newest values were in January.
    QCOMPARE(serverKept(), QVariantList(kept.mid(0, 3) + kept.mid(5)));
    QCOMPARE(serverMismatches(), 0);
    QCOMPARE(server.query({ "SELECT concat_ws(' ', min(\"time\"), count(*)) FROM zeltra.measurements "
                            "WHERE \"time\" < '2026-03-10T12:00:00Z'" }),
             QVariantList { "2026-03-10 10:10:00+00 44" });

    const QByteArray after = server.dump();
    const Outcome again = home.runExactly({ "--database", server.url(), "prune", "--before", cut });
    QVERIFY2(again.status == 0, again.err.constData());
    QCOMPARE(again.out, QByteArray("No polls before 2026-03-10T10:07:00Z: nothing to prune\n"));
    QCOMPARE(server.dump(), after);
}

void TestZeltoCliPrune::graphExportAndViewAgree()
{
    const Outcome outcome = home.runExactly({ "--database", server.url(), "prune", "--before", cut });
    QVERIFY2(outcome.status == 0, outcome.err.constData());
    LocalStoragePostgres store;
    QVERIFY2(store.open(server.url()), qPrintable(store.errorText()));
    const qint64 device
        = server.query({ "SELECT id FROM zeltra.device WHERE serial = 'A'" }).value(0).toLongLong();
    const auto msecs
        = [](const char *time) { return QDateTime::fromString(time, Qt::ISODate).toMSecsSinceEpoch(); };
    // Columns of 15 minutes, then of 4 hours.
    LineFidelity::expectFaithful(store, device, msecs("2026-03-09T00:00:00Z"),
                                 msecs("2026-03-12T00:00:00Z") - 1, 288);
    LineFidelity::expectFaithful(store, device, msecs("2026-01-01T00:00:00Z"),
                                 msecs("2026-04-01T00:00:00Z") - 1, 540);

    const Outcome exported = home.run(QString(),
                                      { "--database", server.url(), "export", "--device", "A", "--utc",
                                        "--from", "2026-03-10T00:00:00Z", "--to", "2026-03-10T12:00:00Z" });
    QVERIFY2(exported.status == 0, exported.err.constData());
    const QList<QByteArray> rows = exported.out.trimmed().split('\n').mid(1);
    QCOMPARE(
        rows.size(),
        server
            .query(
                { "SELECT count(DISTINCT \"time\") FROM zeltra.measurements WHERE serial = 'A' AND \"time\" "
                  "BETWEEN '2026-03-10T00:00:00Z' AND '2026-03-10T12:00:00Z'" })
            .value(0)
            .toInt());
    QVERIFY2(rows.value(0).startsWith("2026-03-10T10:10:00Z"), rows.value(0).constData());
}

// Another session reads February all along: January goes, February waits and is left whole.
void TestZeltoCliPrune::stoppedAtAMonthCarriesOn()
{
    const QVariantList kept = serverKept();
    {
        QSqlDatabase reader = server.session("february-reader");
        QVERIFY2(reader.isOpen(), qPrintable(reader.lastError().text()));
        QVERIFY(reader.transaction());
        QSqlQuery lock(reader);
        QVERIFY2(lock.exec("LOCK TABLE zeltra.poll_y2026m02 IN ACCESS SHARE MODE"),
                 qPrintable(lock.lastError().text()));
        const Outcome stopped = home.runExactly({ "--database", server.url(), "prune", "--before", cut });
        QCOMPARE(stopped.status, 1);
        QVERIFY2(stopped.err.startsWith(
                     "Dropped the month 2026-01: 17856 polls\nThe prune stopped at the polls from "
                     "2026-02-01T00:00:00Z to 2026-03-01T00:00:00Z: another session held the poll "
                     "table for more than 10 seconds"),
                 stopped.err.constData());
        reader.rollback();
    }
    QSqlDatabase::removeDatabase("february-reader");
    QCOMPARE(server.query({ "SELECT count(*) FROM zeltra.poll WHERE \"time\" < '2026-03-01T00:00:00Z'" }),
             QVariantList { 8064 });
    QCOMPARE(serverMismatches(), 0);

    const Outcome again = home.runExactly({ "--database", server.url(), "--json", "prune", "--before", cut });
    QVERIFY2(again.status == 0, again.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(again.out).object();
    QCOMPARE(result.value("months").toInt(), 1);
    QCOMPARE(result.value("polls").toInt(), 8064 + 9 * 288 + 122);
    QCOMPARE(serverKept(), QVariantList(kept.mid(0, 3) + kept.mid(5)));
    QCOMPARE(serverMismatches(), 0);
}

void TestZeltoCliPrune::makeFile(const QString &path)
{
    LocalStorageSqlite file;
    QVERIFY(file.open(path));
    qint64 device = 0;
    QVERIFY(file.addDevice({ "2.0", "1.0", "F1", "ZT500" }, device));
    const qint64 first = QDateTime::fromString("2026-03-01T00:00:00Z", Qt::ISODate).toSecsSinceEpoch();
    for (qint64 t = first; t < first + 12 * 86400; t += 300)
        QVERIFY(file.addPoll(device, { MeasurementState::Ready, QDateTime::fromSecsSinceEpoch(t, Qt::UTC) },
                             { { "co2", true, co2At(t) }, { "t", true, temperatureAt(t) } }));
}

// A file of March's first 12 days, pruned as the server's March.
void TestZeltoCliPrune::filePrunedInDays()
{
    const QString path = home.filePath("prune.db");
    makeFile(path);
    QVERIFY(!QTest::currentTestFailed());
    const auto read = [&](const QString &statement) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "prune-check");
        db.setDatabaseName(path);
        QStringList rows;
        if (db.open()) {
            QSqlQuery query(db);
            if (!query.exec(statement))
                rows << query.lastError().text();
            while (query.next())
                rows << query.value(0).toString();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("prune-check");
        return rows;
    };
    const qint64 cutMs = QDateTime::fromString(cut, Qt::ISODate).toMSecsSinceEpoch();
    const QString keptRows
        = QStringLiteral("SELECT x FROM (SELECT count(*) || ' ' || sum(v.value) AS x FROM measurement_value "
                         "v JOIN measurement_metadata "
                         "m ON m.id = v.measurement_id WHERE m.timestamp >= %1 UNION ALL SELECT type || name "
                         "|| sql FROM sqlite_master "
                         "UNION ALL SELECT level || ' ' || bucket || ' ' || low_value || ' ' || high_value "
                         "FROM measurement_summary "
                         "WHERE bucket * CASE level WHEN 1 THEN 900000 ELSE 14400000 END >= %2) ORDER BY x")
              .arg(cutMs)
              .arg(cutMs / 14400000 * 14400000 + 14400000);
    // Every interval of both levels against the values, both ways.
    const QString mismatches = QStringLiteral(
        "WITH v AS (SELECT m.device_id, l.level, m.timestamp / l.length AS bucket, v.measurement_type_id, "
        "min(m.timestamp) AS ft, min(v.value) AS lo, max(v.value) AS hi, max(m.timestamp) AS lt FROM "
        "measurement_value "
        "v JOIN measurement_metadata m ON m.id = v.measurement_id CROSS JOIN (SELECT 1 AS level, 900000 AS "
        "length "
        "UNION ALL SELECT 2, 14400000) l GROUP BY 1, 2, 3, 4), s AS (SELECT device_id, level, bucket, "
        "measurement_type_id, first_time, low_value, high_value, last_time FROM measurement_summary) SELECT "
        "count(*) "
        "FROM (SELECT * FROM v EXCEPT SELECT * FROM s UNION ALL SELECT * FROM (SELECT * FROM s EXCEPT SELECT "
        "* FROM "
        "v))");
    const QStringList kept = read(keptRows);
    QCOMPARE(read(mismatches), QStringList { "0" });

    const Outcome dry = home.runExactly({ "--database", path, "prune", "--before", cut, "--dry-run" });
    QVERIFY2(dry.status == 0, dry.err.constData());
    QCOMPARE(dry.out,
             QByteArray("Before 2026-03-10T10:07:00Z, 0 whole months and 2714 polls in all would go; nothing "
                        "was changed\n"));
    QCOMPARE(read("SELECT count(*) FROM measurement_metadata"), QStringList { "3456" });

    const Outcome outcome = home.runExactly({ "--database", path, "prune", "--before", cut });
    QVERIFY2(outcome.status == 0, outcome.err.constData());
    QCOMPARE(outcome.out,
             QByteArray("Pruned before 2026-03-10T10:07:00Z: 0 whole months dropped, 2714 polls removed "
                        "in all\n"));
    // The interval the time cuts is a slice of its own, mended by the file's triggers.
    QVERIFY2(outcome.err.endsWith("Deleted 96 polls from 2026-03-10T00:00:00Z to 2026-03-10T08:00:00Z\n"
                                  "Deleted 26 polls from 2026-03-10T08:00:00Z to 2026-03-10T10:07:00Z\n"),
             outcome.err.constData());
    QCOMPARE(
        read(QStringLiteral("SELECT count(*) FROM measurement_metadata WHERE timestamp < %1").arg(cutMs)),
        QStringList { "0" });
    QCOMPARE(read(mismatches), QStringList { "0" });
    QCOMPARE(read(keptRows), kept);

    const Outcome again = home.runExactly({ "--database", path, "prune", "--before", cut });
    QVERIFY2(again.status == 0, again.err.constData());
    QCOMPARE(again.out, QByteArray("No polls before 2026-03-10T10:07:00Z: nothing to prune\n"));
}

// A station's file whose last day before the cut its server has not taken yet.
void TestZeltoCliPrune::unsentPollsOfAFileNeedReally()
{
    const QString path = home.filePath("unsent.db");
    makeFile(path);
    QVERIFY(!QTest::currentTestFailed());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sent-mark");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery mark(db);
        QVERIFY(mark.exec("CREATE TABLE server_sent(last_measurement_id integer)"));
        QVERIFY(
            mark.exec("INSERT INTO server_sent SELECT max(id) FROM measurement_metadata WHERE timestamp < "
                      "1773100800000"));
    }
    QSqlDatabase::removeDatabase("sent-mark");
    const Outcome refused = home.runExactly({ "--database", path, "prune", "--before", cut });
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(
                 "122 polls before 2026-03-10T10:07:00Z have not reached the measurement server yet"),
             refused.err.constData());
    const Outcome forced = home.runExactly({ "--database", path, "prune", "--before", cut, "--really" });
    QVERIFY2(forced.status == 0, forced.err.constData());
    QVERIFY2(forced.out.contains("2714 polls removed"), forced.out.constData());
}

QTEST_GUILESS_MAIN(TestZeltoCliPrune)
#include "tst_zeltocliprune.moc"
