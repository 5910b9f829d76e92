// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clioutput.h"
#include "cli/zeltocli.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The arguments checked as run() checks them, without a device, a file or a server.
class TestZeltoCliCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void argumentsAlone_data();
    void argumentsAlone();

private:
    QTemporaryDir home;
};

void TestZeltoCliCheck::initTestCase()
{
    QVERIFY(home.isValid());
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    qputenv("TZ", "Europe/Berlin");
}

void TestZeltoCliCheck::argumentsAlone_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    const QString port = home.filePath("no-device");
    const int usage = CliOutput::UsageError;
    QTest::newRow("measure counted") << QStringList { "measure", "--port",     port, "--count",
                                                      "3",       "--interval", "0.5" }
                                     << 0;
    QTest::newRow("no polls") << QStringList { "measure", "--count", "0" } << usage;
    QTest::newRow("count not a number") << QStringList { "measure", "--count", "3x" } << usage;
    QTest::newRow("interval over a day") << QStringList { "measure", "--interval", "86401" } << usage;
    QTest::newRow("interval not finite") << QStringList { "measure", "--interval", "inf" } << usage;
    QTest::newRow("unknown unit") << QStringList { "measure", "--units", "mgm3" } << usage;
    QTest::newRow("export with and without offsets") << QStringList { "export",
                                                                      "--from",
                                                                      "2026-10-25T02:30:00+02:00",
                                                                      "--to",
                                                                      "2026-10-26T00:00:00",
                                                                      "--types",
                                                                      "co2,t",
                                                                      "--units",
                                                                      "ugm3",
                                                                      "--temperature",
                                                                      "f" }
                                                     << 0;
    QTest::newRow("export reversed") << QStringList { "export", "--from", "2026-01-02T00:00:00Z", "--to",
                                                      "2026-01-01T00:00:00Z" }
                                     << usage;
    QTest::newRow("export not a time")
        << QStringList { "export", "--from", "yesterday", "--to", "2026-01-01" } << usage;
    QTest::newRow("export without --to")
        << QStringList { "export", "--from", "2026-01-01T00:00:00Z" } << usage;
    QTest::newRow("prune at a local time that comes twice")
        << QStringList { "--database", "postgresql://zeltra@db.lab/zeltra", "prune", "--before",
                         "2026-10-25T02:30:00" }
        << 0;
    QTest::newRow("prune at a local time the clocks skip")
        << QStringList { "prune", "--before", "2026-03-29T02:30:00" } << usage;
    QTest::newRow("prune without --before") << QStringList { "prune", "--dry-run" } << usage;
    QTest::newRow("prune later than now")
        << QStringList { "prune", "--before", "2100-01-01T00:00:00Z" } << usage;
    QTest::newRow("prune later than now, really")
        << QStringList { "prune", "--before", "2100-01-01T00:00:00Z", "--really" } << 0;
    QTest::newRow("a command that checks nothing more")
        << QStringList { "get", "--port", port, "co2_gain" } << 0;
    QTest::newRow("set without assignments") << QStringList { "set" } << usage;
    QTest::newRow("unknown command") << QStringList { "frobnicate" } << usage;
    QTest::newRow("unknown option") << QStringList { "info", "--frob" } << usage;
    QTest::newRow("password in --database") << QStringList { "--database",
                                                             "postgresql://zeltra:secret@db.lab/zeltra",
                                                             "export",
                                                             "--from",
                                                             "2026-01-01T00:00:00Z",
                                                             "--to",
                                                             "2026-01-02T00:00:00Z" }
                                            << usage;
}

void TestZeltoCliCheck::argumentsAlone()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    ZeltoCli cli;
    QCOMPARE(cli.check(QStringList { "zelto-cli", "--quiet" } + arguments), status);
    // Nothing made: no database, no preferences, no output file.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(TestZeltoCliCheck)
#include "tst_zeltoclicheck.moc"
