// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/localstoragepostgres.h"
#include "storage/localstoragesqlite.h"
#include "support/postgresserver.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The README's dashboard queries, run as written there by psql and sqlite3 on what the stores wrote.
class TestDashboardViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void queries_data();
    void queries();
    void hourlyQueryReadsItsRange_data();
    void hourlyQueryReadsItsRange();

private:
    static bool fill(LocalStorage &store);
    QStringList run(bool onServer, const QString &query) const;
    // Hourly polls of both stations for most of a year, ending a day before the week the queries ask.
    bool addHistory();

    // Runs for the whole test, as psql connects to it long after the store that filled it is gone.
    PostgresServer server;
    QTemporaryDir dir;
    // In the README's order: 0 and 1 are for the server, 2 and 3 for the file. The data rows refer
    // to them by these positions.
    QStringList readmeQueries;
};

namespace
{

// The start of an hour three hours ago, so that the polls fall in hours the test knows.
QDateTime baseHour()
{
    // At 14:25 this gives 11:00. The latest poll of fill() is two hours and five minutes later,
    // 13:05, so no poll lies in the future. Just after midnight the result falls on the day
    // before.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return QDateTime(now.date(), QTime(now.time().hour(), 0), Qt::UTC).addSecs(-3 * 3600);
}

} // namespace

// The order matters: the schema comes before the store, and fill() before addHistory(), which
// takes its devices and measurement types from the tables fill() wrote.
void TestDashboardViews::initTestCase()
{
    QString error;
    QVERIFY2(server.start(&error) && server.prepareSchema(&error), qPrintable(error));
    LocalStoragePostgres onServer;
    QVERIFY2(onServer.open(server.url()), qPrintable(onServer.errorText()));
    QVERIFY(fill(onServer));
    LocalStorageSqlite file;
    QVERIFY(file.open(dir.filePath("measurements.db")));
    QVERIFY(fill(file));
    QVERIFY(addHistory());
    QFile readme(QStringLiteral(ZELTRA_README));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    for (const QByteArray &line : readme.readAll().split('\n')) {
        // A query is found by its indent of four spaces and has to stand on one line; a query
        // broken over several lines would be cut at the first.
        if (line.startsWith("    SELECT "))
            readmeQueries << QString::fromUtf8(line.trimmed());
    }
    QCOMPARE(readmeQueries.size(), 4);
}

// Writes the same polls to either store through the interface, so one expected list serves both.
bool TestDashboardViews::fill(LocalStorage &store)
{
    const QDateTime hour = baseHour();
    qint64 first = 0;
    qint64 second = 0;
    // T is a twentieth of CO2, so 420 ppm goes with 21 °C and 500 ppm with 25 °C.
    const auto poll = [&](qint64 device, qint64 seconds, double co2) {
        return store.addPoll(device, { MeasurementState::Ready, hour.addSecs(seconds) },
                             { { "CO2", true, co2 }, { "T", true, co2 / 20 } });
    };
    // && runs from left to right and stops at the first failure, so both ids are set before a poll
    // uses them.
    return store.recordUnits("ZT-500", { { "CO2", "ppm" }, { "T", "°C" } })
        && store.addDevice({ "1.0", "A", "S1", "ZT-500" }, first) && store.addDevice({ "1.0", "A", "S2", "ZT-500" }, second)
        // Ten days before: outside the week.
        && poll(first, -10 * 24 * 3600, 999) && poll(first, 600, 400) && poll(first, 1200, 410)
        && poll(first, 2 * 3600 + 300, 420) && poll(second, 3600, 500);
}

