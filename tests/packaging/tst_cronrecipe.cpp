// SPDX-License-Identifier: GPL-3.0-or-later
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
    void cronLineFindsTheInstalledCommand();
};

void TestCronRecipe::cronLineFindsTheInstalledCommand()
{
    QTemporaryDir stage;
    QTemporaryDir home;
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DESTDIR", stage.path());
    install.setProcessEnvironment(environment);
    install.start(ZELTRA_CMAKE, { "--install", ZELTRA_BUILD_DIR, "--prefix", "/usr/local" });
    QVERIFY(install.waitForFinished(300000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());

    QFile readme(ZELTRA_README);
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch cron = QRegularExpression("^ {4}\\*/15 \\* \\* \\* \\* (.*)$",
                                                            QRegularExpression::MultilineOption)
                                             .match(QString::fromUtf8(readme.readAll()));
    QVERIFY(cron.hasMatch());
    SimulatorProcess sim;
    QVERIFY(sim.start());
    // The test's port and log, the program where the stage holds /usr/local, two quick polls instead of ten
    // a minute apart.
    QString command = cron.captured(1);
    command.replace(QRegularExpression("(^| )/usr/local/"), "\\1" + stage.path() + "/usr/local/")
        .replace("/dev/ttyUSB0", sim.portPath())
        .replace("/var/log/zeltra.log", home.filePath("zeltra.log"))
        .replace("--count 10 --interval 60", "--count 2 --interval 0.05");
    // The installed catalogue, which the command looks for in /usr/local/share, where the user's own goes.
    QVERIFY(QDir().mkpath(home.filePath(".local/share/zelto-tool")));
    QVERIFY(QFile::copy(stage.filePath("usr/local/share/zelto-tool/settings.xml"),
                        home.filePath(".local/share/zelto-tool/settings.xml")));
    QProcess shell;
    shell.setWorkingDirectory(home.path());
    QProcessEnvironment cronEnvironment;
    cronEnvironment.insert("PATH", "/usr/bin:/bin");
    cronEnvironment.insert("SHELL", "/bin/sh");
    cronEnvironment.insert("HOME", home.path());
    cronEnvironment.insert("LOGNAME", "root");
    shell.setProcessEnvironment(cronEnvironment);
    shell.start("/bin/sh", { "-c", command });
    QVERIFY(shell.waitForFinished(180000));
    QFile log(home.filePath("zeltra.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY2(shell.exitCode() == 0, log.readAll().constData());
    QProcess sqlite;
    sqlite.start("sqlite3", { home.filePath(".local/share/zelto-tool/measurements.db"),
                              "select count(*) from measurement_metadata" });
    QVERIFY(sqlite.waitForFinished(60000));
    QCOMPARE(sqlite.readAllStandardOutput().trimmed(), QByteArray("2"));
}

QTEST_GUILESS_MAIN(TestCronRecipe)
#include "tst_cronrecipe.moc"
