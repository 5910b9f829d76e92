// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/clihome.h"
#include "support/eventloopwait.h"
#include "support/simulatorprocess.h"
#include "support/standbypair.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

// zelto-cli against a primary and its hot standby named in one address: readers that prefer the
// standby, and a station that goes on storing when the standby takes over.
class TestZeltoCliFailover : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readerChoosesItsServer_data();
    void readerChoosesItsServer();
    void stationCarriesOnThroughPromotion();

private:
    QStringList serverTimes(const PostgresServer &server) const;
    static QStringList fileTimes(const Home &home);

    StandbyPair servers { { "station", "reader" } };
    SimulatorProcess sim;
    QString serial;
};

void TestZeltoCliFailover::initTestCase()
{
    QString error;
    QVERIFY2(servers.start(&error), qPrintable(error));
    const Outcome init = Home().run(QString(), { "--database", servers.primary.url(), "init-server" });
    QVERIFY2(init.status == 0, init.err.constData());
    servers.primary.query(
        { "CREATE ROLE station LOGIN IN ROLE zeltra_writer", "CREATE ROLE reader LOGIN IN ROLE zeltra_reader" }, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(sim.start({ "--seed", "9" }));
    const Outcome info = Home().run(sim, { "--json", "info" });
    QCOMPARE(info.status, 0);
    serial = QJsonDocument::fromJson(info.out).object().value("serial").toString();
    QVERIFY(!serial.isEmpty());
    const Outcome measure = Home().run(sim, { "--database", servers.url("station", "target_session_attrs=read-write"),
                                              "measure", "--count", "2", "--interval", "0.05", "--store" });
    QVERIFY2(measure.status == 0, measure.err.constData());
    QCOMPARE(serverTimes(servers.primary).size(), 2);
    QVERIFY2(servers.waitForReplay(&error), qPrintable(error));
}

QStringList TestZeltoCliFailover::serverTimes(const PostgresServer &server) const
{
    QStringList times;
    const QVariantList rows = server.query(
        { QStringLiteral("SELECT m.\"timestamp\" FROM zeltra.measurement_metadata m JOIN zeltra.device d ON d.id = "
                         "m.device_id WHERE d.serial = '%1' ORDER BY 1")
              .arg(serial) });
    for (const QVariant &row : rows)
        times << row.toString();
    return times;
}

QStringList TestZeltoCliFailover::fileTimes(const Home &home)
{
    QProcess sqlite;
    sqlite.start("sqlite3", { home.filePath("data/zelto-tool/measurements.db"),
                              "select timestamp from measurement_metadata order by 1" });
    sqlite.waitForFinished(60000);
    return QString::fromUtf8(sqlite.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

void TestZeltoCliFailover::readerChoosesItsServer_data()
{
    QTest::addColumn<QString>("sessionAttributes");
    QTest::addColumn<bool>("fromStandby");
    // The primary comes first in the address: only the attributes send the reader on to the standby.
    QTest::newRow("prefer-standby") << "prefer-standby" << true;
    QTest::newRow("read-write") << "read-write" << false;
}

void TestZeltoCliFailover::readerChoosesItsServer()
{
    QFETCH(QString, sessionAttributes);
    QFETCH(bool, fromStandby);
    const int before = servers.standby.connectionsOf("reader");
    Home home;
    const Outcome outcome = home.run(
        QString(), { "--database", servers.url("reader", "target_session_attrs=" + sessionAttributes), "--json", "export",
                     "--device", serial, "--from", "2000-01-01T00:00:00Z", "--to", "2100-01-01T00:00:00Z", "--output",
                     home.filePath("out.csv") });
    QVERIFY2(outcome.status == 0, outcome.err.constData());
    QCOMPARE(QJsonDocument::fromJson(outcome.out).object().value("rows").toInt(), 2);
    QCOMPARE(servers.standby.connectionsOf("reader") > before, fromStandby);
}

// The station's first poll waits on the primary behind a lock while the standby is promoted and the
// primary stopped, its outcome unknown to the station: that poll and the next reach the new primary
// through the same address, each once.
void TestZeltoCliFailover::stationCarriesOnThroughPromotion()
{
    const QStringList before = serverTimes(servers.primary);
    QString error;
    const QString lockName = QStringLiteral("failover-lock");
    {
        QSqlDatabase lock = servers.primary.session(lockName);
        QVERIFY2(lock.isOpen(), qPrintable(lock.databaseName()));
        QSqlQuery(lock).exec("BEGIN");
        QVERIFY(QSqlQuery(lock).exec("LOCK TABLE zeltra.measurement_metadata IN EXCLUSIVE MODE"));
    }
    const auto unlock = qScopeGuard([&] { QSqlDatabase::removeDatabase(lockName); });
    Home home;
    QProcess station;
    home.start(station, sim,
               { "--json", "--database", servers.url("station", "target_session_attrs=read-write"), "measure",
                 "--count", "3", "--interval", "0.05", "--store" });
    QTimer poll;
    poll.start(20);
    QVERIFY(EventLoopWait::until(
        [&] {
            return servers.primary
                       .query({ "SELECT count(*) > 0 FROM pg_stat_activity WHERE usename = 'station' AND "
                                "wait_event_type = 'Lock'" })
                       .value(0)
                       .toBool();
        },
        timeoutMs));
    QVERIFY2(servers.switchOver(&error), qPrintable(error));
    QVERIFY(station.waitForFinished(timeoutMs));
    const QByteArray err = station.readAllStandardError();
    QVERIFY2(station.exitStatus() == QProcess::NormalExit && station.exitCode() == 0, err.constData());
    const QList<QByteArray> lines = station.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    for (const QByteArray &line : lines)
        QCOMPARE(QJsonDocument::fromJson(line).object().value("stored"), QJsonValue(QJsonArray { "file", "server" }));
    const QStringList stored = fileTimes(home);
    QCOMPARE(stored.size(), 3);
    QCOMPARE(serverTimes(servers.standby), (before + stored));
}

QTEST_GUILESS_MAIN(TestZeltoCliFailover)
#include "tst_zeltoclifailover.moc"