// Writes 290 * 24 = 6960 hourly polls for each device in bulk SQL, past the stores. True only if
// both the server and the file took them.
bool TestDashboardViews::addHistory()
{
    // The half hour keeps these polls off the full hours, so none shares its time with the poll of
    // ten days before. n starts at 1, so the newest is an hour earlier still.
    const qint64 end = baseHour().addDays(-8).addSecs(-1800).toMSecsSinceEpoch();
    const int hours = 290 * 24;
    // arg() fills the lowest marker left, so %1 takes the end here and %2 stays open for the
    // series of numbers.
    const QString polls = QString("INSERT INTO measurement_metadata (timestamp, meas_state, device_id) SELECT "
                                  "%1 - CAST(n AS bigint) * 3600000, 1, d.id FROM %2, device d ORDER BY n, d.id")
                              .arg(end);
    // Picks polls without any value, which leaves those of fill() as they are and gives each new
    // poll 300 for every type.
    const QString values = "INSERT INTO measurement_value (measurement_id, measurement_type_id, value) SELECT m.id, "
                           "t.id, 300 FROM measurement_metadata m, measurement_type t WHERE NOT EXISTS (SELECT 1 FROM "
                           "measurement_value x WHERE x.measurement_id = m.id) ORDER BY m.id, t.id";
    // The cast is needed because n is a 32-bit integer: 6960 * 3600000 is 25056000000, far beyond
    // its range. Dividing by 1000.0 keeps fractions of a second.
    const QString since = QString("to_timestamp((%1 - CAST(n AS bigint) * 3600000) / 1000.0)").arg(end);
    QString error;
    // The search path comes first, as the names after it carry no schema. The layouts must exist
    // before the polls that join them, and one that fill() already made is kept. ANALYZE gives the
    // planner current statistics for the plan test.
    server.query({ "SET search_path = zeltra",
                   "INSERT INTO poll_layout (device_id, type_ids) SELECT id, ARRAY(SELECT id FROM measurement_type "
                   "ORDER BY id) FROM device ON CONFLICT DO NOTHING",
                   QString("SELECT count(make_partitions(%1)) FROM generate_series(0, %2, 480) n").arg(since).arg(hours),
                   QString("INSERT INTO poll (device_id, \"time\", meas_state, layout_id, \"values\") SELECT d.id, %1, 1, "
                           "l.id, array_fill(300::float8, ARRAY[cardinality(l.type_ids)]) FROM generate_series(1, %2) n, "
                           "device d JOIN poll_layout l ON l.device_id = d.id AND l.type_ids = ARRAY(SELECT id FROM "
                           "measurement_type ORDER BY id) ORDER BY n, d.id")
                       .arg(since)
                       .arg(hours),
                   "ANALYZE" },
                 &error);
    // Counts from 1 to hours by recursion, in parentheses because it takes the place of a table
    // after FROM.
    const QString series = QString("(WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                                   "SELECT n FROM s)")
                               .arg(hours);
    QProcess sqlite;
    // Polls first, then values: the second statement looks for polls that have none yet.
    sqlite.start("sqlite3", { dir.filePath("measurements.db"), polls.arg(series) + "; " + values });
    const bool written = sqlite.waitForFinished(60000) && sqlite.exitCode() == 0;
    if (!error.isEmpty() || !written)
        qWarning().noquote() << error << sqlite.readAllStandardError();
    return error.isEmpty() && written;
}

