// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/postgresserver.h"
#include "support/simulatorprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The README's cron line, run as cron runs it (its PATH, /bin/sh) on what the README's install puts in
// /usr/local, here staged under DESTDIR.
class TestCronRecipe : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cronLineFindsTheInstalledCommand();
    void pruneLineKeepsTwoYears();

private:
    // The README's line whose schedule is given, with the program where the stage holds /usr/local.
    QString cronLine(const QString &schedule) const;
    // As cron runs it: its PATH, /bin/sh, in the home given.
    static int runAsCron(const QString &command, const QString &home);

    QTemporaryDir stage;
};

void TestCronRecipe::initTestCase()
{
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DESTDIR", stage.path());
    install.setProcessEnvironment(environment);
    install.start(ZELTRA_CMAKE, { "--install", ZELTRA_BUILD_DIR, "--prefix", "/usr/local" });
    QVERIFY(install.waitForFinished(300000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
}

QString TestCronRecipe::cronLine(const QString &schedule) const
{
    QFile readme(ZELTRA_README);
    if (!readme.open(QIODevice::ReadOnly))
        return QString();
    const QRegularExpressionMatch cron
        = QRegularExpression("^ {4}" + QRegularExpression::escape(schedule) + " (.*)$",
                             QRegularExpression::MultilineOption)
              .match(QString::fromUtf8(readme.readAll()));
    return cron.captured(1).replace(QRegularExpression("(^| )/usr/local/"),
                                    "\\1" + stage.path() + "/usr/local/");
}

int TestCronRecipe::runAsCron(const QString &command, const QString &home)
{
    QProcess shell;
    shell.setWorkingDirectory(home);
    QProcessEnvironment cronEnvironment;
    cronEnvironment.insert("PATH", "/usr/bin:/bin");
    cronEnvironment.insert("SHELL", "/bin/sh");
    cronEnvironment.insert("HOME", home);
    cronEnvironment.insert("LOGNAME", "root");
    shell.setProcessEnvironment(cronEnvironment);
    shell.start("/bin/sh", { "-c", command });
    return shell.waitForFinished(180000) && shell.exitStatus() == QProcess::NormalExit ? shell.exitCode()
                                                                                       : -1;
}

void TestCronRecipe::cronLineFindsTheInstalledCommand()
{
    QTemporaryDir home;
    QString command = cronLine("*/15 * * * *");
    QVERIFY(!command.isEmpty());
    SimulatorProcess sim;
    QVERIFY(sim.start());
    // The test's port and log, two quick polls instead of ten a minute apart.
    command.replace("/dev/ttyUSB0", sim.portPath())
        .replace("/var/log/zeltra.log", home.filePath("zeltra.log"))
        .replace("--count 10 --interval 60", "--count 2 --interval 0.05");
    // The installed catalogue, which the command looks for in /usr/local/share, where the user's own goes.
    QVERIFY(QDir().mkpath(home.filePath(".local/share/zelto-tool")));
    QVERIFY(QFile::copy(stage.filePath("usr/local/share/zelto-tool/settings.xml"),
                        home.filePath(".local/share/zelto-tool/settings.xml")));
    const int status = runAsCron(command, home.path());
    QFile log(home.filePath("zeltra.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY2(status == 0, log.readAll().constData());
    QProcess sqlite;
    sqlite.start("sqlite3",
                 { home.filePath(".local/share/zelto-tool/measurements.db"),
                   "select count(*) from measurement_metadata" });
    QVERIFY(sqlite.waitForFinished(60000));
    QCOMPARE(sqlite.readAllStandardOutput().trimmed(), QByteArray("2"));
}

// Polls a day before and a day after the first of the month two years ago, on a server of the test's own.
void TestCronRecipe::pruneLineKeepsTwoYears()
{
    QTemporaryDir home;
    PostgresServer server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.prepareSchema(&error), qPrintable(error));
    const QDate today = QDateTime::currentDateTimeUtc().date().addYears(-2);
    const QString first
        = QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0), Qt::UTC).toString(Qt::ISODate);
    server.query(
        { QStringLiteral("SELECT zeltra.make_partitions(timestamptz '%1' - interval '1 month', 3)")
              .arg(first),
          "INSERT INTO zeltra.device (model, serial) VALUES ('ZT500', 'A')",
          "INSERT INTO zeltra.measurement_type (name) VALUES ('co2')",
          "INSERT INTO zeltra.poll_layout (device_id, type_ids) SELECT d.id, ARRAY[t.id] FROM zeltra.device "
          "d, zeltra.measurement_type t",
          QStringLiteral("INSERT INTO zeltra.poll (device_id, \"time\", meas_state, layout_id, \"values\") "
                         "SELECT device_id, timestamptz '%1' + g * interval '1 day', 1, id, ARRAY[400] FROM "
                         "zeltra.poll_layout CROSS JOIN generate_series(-1, 0) g")
              .arg(first) },
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QString command = cronLine("0 3 1 * *");
    QVERIFY(!command.isEmpty());
    // Quoted: the test server's address holds a &.
    command.replace("postgresql://owner@db.lab/zeltra", "'" + server.url() + "'");
    QCOMPARE(runAsCron(command, home.path()), 0);
    QFile log(home.filePath("zeltra-prune.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY2(log.readAll().contains(("Pruned before " + first).toUtf8()), qPrintable(command));
    QCOMPARE(server.query({ "SELECT min(\"time\") = max(\"time\") FROM zeltra.poll" }),
             QVariantList { true });
    QCOMPARE(
        server.query({ QStringLiteral("SELECT count(*) FROM zeltra.poll WHERE \"time\" = '%1'").arg(first) }),
        QVariantList { 1 });
}

QTEST_GUILESS_MAIN(TestCronRecipe)
#include "tst_cronrecipe.moc"