// Runs the query in the client program and returns one string per row, fields parted by "|" on
// both sides. -At leaves out psql's header and footer. If the client can't run the list is empty,
// which the callers' checks turn into a failure.
QStringList TestDashboardViews::run(bool onServer, const QString &query) const
{
    QProcess client;
    if (onServer)
        client.start("psql", { "--host", server.socketFolder(), "--port", QString::number(server.port()), "--username",
                               server.userName(), "--dbname", server.databaseName(), "-At", "-F", "|", "-c", query });
    else
        client.start("sqlite3", { "-separator", "|", dir.filePath("measurements.db"), query });
    client.waitForFinished(60000);
    return QString::fromUtf8(client.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

void TestDashboardViews::queries_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::addColumn<int>("query");
    QTest::addColumn<QStringList>("expected");
    // Serial, then the value columns the test checks: measurement, value, unit; or the hour's mean CO2.
    const QStringList latest { "S1 CO2 420 ppm", "S1 T 21 °C", "S2 CO2 500 ppm", "S2 T 25 °C" };
    // S1 has 400 and 410 in the first hour, mean 405, and 420 two hours later; S2 has 500 in the
    // hour between. The 999 of ten days before must not appear.
    const QStringList hourly { "S1 405", "S1 420", "S2 500" };
    QTest::newRow("server: latest per station") << true << 0 << latest;
    QTest::newRow("server: hourly CO2") << true << 1 << hourly;
    QTest::newRow("file: latest per station") << false << 2 << latest;
    QTest::newRow("file: hourly CO2") << false << 3 << hourly;
}

void TestDashboardViews::queries()
{
    QFETCH(bool, onServer);
    QFETCH(int, query);
    QFETCH(QStringList, expected);
    const QString text = readmeQueries.value(query);
    // Catches queries that changed places in the README: those for the server name the schema,
    // those for the file don't.
    QCOMPARE(text.contains("zeltra."), onServer);
    QStringList rows;
    for (const QString &row : run(onServer, text)) {
        const QStringList fields = row.split('|');
        // A time in every row, as each client writes it.
        QVERIFY2(fields.size() >= 3 && !fields.at(fields.size() == 3 ? 1 : 4).isEmpty(), qPrintable(row));
        // Three fields are an hourly row: serial, hour, mean. Otherwise the time is the fifth
        // field. Going through double evens out the clients' number formats, such as 420.0 and
        // 420.
        rows << (fields.size() == 3 ? QStringList { fields[0], QString::number(fields[2].toDouble()) }
                                    : QStringList { fields[0], fields[1], QString::number(fields[2].toDouble()), fields[3] })
                    .join(' ');
    }
    QCOMPARE(rows, expected);
}

void TestDashboardViews::hourlyQueryReadsItsRange_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::addColumn<int>("query");
    // What a scan of all polls or all values looks like in the plan, and what reads the range.
    QTest::addColumn<QRegularExpression>("scan");
    QTest::addColumn<QRegularExpression>("ranged");
    // An underscore counts as part of a word, so \b keeps poll_layout and the monthly tables from
    // matching. The second group captures the month's table.
    QTest::newRow("server") << true << 1 << QRegularExpression("Seq Scan on poll\\b")
                            << QRegularExpression("Scan (using \\S+ )?on (poll_y\\d+m\\d+)");
    // SQLite writes SCAN for a walk over a whole table and SEARCH for a lookup; m and v are table
    // names as the plan shows them.
    QTest::newRow("file") << false << 3 << QRegularExpression("SCAN [mv]\\b")
                          << QRegularExpression("(measurement_metadata_time)");
}

// The week asked for is read through an index on the views' time, and on the server from the months from the
// week's first on alone, not from all the history before it.
void TestDashboardViews::hourlyQueryReadsItsRange()
{
    QFETCH(bool, onServer);
    QFETCH(int, query);
    QFETCH(QRegularExpression, scan);
    QFETCH(QRegularExpression, ranged);
    // EXPLAIN returns the plan without running the query.
    const QString plan = run(onServer, (onServer ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + readmeQueries.value(query))
                             .join('\n');
    // Gives a name such as poll_y2024m03. Year and month have fixed widths, so comparing names as
    // text compares months. Eight days instead of seven leave a day to spare at the turn of a
    // month.
    const QString firstMonth
        = QDateTime::currentDateTimeUtc().addDays(-8).toString(QStringLiteral("'poll_y'yyyy'm'MM"));
    bool found = false;
    QStringList before;
    // The last captured group is the table's name whether or not the optional "using" part
    // matched.
    for (auto matches = ranged.globalMatch(plan); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        found = true;
        if (onServer && match.captured(match.lastCapturedIndex()) < firstMonth)
            before << match.captured(match.lastCapturedIndex());
    }
    // All three must hold: the range is read, no month before it is touched, and nothing is
    // scanned whole. The plan is printed on failure.
    QVERIFY2(found && before.isEmpty() && !plan.contains(scan), qPrintable(plan));
}

QTEST_GUILESS_MAIN(TestDashboardViews)
#include "tst_dashboardviews.moc"
