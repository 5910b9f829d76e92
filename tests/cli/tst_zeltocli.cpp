// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/clihome.h"
#include "support/earlierdatabase.h"
#include "support/eventloopwait.h"
#include "support/postgresserver.h"
#include "support/simulatorprocess.h"
#include "support/smallfilesystem.h"
#include "support/testfiles.h"

#include "cli/commandhelp.h"
#include "cli/commandtable.h"
#include "common/job.h"
#include "storage/localstoragepostgres.h"
#include "storage/localstoragesqlite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSocketNotifier>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Reads a file the tool wrote with a reader of its own kind, not with the program's code.
QByteArray independently(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return process.readAllStandardOutput().trimmed();
}

QByteArray python(const QString &script, const QString &file)
{
    return independently(QStringLiteral("python3"), { "-c", script, file });
}

QByteArray sqlite(const QString &database, const QString &query)
{
    return independently(QStringLiteral("sqlite3"), { database, query });
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file of the test's home with content, such as a firmware image or a backup; empty when it cannot be
// written.
QString homeFile(const Home &home, const QString &name, const QByteArray &content)
{
    const QString path = home.filePath(name);
    return writeFile(path, content) ? path : QString();
}

// Two devices through the store, the first across the night the clocks go back in Helsinki: 03:30
// summer time, then 03:00 and 03:30 winter time.
bool storeAroundClockChange(const QString &path)
{
    LocalStorageSqlite storage;
    qint64 first = 0;
    qint64 second = 0;
    if (!storage.open(path) || !storage.addDevice({ "2.4.1", "1.0", "Z1", "ZT-500" }, first)
        || !storage.addDevice({ "2.4.1", "1.0", "Z2", "ZT-500" }, second))
        return false;
    const QDateTime start(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC);
    for (int i = 0; i < 3; ++i) {
        if (!storage.addPoll(first, { MeasurementState::Ready, start.addSecs(i * 1800) },
                             { { "CO2", true, 400.0 + 10 * i }, { "T", true, 20.0 + i } }))
            return false;
    }
    return storage.addPoll(second, { MeasurementState::Ready, start.addDays(-1) }, { { "RH", true, 50 } });
}

// Half a year.
bool storeHalfYear(const QString &path)
{
    return EarlierDatabase::writeMinutePolls(path, 259200);
}

// The summary an earlier version's file lacks, built as the window builds it.
bool summarise(const QString &path)
{
    LocalStorageSqlite storage;
    if (!storage.open(path))
        return false;
    const std::unique_ptr<Job> upgrade(storage.makeSummaryUpgrade(nullptr));
    return upgrade && upgrade->exec().succeeded();
}

// Every poll's values, a line each: serial|time|state|name|value, sorted.
const QString rowsQuery = QStringLiteral(
    "select d.serial, m.timestamp, m.meas_state, t.name, v.value from %1measurement_metadata m "
    "join %1device d on d.id = m.device_id join %1measurement_value v on v.measurement_id = m.id "
    "join %1measurement_type t on t.id = v.measurement_type_id order by 1, 2, 4");

QByteArray serverRows(const PostgresServer &server)
{
    return independently(QStringLiteral("psql"),
                         { "-At", "-h", server.socketFolder(), "-p", QString::number(server.port()), "-U",
                           server.userName(), server.databaseName(), "-c", rowsQuery.arg("zeltra.") });
}

QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + seed);
    return bytes;
}

} // namespace

// The installed command against the simulated transmitter, every command, with its faults.
class TestZeltoCli : public QObject
{
    Q_OBJECT
private slots:
    void info_data();
    void info();
    void silentDeviceExitsThree_data();
    void silentDeviceExitsThree();
    void refusedReplyIsNoSilence_data();
    void refusedReplyIsNoSilence();
    void unansweredCommandSaysItTriesAgain();
    void portThatDoesNotOpenExitsOne_data();
    void portThatDoesNotOpenExitsOne();
    void usageErrorsExitTwo_data();
    void usageErrorsExitTwo();
    void globalOptionsBeforeOrAfterCommand_data();
    void globalOptionsBeforeOrAfterCommand();
    void everyCommandHasItsHelp_data();
    void everyCommandHasItsHelp();
    void helpAndVersionAsJson_data();
    void helpAndVersionAsJson();
    void devicesListsWhatIsStored();
    void debugLinesOnlyWhenAskedFor_data();
    void debugLinesOnlyWhenAskedFor();
    void profileRoundTrip();
    void wrongProfileSendsNothing();
    void setWithForeignCharacterSendsNothing_data();
    void setWithForeignCharacterSendsNothing();
    void measureStoresEveryPoll();
    void measureTellsOfPollsNotStored_data();
    void measureTellsOfPollsNotStored();
    void measureWaitsForABusyWriter_data();
    void measureWaitsForABusyWriter();
    void measureHoldsPollsWhileLocked_data();
    void measureHoldsPollsWhileLocked();
    void measureNamesWhyTheFileCannotBeOpened_data();
    void measureNamesWhyTheFileCannotBeOpened();
    void twoStationsStoreOnOneServer();
    void measureAsksForStateUntilReady();
    void measureEndsCleanlyOnSignal_data();
    void measureEndsCleanlyOnSignal();
    void log_data();
    void log();
    void logWithoutLogOption();
    void progressBarOnTerminal();
    void eraseLogClockAndCommit();
    void backupAndRestore();
    void incompleteBackupSendsNothing();
    void backupOnFullDiskSaysWhy();
    void firmware_data();
    void firmware();
    void exportWritesStoredPolls_data();
    void exportWritesStoredPolls();
    void exportRefusesWrongRequests_data();
    void exportRefusesWrongRequests();
    void exportOfMeasuredPolls();
    void defaultDatabaseWhereWindowNeverRan();
    void exportUpgradesEarlierFileOnce();
    void exportStreamsToStdout();
    void exportCancelledBySignalLeavesNoFile_data();
    void exportCancelledBySignalLeavesNoFile();
    void exportOutputFollowsItsName_data();
    void exportOutputFollowsItsName();
    void failedStandardOutputExitsOne_data();
    void failedStandardOutputExitsOne();
    void fileSizeLimitExitsOne_data();
    void fileSizeLimitExitsOne();
    void pushSendsEveryPollOnceWhereverKilled();
    void pushRefusesWrongRequests_data();
    void pushRefusesWrongRequests();
    void namesTheMissingServerDriver();
    void speaksGermanWhereItWasBuilt_data();
    void speaksGermanWhereItWasBuilt();
};

void TestZeltoCli::info_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("plain") << QStringList();
    QTest::newRow("chunked") << QStringList { "--chunked" };
    QTest::newRow("dropped answers") << QStringList { "--drop", "0.2", "--seed", "4" };
}

void TestZeltoCli::info()
{
    QFETCH(QStringList, options);
    SimulatorProcess sim;
    // A device text that would clear the screen, retitle the terminal and start a C1 sequence.
    const QString health = QString::fromUtf8("91%\x1b[2J\x1b]0;owned\x07\xc2\x9b"
                                             "1m");
    QVERIFY(sim.start(options + QStringList { "--health", health }));
    Home home;

    const Outcome text = home.run(sim, { "info" });
    QCOMPARE(text.status, 0);
    QVERIFY(text.out.contains("model: ZT-500\n"));
    QVERIFY2(text.out.contains("health: 91%?[2J?]0;owned??1m\n"), text.out);
    const Outcome json = home.run(sim, { "--json", "info" });
    QCOMPARE(json.status, 0);
    const QJsonObject object = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(object.value("software").toString(), "2.4.1");
    QCOMPARE(object.value("health").toString(), health);
    QCOMPARE(object.value("state").toInt(), 1);
    QCOMPARE(object.value("stateName").toString(), "ready");
    const QDateTime clock = QDateTime::fromString(object.value("clock").toString(), Qt::ISODate);
    QVERIFY(qAbs(clock.secsTo(QDateTime::currentDateTimeUtc())) < 120);
}

void TestZeltoCli::silentDeviceExitsThree_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("info") << QStringList { "info" };
    QTest::newRow("log") << QStringList { "log" };
    QTest::newRow("backup") << QStringList { "backup", "x.dat" };
    QTest::newRow("commit, json") << QStringList { "--json", "commit" };
}

void TestZeltoCli::silentDeviceExitsThree()
{
    QFETCH(QStringList, arguments);
    SimulatorProcess sim;
    QVERIFY(sim.start({ "--silent" }));
    Home home;

    const Outcome outcome = home.run(sim, arguments);

    QCOMPARE(outcome.status, 3);
    QVERIFY2(outcome.err.contains(sim.portPath().toUtf8()), outcome.err);
    if (arguments.contains("--json"))
        QCOMPARE(QJsonDocument::fromJson(outcome.out).object().value("result").toString(), "failed");
}

void TestZeltoCli::refusedReplyIsNoSilence_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    const QStringList info { "info" };
    QTest::newRow("over-long value") << QStringList { "--serial", QString(10000, 'Z') } << info
                                     << "its reply was longer than 8192 characters";
    QTest::newRow("over-long without line end") << QStringList { "--flood", "20000" } << info
                                                << "its reply was longer than 8192 characters";
    QTest::newRow("not understood") << QStringList { "--flood", "12" } << info
                                    << "its reply was not understood: \"zeltra$ show swver xxxxxxxxxxxx\"";
    // Not five restarts of three minutes each: the answer would stay the same.
    QTest::newRow("command the device lacks")
        << QStringList { "--without", "write" } << QStringList { "commit" }
        << "it does not know the command: \"write --really Unknown command! zeltra$\"";
}

// The device answered: what it sent is told, not a silence it never kept.
void TestZeltoCli::refusedReplyIsNoSilence()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    SimulatorProcess sim;
    QVERIFY(sim.start(options));
    Home home;

    const Outcome outcome = home.run(sim, arguments);

    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.err.contains(("The device on " + sim.portPath() + " answered, but " + reason).toUtf8()),
             outcome.err);
    QVERIFY2(!outcome.err.contains("No answer"), outcome.err);
}

// The last command of the run goes unanswered: each restart is told on stderr, then the silence.
void TestZeltoCli::unansweredCommandSaysItTriesAgain()
{
    Home home;
    int commands = 0;
    {
        SimulatorProcess counted;
        QVERIFY(counted.start());
        QCOMPARE(home.run(counted, { "get", "site" }).status, 0);
        QVERIFY(counted.stop());
        for (const QByteArray &line : counted.received().split('\n'))
            commands += line.trimmed().isEmpty() ? 0 : 1;
    }
    SimulatorProcess sim;
    QVERIFY(sim.start({ "--silent-after", QString::number(commands - 1) }));

    const Outcome outcome = home.run(sim, { "get", "site" });

    QCOMPARE(outcome.status, 3);
    // The first try may have caught the end of the answer before, which it could not read.
    for (int attempt = 2; attempt <= 5; ++attempt)
        QVERIFY2(outcome.err.contains(QStringLiteral(", trying again, %1 of 5\n").arg(attempt).toUtf8()),
                 outcome.err);
    QVERIFY2(outcome.err.contains(
                 QStringLiteral("No answer yet from the device on %1, trying again, 5 of 5\n").arg(sim.portPath()).toUtf8()),
             outcome.err);
}

void TestZeltoCli::portThatDoesNotOpenExitsOne_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("info") << QStringList { "info" };
    QTest::newRow("firmware") << QStringList { "firmware", "fw.bin" };
}

// Not a device's silence: the reason is the system's, at once, instead of a wait that never ends.
void TestZeltoCli::portThatDoesNotOpenExitsOne()
{
    QFETCH(QStringList, arguments);
    Home home;
    QVERIFY(!homeFile(home, "fw.bin", QByteArray(64, 'f')).isEmpty());
    const QString port = home.filePath("ttyGone");
    for (QString &argument : arguments) {
        if (argument == "fw.bin")
            argument = home.filePath(argument);
    }

    const Outcome outcome = home.run(port, arguments);

    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.err.contains(("Unable to open port " + port).toUtf8()), outcome.err);
}

void TestZeltoCli::usageErrorsExitTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command") << QStringList();
    QTest::newRow("unknown command") << QStringList { "reboot" };
    QTest::newRow("unknown option") << QStringList { "info", "--fast" };
    QTest::newRow("erase without --yes") << QStringList { "erase-log" };
    QTest::newRow("count not a number") << QStringList { "measure", "--count", "many" };
    QTest::newRow("count of none") << QStringList { "measure", "--count", "0" };
    QTest::newRow("unknown unit") << QStringList { "measure", "--units", "kg" };
    QTest::newRow("set without =") << QStringList { "set", "site" };
    QTest::newRow("backup without file") << QStringList { "backup" };
    QTest::newRow("json, unknown command") << QStringList { "--json", "reboot" };
    QTest::newRow("json after the command, unknown option") << QStringList { "info", "--fast", "--json" };
    QTest::newRow("password in the server address")
        << QStringList { "--database", "postgresql://lab:secret@localhost/zeltra", "measure", "--store" };
    QTest::newRow("export, json and CSV on stdout") << QStringList { "--json", "export",
                                                                     "--from", "2024-01-01T00:00:00Z",
                                                                     "--to",   "2024-01-02T00:00:00Z" };
}

void TestZeltoCli::usageErrorsExitTwo()
{
    QFETCH(QStringList, arguments);
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;

    const Outcome outcome = home.run(sim, arguments);

    QCOMPARE(outcome.status, 2);
    QVERIFY(outcome.err.contains("Usage: zelto-cli"));
    QVERIFY(!outcome.err.contains("secret"));
    if (arguments.contains("--json")) {
        const QJsonObject error = QJsonDocument::fromJson(outcome.out).object();
        QCOMPARE(error.value("status").toInt(), 2);
        QCOMPARE(error.value("result").toString(), "failed");
        QVERIFY(!error.value("error").toString().isEmpty());
    } else {
        QCOMPARE(outcome.out, QByteArray());
    }
    QVERIFY(!QFile::exists(home.filePath("data/zelto-tool/measurements.db")));
    QVERIFY(sim.receivedSoFar().isEmpty());
}

void TestZeltoCli::globalOptionsBeforeOrAfterCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("before") << QStringList { "--json", "--port", "PORT", "--catalogue", "CATALOGUE", "info" };
    QTest::newRow("after") << QStringList { "info", "--port", "PORT", "--json", "--catalogue", "CATALOGUE" };
    QTest::newRow("around, with a command's option")
        << QStringList { "--port", "PORT", "get", "--json", "site", "--catalogue=CATALOGUE" };
}

void TestZeltoCli::globalOptionsBeforeOrAfterCommand()
{
    QFETCH(QStringList, arguments);
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    arguments.replaceInStrings("PORT", sim.portPath());
    arguments.replaceInStrings("CATALOGUE", ZELTRA_SAMPLE_CATALOGUE);

    const Outcome outcome = home.runExactly(arguments);

    QVERIFY2(outcome.status == 0, outcome.err);
    const QJsonObject object = QJsonDocument::fromJson(outcome.out).object();
    QVERIFY2(object.value("model").toString() == "ZT-500", outcome.out);
}

void TestZeltoCli::everyCommandHasItsHelp_data()
{
    QTest::addColumn<QString>("command");
    for (const CliCommand &command : CommandTable::commands())
        QTest::newRow(qPrintable(command.name)) << command.name;
}

// Both forms, with the synopsis, every option and an example; none touches the device.
void TestZeltoCli::everyCommandHasItsHelp()
{
    QFETCH(QString, command);
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;

    const Outcome asOption = home.run(sim, { command, "--help" });
    const Outcome asCommand = home.runExactly({ "help", command });

    QCOMPARE(asOption.status, 0);
    QCOMPARE(asCommand.status, 0);
    QCOMPARE(asOption.out, asCommand.out);
    const QString text = QString::fromUtf8(asOption.out);
    QVERIFY2(text.startsWith("Usage: zelto-cli [OPTIONS] " + command), qPrintable(text));
    const CliCommand *entry = CommandTable::find(command);
    for (const QCommandLineOption &option : entry->options)
        QVERIFY2(text.contains("\n  " + CommandHelp::optionText(option) + " "), qPrintable(text));
    QVERIFY(text.contains("Example:\n  zelto-cli "));
    QVERIFY(home.runExactly({ "help", "reboot" }).err.contains("Unknown command reboot"));
    QVERIFY(sim.receivedSoFar().isEmpty());
}

void TestZeltoCli::helpAndVersionAsJson_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The command's help, or "" for the program's, or "version".
    QTest::addColumn<QString>("of");
    QTest::newRow("version") << QStringList { "--json", "--version" } << "version";
    QTest::newRow("version, --json last") << QStringList { "--version", "--json" } << "version";
    QTest::newRow("the program's") << QStringList { "--json", "--help" } << "";
    QTest::newRow("help command") << QStringList { "help", "--json" } << "";
    QTest::newRow("a command's, as the help command")
        << QStringList { "--json", "help", "export" } << "export";
    QTest::newRow("a command's, as its option") << QStringList { "measure", "--help", "--json" } << "measure";
}

// One object a script reads: the version, or the options and commands the help shows as text.
void TestZeltoCli::helpAndVersionAsJson()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, of);
    Home home;
    const Outcome outcome = home.runExactly(arguments);
    QVERIFY2(outcome.status == 0 && outcome.err.isEmpty(), outcome.err);
    QJsonParseError problem;
    const QJsonObject object = QJsonDocument::fromJson(outcome.out, &problem).object();
    QVERIFY2(problem.error == QJsonParseError::NoError && outcome.out.count('\n') == 1, outcome.out);
    QCOMPARE(object.value("result").toString(), QString("done"));
    if (of == QLatin1String("version")) {
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                     .match(object.value("version").toString())
                     .hasMatch(),
                 outcome.out);
        return;
    }
    QStringList options;
    for (const QJsonValue &option : object.value("options").toArray())
        options << option.toObject().value("name").toString() + ' '
                + option.toObject().value("value").toString();
    const CliCommand *command = CommandTable::find(of);
    const QList<QCommandLineOption> expected = command ? command->options : CommandTable::globalOptions();
    QCOMPARE(options.size(), expected.size());
    for (const QCommandLineOption &option : expected)
        QVERIFY2(options.contains("--" + option.names().constLast() + ' ' + option.valueName()),
                 qPrintable(options.join(',')));
    if (command) {
        QCOMPARE(object.value("name").toString(), of);
        QCOMPARE(object.value("example").toString(), command->example);
        return;
    }
    QStringList commands;
    for (const QJsonValue &entry : object.value("commands").toArray())
        commands << entry.toObject().value("name").toString();
    QStringList names;
    for (const CliCommand &entry : CommandTable::commands())
        names << entry.name;
    QCOMPARE(commands, names);
}

// Each device with its model and stored names, as text and as JSON, from the database alone.
void TestZeltoCli::devicesListsWhatIsStored()
{
    Home home;
    const QString database = home.filePath("polls.db");
    QVERIFY(storeAroundClockChange(database));

    const Outcome text = home.runExactly({ "--database", database, "devices" });
    QVERIFY2(text.status == 0 && text.err.isEmpty(), text.err);
    QCOMPARE(text.out, QByteArray("Z1\tZT-500\tCO2,T\nZ2\tZT-500\tRH\n"));

    const Outcome json = home.runExactly({ "--database", database, "--json", "devices" });
    QVERIFY2(json.status == 0, json.err);
    const QJsonArray devices = QJsonDocument::fromJson(json.out).object().value("devices").toArray();
    QCOMPARE(devices.size(), 2);
    QCOMPARE(devices.at(1).toObject().value("serial").toString(), QString("Z2"));
    QCOMPARE(devices.at(0).toObject().value("types").toArray(), QJsonArray({ "CO2", "T" }));

    const Outcome missing = home.runExactly({ "--database", home.filePath("missing.db"), "devices" });
    QCOMPARE(missing.status, 1);
    QVERIFY2(missing.err.contains("No measurement database at"), missing.err);
}

void TestZeltoCli::debugLinesOnlyWhenAskedFor_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("quiet by default") << QStringList() << QString() << QStringList();
    QTest::newRow("--verbose") << QStringList { "--verbose" } << QString()
                               << QStringList { "zeltra.serial: Opening port", "zeltra.storage: " };
    QTest::newRow("one part by QT_LOGGING_RULES")
        << QStringList() << "zeltra.storage.debug=true" << QStringList { "zeltra.storage: " };
}

void TestZeltoCli::debugLinesOnlyWhenAskedFor()
{
    QFETCH(QStringList, options);
    QFETCH(QString, rules);
    QFETCH(QStringList, shown);
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    home.setVariable("QT_MESSAGE_PATTERN", "%{category}: %{message}");
    if (!rules.isEmpty())
        home.setVariable("QT_LOGGING_RULES", rules);

    const Outcome outcome = home.run(sim, QStringList { "measure", "--count", "1", "--store" } + options);

    QCOMPARE(outcome.status, 0);
    const QString err = QString::fromUtf8(outcome.err);
    for (const QString &line : qAsConst(shown))
        QVERIFY2(err.contains(line), qPrintable(err));
    for (const char *part : { "zeltra.serial: ", "zeltra.storage: " }) {
        if (!shown.join(' ').contains(part))
            QVERIFY2(!err.contains(part), qPrintable(err));
    }
    if (shown.isEmpty())
        QCOMPARE(err, QString());
}

void TestZeltoCli::profileRoundTrip()
{
    SimulatorProcess first;
    SimulatorProcess second;
    QVERIFY(first.start());
    QVERIFY(second.start({ "--chunked" }));
    Home home;
    const Outcome set = home.run(first, { "set", "--commit", "site=Hill 7", "co2_gain=1.5", "altitude=300" });
    QCOMPARE(set.status, 0);
    // The device keeps two decimals.
    QCOMPARE(set.out, QByteArray("site=Hill 7\nco2_gain=1.50\naltitude=300\n"));
    QVERIFY(first.received().contains("write --really"));

    const Outcome got = home.run(first, { "get" });
    QCOMPARE(got.status, 0);
    QVERIFY(got.out.startsWith("# model: ZT-500\n"));
    QVERIFY(got.out.contains("\nsite=Hill 7\n"));
    const QString profile = home.filePath("station.profile");
    QVERIFY(writeFile(profile, got.out));

    const Outcome applied = home.run(second, { "apply", profile });
    QCOMPARE(applied.status, 0);
    QCOMPARE(home.run(second, { "get" }).out, got.out);
    const Outcome some = home.run(second, { "--json", "get", "altitude", "site" });
    QCOMPARE(QJsonDocument::fromJson(some.out).object().value("values").toObject(),
             QJsonObject({ { "altitude", 300 }, { "site", "Hill 7" } }));
}

void TestZeltoCli::wrongProfileSendsNothing()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    const QString profile = home.filePath("wrong.profile");
    QVERIFY(
        writeFile(profile, "# model: ZT-500\nsite=Fine\nmeas_interval=0\nfrobnicate=1\n\nco2_gain=lots\n"));

    const Outcome outcome = home.run(sim, { "apply", profile });

    QCOMPARE(outcome.status, 1);
    QVERIFY(outcome.err.contains("line 3: meas_interval: 0 is outside 1 to 3600"));
    QVERIFY(outcome.err.contains("line 4: frobnicate is not a parameter of this model"));
    QVERIFY(outcome.err.contains("line 6: co2_gain: lots is not a number"));
    // The profile names its model, so it is judged before the device is even asked.
    QVERIFY(sim.receivedSoFar().isEmpty());
}

void TestZeltoCli::setWithForeignCharacterSendsNothing_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    QTest::newRow("control character") << "site=a\x1b[2Kb" << 1 << "site: the value holds a control character";
    // Sent, they would arrive as question marks.
    QTest::newRow("outside the device's characters")
        << "site=Hill € 日本" << 2
        << "Nothing was sent: site: the device cannot take the characters € (U+20AC), 日 (U+65E5), 本 (U+672C)";
}

void TestZeltoCli::setWithForeignCharacterSendsNothing()
{
    QFETCH(QString, assignment);
    QFETCH(int, status);
    QFETCH(QString, told);
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;

    const Outcome outcome = home.run(sim, { "set", "altitude=10", assignment });

    QCOMPARE(outcome.status, status);
    QVERIFY2(outcome.err.contains(told.toUtf8()), outcome.err.constData());
    QVERIFY(sim.receivedSoFar().isEmpty());
}

void TestZeltoCli::measureStoresEveryPoll()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    // Without --database, the database the window uses.
    const QString database = home.useWindowDatabase();

    const Outcome outcome = home.run(
        sim, { "--json", "measure", "--count", "3", "--interval", "0.2", "--store", "--temperature", "f" });

    QCOMPARE(outcome.status, 0);
    const QList<QByteArray> lines = outcome.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    const QString serial
        = QJsonDocument::fromJson(home.run(sim, { "--json", "info" }).out)["serial"].toString();
    QVERIFY(serial.startsWith("Z5"));
    for (const QByteArray &line : lines) {
        const QJsonObject poll = QJsonDocument::fromJson(line).object();
        QCOMPARE(poll.value("serial").toString(), serial);
        QCOMPARE(poll.value("state").toInt(), 1);
        QCOMPARE(poll.value("units").toObject().value("T").toString(),
                 QString::fromUtf8("\xc2\xb0"
                                   "F"));
        QVERIFY(poll.value("values").toObject().value("T").isDouble());
        QCOMPARE(poll.value("stored"), QJsonValue(QJsonArray { "file" }));
        // The digits the text output shows, not the remainder of the single-precision factor.
        const QRegularExpressionMatch number
            = QRegularExpression("\"values\":\\{[^}]*\"T\":([^,}]+)").match(line);
        QVERIFY(number.hasMatch());
        QCOMPARE(number.captured(1), QString::number(number.captured(1).toDouble()));
    }
    QCOMPARE(sqlite(database, "select count(*) from measurement_metadata"), QByteArray("3"));
    QVERIFY(!sqlite(database, "select count(*) from measurement_value").startsWith('0'));
}

void TestZeltoCli::measureTellsOfPollsNotStored_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << false << "attempt to write a readonly database";
    QTest::newRow("full disk") << true << "database or disk is full";
}

void TestZeltoCli::measureTellsOfPollsNotStored()
{
    QFETCH(bool, fullDisk);
    QFETCH(QString, reason);
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    SmallFileSystem disk(1024);
    if (fullDisk && !disk.isMounted())
        QSKIP("no file system of its own can be mounted here");
    const QString database = fullDisk ? disk.filePath("polls.db") : home.filePath("polls.db");
    QCOMPARE(home.run(sim, { "--database", database, "measure", "--count", "1", "--store" }).status, 0);
    // Held open, so that the file's shared memory is in place before the disk fills.
    LocalStorageSqlite holder;
    QVERIFY(holder.open(database));
    QVERIFY(fullDisk ? disk.fill() : EarlierDatabase::makeReadOnly(database));

    const Outcome outcome = home.run(
        sim, { "--json", "--database", database, "measure", "--count", "2", "--interval", "0.1", "--store" });

    QCOMPARE(outcome.status, 1);
    const QList<QByteArray> lines = outcome.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    for (const QByteArray &line : lines)
        QCOMPARE(QJsonDocument::fromJson(line).object().value("stored"), QJsonValue(QJsonArray()));
    // Each poll at once, with the file and the system's reason.
    const QString expected = QString(" not stored in %1: %2\n").arg(database, reason);
    QVERIFY2(QString::fromUtf8(outcome.err).count(expected) == 2, outcome.err.constData());
    holder.close();
    QCOMPARE(sqlite(database, "select count(*) from measurement_metadata"), QByteArray("1"));
}

void TestZeltoCli::measureWaitsForABusyWriter_data()
{
    QTest::addColumn<double>("held");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<bool>("stored");
    // The lock is taken before the tool starts: held 7 s, it outlasts the 5 s a busy file was waited for
    // before, and frees within the interval however long the tool took to start.
    QTest::newRow("held into the wait, less than the interval") << 7.0 << "10" << true;
}

// Another writer holding the file's write lock is waited for up to the poll interval, at least five
// seconds; a poll that waited in vain is said to be not stored, with the reason.
void TestZeltoCli::measureWaitsForABusyWriter()
{
    QFETCH(double, held);
    QFETCH(QString, interval);
    QFETCH(bool, stored);
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    const QString database = home.filePath("busy.db");
    QCOMPARE(home.run(sim, { "--database", database, "measure", "--count", "1", "--store" }).status, 0);
    QProcess writer;
    writer.start("python3",
                 { "-c",
                   "import sqlite3,sys,time\n"
                   "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                   "c.execute('BEGIN IMMEDIATE')\n"
                   "print('locked',flush=True)\n"
                   "time.sleep(float(sys.argv[2]))\n"
                   "c.execute('COMMIT')",
                   database, QString::number(held) });
    // Python unbuffered writes the line and its end apart.
    QVERIFY(EventLoopWait::until([&] { return writer.canReadLine(); }, timeoutMs));
    QCOMPARE(writer.readLine(), QByteArray("locked\n"));

    QProcess measure;
    home.start(
        measure, sim,
        { "--json", "--database", database, "measure", "--count", "1", "--interval", interval, "--store" });
    QVERIFY(measure.waitForFinished(timeoutMs));
    writer.kill();
    writer.waitForFinished();
    const QByteArray err = measure.readAllStandardError();
    QVERIFY2(measure.exitCode() == (stored ? 0 : 1), err.constData());
    QCOMPARE(QJsonDocument::fromJson(measure.readLine()).object().value("stored"),
             QJsonValue(stored ? QJsonArray { "file" } : QJsonArray()));
    QCOMPARE(sqlite(database, "select count(*) from measurement_metadata"),
             stored ? QByteArray("2") : QByteArray("1"));
    if (!stored)
        QVERIFY2(err.contains(QString(" not stored in %1: database is locked\n").arg(database).toUtf8()),
                 err.constData());
}

void TestZeltoCli::measureHoldsPollsWhileLocked_data()
{
    QTest::addColumn<bool>("released");
    QTest::newRow("lock freed") << true;
    QTest::newRow("stopped while locked") << false;
}

// Polls that waited in vain for another program's write lock are kept in memory and written, in order,
// once it lets go; the command ends when they are stored.
void TestZeltoCli::measureHoldsPollsWhileLocked()
{
    QFETCH(bool, released);
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    const QString database = home.filePath("locked.db");
    QCOMPARE(home.run(sim, { "--database", database, "measure", "--count", "1", "--store" }).status, 0);
    QProcess writer;
    writer.start("python3", { "-c",
                              "import sqlite3,sys\n"
                              "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                              "c.execute('BEGIN IMMEDIATE')\n"
                              "print('locked',flush=True)\n"
                              "sys.stdin.readline()\n"
                              "c.execute('COMMIT')",
                              database });
    QVERIFY(writer.waitForStarted());
    while (!writer.canReadLine())
        QVERIFY(writer.waitForReadyRead(timeoutMs));
    QCOMPARE(writer.readLine(), QByteArray("locked\n"));

    home.setVariable("ZELTRA_LOCK_WAIT_MS", "0");
    QProcess measure;
    measure.setReadChannel(QProcess::StandardError);
    home.start(measure, sim,
               { "--json", "--database", database, "measure", "--count", "3", "--interval", "0.1", "--store" });
    QByteArray err;
    while (!err.contains("held back: ")) {
        while (!measure.canReadLine())
            QVERIFY2(measure.waitForReadyRead(timeoutMs), err.constData());
        err += measure.readLine();
    }
    QVERIFY2(err.contains(QString(": %1: database is locked; it is stored once").arg(database).toUtf8()),
             err.constData());
    if (released) {
        writer.write("\n");
        QVERIFY(writer.waitForBytesWritten(timeoutMs));
    } else {
        measure.terminate();
    }
    QVERIFY(measure.waitForFinished(timeoutMs));
    err += measure.readAllStandardError();
    writer.write("\n");
    QVERIFY(writer.waitForFinished(timeoutMs));
    QVERIFY2(measure.exitCode() == (released ? 0 : 1), err.constData());
    QCOMPARE(QJsonDocument::fromJson(measure.readAllStandardOutput().split('\n').first())
                 .object()
                 .value("held"),
             QJsonValue(true));
    QVERIFY2(err.contains(released ? " stored late\n" : "held polls not stored\n"), err.constData());
    const QByteArray polls = sqlite(database, "select count(*) from measurement_metadata");
    QCOMPARE(polls, released ? QByteArray("4") : QByteArray("1"));
    QCOMPARE(sqlite(database, "select count(*) from measurement_metadata a join measurement_metadata b on "
                              "b.id > a.id where b.timestamp < a.timestamp"),
             QByteArray("0"));
}

void TestZeltoCli::measureNamesWhyTheFileCannotBeOpened_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("reason");
    QTest::newRow("new file, full disk") << false << true << "database or disk is full";
    QTest::newRow("measurement file, read-only folder")
        << true << false << "its folder cannot be written (Read-only file system)";
}

// The system's or the folder's reason, and nothing half-made left behind.
void TestZeltoCli::measureNamesWhyTheFileCannotBeOpened()
{
    QFETCH(bool, existing);
    QFETCH(bool, full);
    QFETCH(QString, reason);
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    SmallFileSystem disk(1024);
    if (!disk.isMounted())
        QSKIP("no file system of its own can be mounted here");
    const QString database = disk.filePath("polls.db");
    if (existing)
        QCOMPARE(home.run(sim, { "--database", database, "measure", "--count", "1", "--store" }).status, 0);
    QVERIFY(full ? disk.fill() : disk.makeReadOnly());
    const QStringList before = QDir(disk.filePath("")).entryList(QDir::Files | QDir::Hidden);

    const Outcome outcome = home.run(sim, { "--database", database, "measure", "--count", "1", "--store" });

    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.err.contains(
                 QString("\nUnable to open the measurement database %1: %2").arg(database, reason).toUtf8()),
             outcome.err.constData());
    QCOMPARE(QDir(disk.filePath("")).entryList(QDir::Files | QDir::Hidden), before);
}

// Two tools, each at its own transmitter, polling into one server at once.
void TestZeltoCli::twoStationsStoreOnOneServer()
{
    PostgresServer server;
    QString error;
    QVERIFY2(server.start(&error) && server.prepareSchema(&error), qPrintable(error));
    SimulatorProcess first;
    SimulatorProcess second;
    QVERIFY(first.start({ "--seed", "1" }));
    QVERIFY(second.start({ "--seed", "2" }));
    // Two stations, each with its own local file.
    Home oneHome;
    Home twoHome;
    const QStringList measure { "--database", server.url(), "measure", "--count",
                                "25",         "--interval", "0.05",    "--store" };
    QProcess one;
    QProcess two;
    oneHome.start(one, first, measure);
    twoHome.start(two, second, measure);
    for (QProcess *process : { &one, &two }) {
        QVERIFY(process->waitForFinished(timeoutMs));
        QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
    }
    const QVariantList polls = server.query(
        { "select count(distinct d.serial) || ' ' || count(*) || ' ' || count(distinct (m.device_id, "
          "m.timestamp)) "
          "|| ' ' || count(*) filter (where not exists (select 1 from zeltra.measurement_value v where "
          "v.measurement_id = m.id)) "
          "from zeltra.measurement_metadata m join zeltra.device d on d.id = m.device_id" },
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Both devices, every poll once, none without its values.
    QCOMPARE(polls, QVariantList({ "2 50 50 0" }));
}

void TestZeltoCli::measureAsksForStateUntilReady()
{
    SimulatorProcess sim;
    QVERIFY(sim.start({ "--meas-state", "0" }));
    Home home;
    const QString database = home.filePath("polls.db");

    const Outcome outcome = home.run(
        sim, { "--database", database, "measure", "--count", "3", "--interval", "0.1", "--store" });

    QCOMPARE(outcome.status, 0);
    QCOMPARE(sim.received().count("show meas_state"), 3);
    QCOMPARE(sqlite(database, "select group_concat(meas_state) from measurement_metadata"),
             QByteArray("0,0,0"));
    // The gas sensors have no values while warming up: stored without them, printed empty.
    QVERIFY(outcome.out.contains(" CO2= "));
}

void TestZeltoCli::measureEndsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void TestZeltoCli::measureEndsCleanlyOnSignal()
{
    QFETCH(int, signalNumber);
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    const QString database = home.filePath("polls.db");
    QProcess process;
    home.start(process, sim, { "--database", database, "measure", "--interval", "0.1", "--store" });
    // Each poll it prints wakes the wait.
    QVERIFY(EventLoopWait::until(
        [&] {
            return QFile::exists(database)
                && sqlite(database, "select count(*) from measurement_metadata").toInt() >= 3;
        },
        timeoutMs));

    ::kill(pid_t(process.processId()), signalNumber);

    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(sqlite(database, "pragma integrity_check"), QByteArray("ok"));
    // Every stored poll has its values.
    QCOMPARE(sqlite(database,
                    "select count(*) from measurement_metadata where id not in "
                    "(select distinct measurement_id from measurement_value)"),
             QByteArray("0"));
}

void TestZeltoCli::log_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<bool>("utc");
    QTest::newRow("stdout") << QStringList() << false << false;
    QTest::newRow("stdout, utc") << QStringList() << false << true;
    QTest::newRow("file, bad CRCs") << QStringList { "--bad-crc", "0.3" } << true << false;
    QTest::newRow("file, chunked, dropped answers, utc")
        << QStringList { "--chunked", "--drop", "0.1", "--seed", "9" } << true << true;
}

void TestZeltoCli::log()
{
    QFETCH(QStringList, options);
    QFETCH(bool, toFile);
    QFETCH(bool, utc);
    SimulatorProcess sim;
    QVERIFY(sim.start(options + QStringList { "--log-entries", "15" }));
    Home home;
    // In UTC the local times are the device's; elsewhere only --utc gives them.
    if (utc)
        home.setTimeZone("Europe/Helsinki");
    const QString file = home.filePath("log.csv");

    const Outcome outcome = home.run(sim,
                                     QStringList { "log" } + (utc ? QStringList { "--utc" } : QStringList())
                                         + (toFile ? QStringList { "--output", file } : QStringList()));

    QCOMPARE(outcome.status, 0);
    if (!toFile)
        QVERIFY(writeFile(file, outcome.out));
    else
        QVERIFY(outcome.err.contains("100%\n"));
    // Against the simulator's own record, the title line then one line per entry in UTC.
    const QString dump = home.filePath("dump.txt");
    QVERIFY(writeFile(dump, sim.dump("log.txt")));
    const QByteArray compared = independently(
        "python3",
        { "-c",
          "import csv,sys\n"
          "rows=list(csv.reader(open(sys.argv[1])))\n"
          "dump=list(csv.reader(open(sys.argv[2])))\n"
          "same=rows[0]==dump[0] and len(rows)==len(dump) and all(\n"
          "  r[0]==d[0]+sys.argv[3] and [float(v) for v in r[1:]]==[float(v) for v in d[1:]]\n"
          "  for r,d in zip(rows[1:],dump[1:]))\n"
          "print(len(rows)-1, same)",
          file, dump, utc ? "Z" : "" });
    QCOMPARE(compared, QByteArray("15 True"));
}

void TestZeltoCli::logWithoutLogOption()
{
    SimulatorProcess sim;
    QVERIFY(sim.start({ "--no-log" }));
    Home home;

    const Outcome outcome = home.run(sim, { "log" });

    QCOMPARE(outcome.status, 1);
    QVERIFY(outcome.err.contains("no log option"));
}

void TestZeltoCli::progressBarOnTerminal()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    // Standard error on a pseudo-terminal of python's own making.
    const QByteArray seen = independently(
        "python3",
        { "-c",
          "import os,pty,subprocess,sys\n"
          "m,s=pty.openpty()\n"
          "p=subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL,stderr=s)\n"
          "os.close(s)\n"
          "data=b''\n"
          "try:\n"
          "  while True:\n"
          "    chunk=os.read(m,4096)\n"
          "    if not chunk: break\n"
          "    data+=chunk\n"
          "except OSError: pass\n"
          "print(p.returncode, b'\\r[' in data, b'] 100%' in data, b'\\n100%' in data)",
          ZELTO_CLI_PATH, "--port", sim.portPath(), "log", "--output", home.filePath("log.csv") });
    QCOMPARE(seen, QByteArray("0 True True False"));
}

void TestZeltoCli::eraseLogClockAndCommit()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;

    QCOMPARE(home.run(sim, { "erase-log", "--yes" }).status, 0);
    QCOMPARE(home.run(sim, { "log" }).out.count('\n'), 1);
    // The device's clock, in whole seconds, runs between the two, however long the commands took.
    QDateTime before = QDateTime::currentDateTimeUtc();
    before = before.addMSecs(-before.time().msec());
    const Outcome clock = home.run(sim, { "--json", "clock", "--set-utc" });
    QCOMPARE(clock.status, 0);
    const QDateTime set = QDateTime::fromString(
        QJsonDocument::fromJson(clock.out).object().value("clock").toString(), Qt::ISODate);
    QVERIFY2(before <= set && set <= QDateTime::currentDateTimeUtc(), clock.out);
    QCOMPARE(sim.received().count("write --really"), 1);
    const Outcome read = home.run(sim, { "clock" });
    QCOMPARE(read.status, 0);
    const QDateTime shown = QDateTime::fromString(QString::fromUtf8(read.out.trimmed()), Qt::ISODate);
    QVERIFY2(set <= shown && shown <= QDateTime::currentDateTimeUtc(), read.out);

    const Outcome commit = home.run(sim, { "--json", "commit" });
    QCOMPARE(commit.status, 0);
    QCOMPARE(QJsonDocument::fromJson(commit.out).object().value("result").toString(), "done");
    QCOMPARE(sim.received().count("write --really"), 2);
}

void TestZeltoCli::backupAndRestore()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    const QString backup = home.filePath("eeprom.dat");

    const Outcome backedUp = home.run(sim, { "backup", backup });
    QCOMPARE(backedUp.status, 0);
    QVERIFY(backedUp.err.contains("50%\n"));
    QCOMPARE(python("import struct,sys\n"
                    "data=open(sys.argv[1],'rb').read()\n"
                    "print(struct.unpack('>I', data[:4])[0], len(data)-4, data[4:].hex()[:16])",
                    backup),
             "65536 65536 " + sim.dump("eeprom.bin").left(8).toHex());

    QByteArray content;
    QFile read(backup);
    QVERIFY(read.open(QIODevice::ReadOnly));
    content = read.readAll();
    const QByteArray image = pattern(65536, 3);
    content.replace(4, image.size(), image);
    QVERIFY(writeFile(backup, content));
    const Outcome restored = home.run(sim, { "--quiet", "--json", "restore", "--verify", backup });
    QCOMPARE(restored.status, 0);
    QCOMPARE(restored.err, QByteArray());
    QCOMPARE(QJsonDocument::fromJson(restored.out).object().value("result").toString(), "done");
    QVERIFY(sim.stop());
    QVERIFY(sim.dump("eeprom.bin") == image);
}

void TestZeltoCli::incompleteBackupSendsNothing()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    const QString backup = homeFile(home, "short.dat", QByteArray("\x00\x01\x00\x00", 4) + pattern(1000, 1));
    QVERIFY(!backup.isEmpty());

    const Outcome outcome = home.run(sim, { "restore", backup });

    QCOMPARE(outcome.status, 1);
    QVERIFY(outcome.err.contains("not a complete EEPROM backup"));
    QVERIFY(sim.receivedSoFar().isEmpty());
}

void TestZeltoCli::backupOnFullDiskSaysWhy()
{
    SmallFileSystem disk(32);
    if (!disk.isMounted())
        QSKIP("no file system of its own can be mounted here");
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;

    const Outcome outcome = home.run(sim, { "--quiet", "backup", disk.filePath("eeprom.dat") });

    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.err.contains("No space left on device"), outcome.err.constData());
    QCOMPARE(QDir(disk.filePath(".")).entryList(QDir::Files), QStringList());
}

void TestZeltoCli::firmware_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::newRow("delivered") << QStringList { "--firmware-size", "640" } << 0;
    QTest::newRow("restarts at once") << QStringList { "--firmware-size", "640", "--reset-delay", "0" } << 0;
    QTest::newRow("refused piece") << QStringList { "--refuse-piece", "5" } << 1;
}

void TestZeltoCli::firmware()
{
    QFETCH(QStringList, options);
    QFETCH(int, status);
    SimulatorProcess sim;
    QVERIFY(sim.start(QStringList { "--reset-delay", "200", "--boot-window", "3000" } + options));
    Home home;
    const QByteArray image = pattern(640, 11);
    const QString file = homeFile(home, "firmware.bin", image);
    QVERIFY(!file.isEmpty());

    const Outcome outcome = home.run(sim, { "firmware", file });

    QCOMPARE(outcome.status, status);
    QVERIFY(sim.stop());
    // What the update waits for, before the image goes.
    QVERIFY2(outcome.err.contains(("The device on " + sim.portPath()
                                   + " is restarting; waiting up to 15 minutes for its boot loader\n")
                                      .toUtf8()),
             outcome.err);
    if (status == 0) {
        QVERIFY(outcome.err.contains("100%\n"));
        QVERIFY(sim.dump("firmware.bin") == image);
    } else {
        QVERIFY2(outcome.err.contains("refused piece 6 of"), qPrintable(outcome.err));
        // And what that left on the device.
        QVERIFY2(outcome.err.contains("The device is left with an incomplete image (5 of 40 pieces)"),
                 qPrintable(outcome.err));
    }
}

void TestZeltoCli::exportWritesStoredPolls_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<QByteArray>("expected");
    const QStringList night { "--device", "Z1",
                              "--from",   "2024-10-27T00:00:00Z",
                              "--to",     "2024-10-27T02:00:00Z" };
    // Each line as Python reads it: the time, the instant a reader takes it for, the values. Local times
    // without an offset repeat in the hour the clocks go back, so a reader misplaces two of them.
    // Without --types, every name in the catalogue's order, whatever order they were stored in.
    QTest::newRow("as before, stdout") << night << false
                                       << QByteArray("Timestamp|Temperature|CO2\n"
                                                     "2024-10-27T03:30:00 1729989000 20|400\n"
                                                     "2024-10-27T03:00:00 1729987200 21|410\n"
                                                     "2024-10-27T03:30:00 1729989000 22|420");
    QTest::newRow("utc, unit titles") << night + QStringList { "--utc", "--unit-titles" } << true
                                      << QByteArray("Timestamp|Temperature (\xc2\xb0"
                                                    "C)|CO2 (ppm)\n"
                                                    "2024-10-27T00:30:00Z 1729989000 20|400\n"
                                                    "2024-10-27T01:00:00Z 1729990800 21|410\n"
                                                    "2024-10-27T01:30:00Z 1729992600 22|420");
    // The single-precision factor of the Fahrenheit scale shows in every digit.
    QTest::newRow("full precision") << night
            + QStringList { "--utc", "--precision", "full", "--temperature", "f" }
                                    << true
                                    << QByteArray(
                                           "Timestamp|Temperature|CO2\n"
                                           "2024-10-27T00:30:00.000Z 1729989000 67.99999904632568|400\n"
                                           "2024-10-27T01:00:00.000Z 1729990800 69.79999899864197|410\n"
                                           "2024-10-27T01:30:00.000Z 1729992600 71.59999895095825|420");
    // Chosen types in the order asked for.
    QTest::newRow("other units, chosen types, json result")
        << QStringList { "--json", "--units", "ugm3", "--temperature", "f", "--types", "CO2, T" }
            + QStringList { "--unit-titles", "--utc", "--precision", "6" } + night
        << true
        << QByteArray("Timestamp|CO2 (\xc2\xb5g/m\xc2\xb3)|Temperature (\xc2\xb0"
                      "F)\n"
                      "2024-10-27T00:30:00Z 1729989000 720000|68\n"
                      "2024-10-27T01:00:00Z 1729990800 738000|69.8\n"
                      "2024-10-27T01:30:00Z 1729992600 756000|71.6");
    // Both ends included; a time with an offset is that instant.
    QTest::newRow("one instant, offset, one type") << QStringList {
        "--device", "Z1", "--from", "2024-10-27T03:00:00+02:00", "--to", "2024-10-27T01:00:00Z",
        "--types",  "T",  "--utc"
    } << true << QByteArray("Timestamp|Temperature\n2024-10-27T01:00:00Z 1729990800 21");
    // The hour the clocks go back, given in local time, is taken whole: from its first 03:00 to its last 03:30.
    QTest::newRow("the doubled hour, local") << QStringList {
        "--device", "Z1", "--from", "2024-10-27T03:00:00", "--to", "2024-10-27T03:30:00", "--types", "T", "--utc"
    } << true << QByteArray("Timestamp|Temperature\n"
                            "2024-10-27T00:30:00Z 1729989000 20\n"
                            "2024-10-27T01:00:00Z 1729990800 21\n"
                            "2024-10-27T01:30:00Z 1729992600 22");
    // Local times that a reader places right.
    QTest::newRow("local times with their offset") << night + QStringList { "--local-offset", "--types", "T" } << true
                                                   << QByteArray("Timestamp|Temperature\n"
                                                                 "2024-10-27T03:30:00+03:00 1729989000 20\n"
                                                                 "2024-10-27T03:00:00+02:00 1729990800 21\n"
                                                                 "2024-10-27T03:30:00+02:00 1729992600 22");
}

void TestZeltoCli::exportWritesStoredPolls()
{
    QFETCH(QStringList, options);
    QFETCH(bool, toFile);
    QFETCH(QByteArray, expected);
    const bool json = options.removeAll("--json") > 0;
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    home.setTimeZone("Europe/Helsinki");
    const QString database = home.filePath("polls.db");
    QVERIFY(storeAroundClockChange(database));
    const QString file = home.filePath("export.csv");

    const Outcome outcome
        = home.run(sim,
                   QStringList { json ? "--json" : "--quiet", "--database", database, "export" } + options
                       + (toFile ? QStringList { "--output", file } : QStringList()));

    QVERIFY2(outcome.status == 0, outcome.err);
    if (!toFile)
        QVERIFY(writeFile(file, outcome.out));
    if (json) {
        const QJsonObject result = QJsonDocument::fromJson(outcome.out).object();
        QCOMPARE(result.value("rows").toInt(), 3);
        QCOMPARE(result.value("serial").toString(), "Z1");
        QCOMPARE(result.value("output").toString(), file);
    }
    QCOMPARE(python("import csv,os,sys,time\n"
                    "from datetime import datetime\n"
                    "os.environ['TZ']='Europe/Helsinki'\n"
                    "time.tzset()\n"
                    "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8',newline='')))\n"
                    "print('|'.join(rows[0]))\n"
                    "for r in rows[1:]:\n"
                    "  print(r[0], int(datetime.fromisoformat(r[0]).timestamp()), '|'.join(r[1:]))",
                    file),
             expected);
    // The device was never asked.
    QVERIFY(sim.receivedSoFar().isEmpty());
}

void TestZeltoCli::exportRefusesWrongRequests_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QStringList range { "--from", "2024-10-26T00:00:00Z", "--to", "2024-10-28T00:00:00Z" };
    const QStringList first = QStringList { "--device", "Z1" } + range;
    QTest::newRow("no range") << QString() << QStringList { "--device", "Z1" } << 2 << "export needs --from";
    QTest::newRow("not a time") << QString()
                                << QStringList { "--device", "Z1", "--from", "yesterday", "--to", "now" } << 2
                                << "take ISO 8601 times";
    QTest::newRow("from after to") << QString() << QStringList { "--device", "Z1",
                                                                 "--from",   "2024-10-28T00:00:00Z",
                                                                 "--to",     "2024-10-26T00:00:00Z" }
                                   << 2 << "--from 2024-10-28T00:00:00Z is after --to 2024-10-26T00:00:00Z";
    QTest::newRow("several devices, none named") << QString() << range << 2 << "give --device, one of Z1, Z2";
    QTest::newRow("unknown device") << QString() << QStringList { "--device", "Z9" } + range << 1
                                    << "No device Z9 in the database";
    QTest::newRow("unknown type") << QString() << first + QStringList { "--types", "CO2,NOX" } << 1
                                  << "Device Z1 has no stored NOX; it has T,CO2";
    QTest::newRow("unknown unit") << QString() << first + QStringList { "--temperature", "k" } << 2
                                  << "--temperature takes c or f";
    QTest::newRow("unknown precision") << QString() << first + QStringList { "--precision", "7" } << 2
                                       << "--precision takes 6 (significant digits) or full";
    QTest::newRow("nothing in the range")
        << QString()
        << QStringList { "--device", "Z1", "--from", "2025-01-01T00:00:00Z", "--to", "2025-01-02T00:00:00Z" }
        << 1 << "No measurements of device Z1 from 2025-01-01T00:00:00Z to 2025-01-02T00:00:00Z";
    QTest::newRow("no database") << "missing.db" << first << 1 << "No measurement database at missing.db";
    QTest::newRow("a local time the clocks skip")
        << QString()
        << QStringList { "--device", "Z1", "--from", "2024-03-31T03:30:00", "--to", "2024-10-28T00:00:00Z" }
        << 2 << "2024-03-31T03:30:00 does not exist in the time zone Europe/Helsinki: the clocks skip it";
    QTest::newRow("utc and offsets") << QString() << first + QStringList { "--utc", "--local-offset" } << 2
                                     << "--utc and --local-offset exclude each other";
}

void TestZeltoCli::exportRefusesWrongRequests()
{
    QFETCH(QString, database);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    home.setTimeZone("Europe/Helsinki");
    const QString filled = home.filePath("polls.db");
    QVERIFY(storeAroundClockChange(filled));
    const QString file = home.filePath("export.csv");

    const Outcome outcome = home.run(
        sim,
        QStringList { "--database", database.isEmpty() ? filled : database, "export", "--output", file }
            + arguments);

    QCOMPARE(outcome.status, status);
    QVERIFY2(outcome.err.contains(message.toUtf8()), outcome.err);
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists("missing.db"));
}

void TestZeltoCli::exportOfMeasuredPolls()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    // Without --database, the window's, as measure --store filled it.
    const QString database = home.useWindowDatabase();
    QCOMPARE(home.run(sim, { "measure", "--count", "3", "--interval", "0.2", "--store" }).status, 0);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QStringList range { "--utc", "--from", now.addSecs(-3600).toString(Qt::ISODate), "--to",
                              now.addSecs(3600).toString(Qt::ISODate) };
    const QString file = home.filePath("export.csv");

    const Outcome written = home.run(sim, QStringList { "export", "--output", file } + range);
    const Outcome quiet = home.run(sim, QStringList { "--quiet", "export" } + range);

    QVERIFY2(written.status == 0, written.err);
    QVERIFY(written.err.endsWith("100%\n"));
    QCOMPARE(quiet.status, 0);
    QCOMPARE(quiet.err, QByteArray());
    QCOMPARE(quiet.out, TestFiles::readAll(file));
    // Every poll's second and CO2 value, against the sqlite3 client's.
    QCOMPARE(python("import csv,sys\n"
                    "from datetime import datetime\n"
                    "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8',newline='')))\n"
                    "co2=rows[0].index('CO2')\n"
                    "print(','.join('%d:%s' % (datetime.fromisoformat(r[0]).timestamp(), float(r[co2]))\n"
                    "               for r in rows[1:]))",
                    file),
             sqlite(database,
                    "select group_concat((m.timestamp / 1000) || ':' || v.value) from measurement_metadata m "
                    "join measurement_value v on v.measurement_id = m.id join measurement_type t on t.id = "
                    "v.measurement_type_id where t.name = 'CO2' order by m.id"));
    QCOMPARE(TestFiles::readAll(file).count('\n'), 4);
}

// The window's default folder, for the polls and for their export.
void TestZeltoCli::defaultDatabaseWhereWindowNeverRan()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    const QString database = home.filePath("data/zelto-tool/measurements.db");
    const QStringList range { "--from", "2000-01-01", "--to", "2100-01-01" };

    const Outcome none = home.run(sim, QStringList { "export" } + range);
    QCOMPARE(none.status, 1);
    QVERIFY2(none.err.contains("No measurement database at " + database.toUtf8()), none.err);
    QCOMPARE(home.run(sim, { "measure", "--count", "2", "--interval", "0", "--store" }).status, 0);
    QCOMPARE(sqlite(database, "select count(*) from measurement_metadata"), QByteArray("2"));
    const Outcome exported = home.run(sim, QStringList { "--quiet", "export" } + range);
    QVERIFY2(exported.status == 0, exported.err);
    QCOMPARE(exported.out.count('\n'), 3);
}

// An earlier version's file gains its summary at the first export, with the progress on stderr, and
// keeps it: the second export has nothing left to prepare.
void TestZeltoCli::exportUpgradesEarlierFileOnce()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    const QString database = home.filePath("earlier.db");
    constexpr int polls = 30000;
    QVERIFY(EarlierDatabase::writeMinutePolls(database, polls));
    const QStringList exportDay {
        "--database", database, "export", "--from", "2024-01-01T00:00:00Z", "--to", "2024-01-02T00:00:00Z"
    };

    const Outcome first = home.run(sim, exportDay);
    QVERIFY2(first.status == 0, first.err);
    QVERIFY2(first.err.contains("Preparing the stored measurements, once...\n"), first.err);
    QVERIFY2(first.err.contains("\n100%\n"), first.err);
    QCOMPARE(sqlite(database, "select last_measurement_id from measurement_summary_state"),
             QByteArray::number(polls));
    const Outcome second = home.run(sim, exportDay);
    QVERIFY2(second.status == 0, second.err);
    QVERIFY2(!second.err.contains("Preparing"), second.err);
    QCOMPARE(second.out, first.out);
}

// Rows reach stdout as they are read, and no copy is kept anywhere: a kill leaves nothing behind.
void TestZeltoCli::exportStreamsToStdout()
{
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    const QString database = home.filePath("year.db");
    QVERIFY(storeHalfYear(database));
    QVERIFY(QDir().mkpath(home.filePath("tmp")));
    home.setVariable("TMPDIR", home.filePath("tmp"));
    QProcess process;
    home.start(process, sim,
               { "--quiet", "--database", database, "export", "--from", "2024-01-01T00:00:00Z", "--to",
                 "2024-07-01T00:00:00Z" });
    QByteArray out;
    while (out.count('\n') < 1000 && process.waitForReadyRead(timeoutMs))
        out += process.readAllStandardOutput();

    ::kill(pid_t(process.processId()), SIGKILL);

    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QVERIFY2(out.startsWith("Timestamp,"), out.left(200));
    QVERIFY2(out.contains("\n2024-01-01T00:01:00,"), out.left(200));
    QCOMPARE(QDir(home.filePath("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestZeltoCli::exportCancelledBySignalLeavesNoFile_data()
{
    measureEndsCleanlyOnSignal_data();
}

// The export cannot end while its output lies unread: a FIFO holds a few of the half-year's rows, so the
// signal comes to it on the way whatever the machine's pace.
void TestZeltoCli::exportCancelledBySignalLeavesNoFile()
{
    QFETCH(int, signalNumber);
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    const QString database = home.filePath("year.db");
    QVERIFY(storeHalfYear(database));
    // Brought up to date first, so that the stop comes to the export itself.
    QVERIFY(summarise(database));
    const QByteArray fifo = QFile::encodeName(home.filePath("export.csv"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    const auto closeReader = qScopeGuard([reader] { ::close(reader); });
    // Wakes the waits below when rows arrive or the writer closes.
    QSocketNotifier notifier(reader, QSocketNotifier::Read);
    QProcess process;
    home.start(process, sim,
               { "--database", database, "export", "--from", "2024-01-01T00:00:00Z", "--to",
                 "2024-07-01T00:00:00Z", "--output", home.filePath("export.csv") });
    QVERIFY(EventLoopWait::until(
        [&] {
            pollfd ready { reader, POLLIN, 0 };
            return (::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN))
                || process.state() == QProcess::NotRunning;
        },
        timeoutMs));
    QCOMPARE(process.state(), QProcess::Running);

    ::kill(pid_t(process.processId()), signalNumber);

    QByteArray rows;
    QVERIFY(EventLoopWait::until(
        [&] {
            char buffer[65536];
            ssize_t size = 0;
            while ((size = ::read(reader, buffer, sizeof buffer)) > 0)
                rows.append(buffer, int(size));
            return size == 0;
        },
        timeoutMs));
    // The loop above may have taken its end already, and then waitForFinished() says false.
    QVERIFY(process.state() == QProcess::NotRunning || process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardError().contains("Stopped"));
    QVERIFY2(rows.startsWith("Timestamp,"), rows.left(200));
    // Not to its last poll.
    QVERIFY2(!rows.contains("\n2024-06-29T00:00:00,"), rows.right(200));
    struct stat status {};
    QCOMPARE(::lstat(fifo.constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
    QCOMPARE(QDir(home.filePath(".")).entryList({ "export*" }, QDir::AllEntries | QDir::System),
             QStringList { "export.csv" });
}

void TestZeltoCli::exportOutputFollowsItsName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link") << "link";
    QTest::newRow("own standard output by descriptor") << "descriptor";
}

// A FIFO is written to, not replaced by a file; a link stays and its target is replaced, mode kept; a
// name of a descriptor writes where it leads.
void TestZeltoCli::exportOutputFollowsItsName()
{
    QFETCH(QString, kind);
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    const QString database = home.filePath("polls.db");
    QVERIFY(storeAroundClockChange(database));
    const QString target = home.filePath("export.csv");
    // A second name of the FIFO lets the test end its reader whatever became of the first.
    const QByteArray fifoKept = QFile::encodeName(home.filePath("fifo"));
    QString output = target;
    QProcess reader;
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(fifoKept.constData(), 0600), 0);
        QCOMPARE(::link(fifoKept.constData(), QFile::encodeName(target).constData()), 0);
        reader.start("cat", { target });
        QVERIFY(reader.waitForStarted());
    } else if (kind == "link") {
        QVERIFY(writeFile(target, "earlier"));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        output = home.filePath("latest.csv");
        QVERIFY(QFile::link("export.csv", output));
    } else {
        output = "/proc/self/fd/1";
    }

    const Outcome outcome
        = home.run(sim,
                   { "--quiet", "--database", database, "export", "--device", "Z1", "--from",
                     "2024-10-27T00:00:00Z", "--to", "2024-10-27T02:00:00Z", "--utc", "--output", output });
    if (kind == "fifo") {
        const int writer = ::open(fifoKept.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        QVERIFY(reader.waitForFinished(timeoutMs));
    }

    QVERIFY2(outcome.status == 0, outcome.err);
    const QByteArray written = kind == "fifo" ? reader.readAllStandardOutput()
        : kind == "link"                      ? TestFiles::readAll(target)
                                              : outcome.out;
    QVERIFY2(written.startsWith("Timestamp,Temperature,CO2\n2024-10-27T00:30:00Z,20,400\n"), written);
    QCOMPARE(written.count('\n'), 4);
    struct stat status = {};
    if (kind == "fifo") {
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    } else if (kind == "link") {
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &status), 0);
        QCOMPARE(status.st_mode & 07777, 0640u);
        QCOMPARE(QFileInfo(output).symLinkTarget(), target);
    }
}

void TestZeltoCli::failedStandardOutputExitsOne_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("info") << QStringList { "info" };
    QTest::newRow("get") << QStringList { "get" };
    QTest::newRow("aliases") << QStringList { "aliases" };
    QTest::newRow("version") << QStringList { "--version" };
    QTest::newRow("help") << QStringList { "help", "export" };
    QTest::newRow("log") << QStringList { "log" };
    QTest::newRow("export") << QStringList { "--database", "DATABASE", "export", "--device", "Z1", "--from",
                                             "2024-10-27T00:00:00Z", "--to", "2024-10-27T02:00:00Z" };
    QTest::newRow("backup, json result") << QStringList { "--json", "backup", "FILE" };
    QTest::newRow("measure, json") << QStringList { "--json", "measure", "--count", "2" };
    // Without a count it would poll on for ever.
    QTest::newRow("measure, endless") << QStringList { "measure", "--interval", "0" };
}

void TestZeltoCli::failedStandardOutputExitsOne()
{
    QFETCH(QStringList, arguments);
    SimulatorProcess sim;
    QVERIFY(sim.start({ "--log-entries", "3" }));
    Home home;
    const QString database = home.filePath("polls.db");
    QVERIFY(storeAroundClockChange(database));
    arguments.replaceInStrings("DATABASE", database);
    arguments.replaceInStrings("FILE", home.filePath("eeprom.dat"));
    // A full device of the test's own, not the machine's.
    const QString full = home.filePath("full");
    if (!TestFiles::makeDevice(full, 7))
        QSKIP("Making a device needs root");
    QProcess process;
    process.setStandardOutputFile(full);

    home.start(process, sim, arguments);

    QVERIFY(process.waitForFinished(timeoutMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(process.exitCode() == 1, err);
    QVERIFY2(err.contains("No space left on device"), err);
}

void TestZeltoCli::fileSizeLimitExitsOne_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("toStdout");
    const QStringList exportAll { "--database", "DATABASE", "export", "--from", "2024-01-01T00:00:00Z",
                                  "--to", "2024-02-01T00:00:00Z" };
    QTest::newRow("export --output") << exportAll + QStringList { "--output", "FILE" } << false;
    QTest::newRow("export to stdout") << exportAll << true;
    QTest::newRow("backup") << QStringList { "backup", "FILE" } << false;
}

// Past `ulimit -f` a write fails with its reason, and the file written before stays.
void TestZeltoCli::fileSizeLimitExitsOne()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, toStdout);
    SimulatorProcess sim;
    QVERIFY(sim.start());
    Home home;
    const QString database = home.filePath("polls.db");
    QVERIFY(EarlierDatabase::writeMinutePolls(database, 5000));
    // Brought up to date first: the limit holds for the database as well.
    QVERIFY(LocalStorageSqlite().open(database));
    const QString file = home.filePath("written");
    QVERIFY(writeFile(file, "earlier"));
    arguments.replaceInStrings("DATABASE", database);
    arguments.replaceInStrings("FILE", file);
    home.setLauncher({ "sh", "-c", "ulimit -f 128 && exec \"$@\"", "sh" });
    QProcess process;
    if (toStdout)
        process.setStandardOutputFile(home.filePath("stdout"));

    home.start(process, sim, QStringList { "--quiet" } + arguments);

    QVERIFY(process.waitForFinished(timeoutMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(process.exitCode() == 1, err);
    QVERIFY2(err.contains("File too large"), err);
    QCOMPARE(TestFiles::readAll(file), QByteArray("earlier"));
}

void TestZeltoCli::speaksGermanWhereItWasBuilt_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("help") << QStringList { "--help" } << 0 << "Aufruf: zelto-cli [OPTIONEN] BEFEHL [ARGUMENTE]\n";
    QTest::newRow("a command's synopsis") << QStringList { "help", "export" } << 0
                                          << "Aufruf: zelto-cli [OPTIONEN] export --from ISO --to ISO ";
    QTest::newRow("usage error") << QStringList { "push" } << 2 << "Aufruf: zelto-cli [OPTIONEN] push URL\n";
}

// The program as built, never installed, in a German session.
void TestZeltoCli::speaksGermanWhereItWasBuilt()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, text);
    Home home;
    home.setVariable("LANGUAGE", "de");
    home.setVariable("LANG", "C.UTF-8");
    home.setVariable("XDG_DATA_DIRS", home.filePath("nothing"));

    const Outcome outcome = home.runExactly(arguments);

    QCOMPARE(outcome.status, status);
    const QString said = QString::fromUtf8(outcome.out + outcome.err);
    QVERIFY2(said.contains(text), qPrintable(said));
}

// Without Qt's PostgreSQL driver (here hidden by a folder holding only the SQLite one), the package to
// install is named.
void TestZeltoCli::namesTheMissingServerDriver()
{
    Home home;
    const QString drivers = QLibraryInfo::location(QLibraryInfo::PluginsPath) + "/sqldrivers";
    QTemporaryDir sqliteOnly;
    QVERIFY(QFile::copy(drivers + "/libqsqlite.so", sqliteOnly.filePath("libqsqlite.so")));
    if (QProcess::execute("unshare", { "-m", "mount", "--bind", sqliteOnly.path(), drivers }) != 0)
        QSKIP("no mount namespace of its own here");
    const QString file = home.filePath("polls.db");
    QVERIFY(EarlierDatabase::writeMinutePolls(file, 1));

    const Outcome outcome
        = home.runUnder({ "unshare", "-m", "sh", "-c", "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"",
                          "sh", sqliteOnly.path(), drivers },
                        { "--database", file, "push", "postgresql://station@127.0.0.1:1/zeltra" });

    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.err.endsWith(
                 "The measurement server 127.0.0.1:1/zeltra cannot be used: Qt's PostgreSQL driver "
                 "is not installed (the package libqt5sql5-psql)\n"),
             outcome.err.constData());
}

// The server holds some of the file's polls already, and another station's; a push killed mid-way and run
// again leaves every poll of the file there once, and the other station's as they were.
void TestZeltoCli::pushSendsEveryPollOnceWhereverKilled()
{
    PostgresServer server;
    QString error;
    QVERIFY2(server.start(&error) && server.prepareSchema(&error), qPrintable(error));
    Home home;
    const QString file = home.filePath("history.db");
    constexpr int polls = 6000;
    QVERIFY(EarlierDatabase::writeMinutePolls(file, polls));
    {
        LocalStoragePostgres schema;
        QVERIFY2(schema.open(server.url()), qPrintable(schema.errorText()));
        qint64 z1 = 0;
        qint64 z9 = 0;
        QVERIFY(schema.addDevice({ "2.4.1", "1.0", "Z1", "ZT-500" }, z1));
        QVERIFY(schema.addDevice({ "2.4.1", "1.0", "Z9", "ZT-500" }, z9));
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(1704067200000, Qt::UTC);
        for (const int n : { 1, 2500, 2501 })
            QVERIFY(schema.addPoll(z1, { MeasurementState::Ready, start.addSecs(60 * n) },
                                   { { "CO2", true, n % 100 + 0.25 }, { "T", true, n % 100 + 0.5 } }));
        QVERIFY(schema.addPoll(z9, { MeasurementState::Ready, start }, { { "RH", true, 40.25 } }));
    }
    const QByteArray otherStation = serverRows(server);
    QVERIFY(otherStation.contains("Z9|1704067200000|1|RH|40.25"));
    const QStringList push { "--database", file, "push", server.url() };

    // Poll 1000 waits for a lock this test holds, so the push is still under way when it is killed,
    // however quick the machine.
    const QString gate = QStringLiteral("push-gate");
    const auto closeGate = qScopeGuard([&] { QSqlDatabase::removeDatabase(gate); });
    QSqlDatabase gateSession = server.session(gate);
    QVERIFY2(gateSession.isOpen(), qPrintable(gateSession.lastError().text()));
    QVERIFY(QSqlQuery(gateSession).exec("SELECT pg_advisory_lock(1000)"));
    server.query({ "CREATE FUNCTION zeltra.gate() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
                   "pg_advisory_lock_shared(1000); PERFORM pg_advisory_unlock_shared(1000); RETURN NEW; END $$",
                   "CREATE TRIGGER gate BEFORE INSERT ON zeltra.poll FOR EACH ROW WHEN (NEW.\"time\" >= "
                   "to_timestamp((1704067200000 + 1000 * 60000) / 1000.0)) EXECUTE FUNCTION zeltra.gate()" },
                 &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QProcess process;
    home.start(process, QString(), push);
    QSignalSpy written(&process, &QProcess::readyReadStandardError);
    QByteArray progress;
    while (!progress.contains("%\n") && written.wait(timeoutMs))
        progress += process.readAllStandardError();
    ::kill(pid_t(process.processId()), SIGKILL);
    QVERIFY(process.waitForFinished(30000));
    gateSession.close();
    // Once the killed push's session has let go of the table.
    server.query({ "DROP TRIGGER gate ON zeltra.poll", "DROP FUNCTION zeltra.gate()" }, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const int halfway = server.query({ "select count(*) from zeltra.measurement_metadata" }).value(0).toInt();
    // The four polls the server held, and some of the file's before the gate.
    QVERIFY2(halfway > 4 && halfway < 4 + 1000, qPrintable(QString::number(halfway)));

    const Outcome again = home.run(QString(), push);
    QVERIFY2(again.status == 0, again.err);
    QVERIFY2(again.err.endsWith("100%\n"), again.err);
    QByteArray expected = sqlite(file, rowsQuery.arg(QString())) + '\n' + otherStation.split('\n').last();
    QCOMPARE(serverRows(server), expected);

    const Outcome third = home.run(QString(), QStringList { "--json" } + push);
    QVERIFY2(third.status == 0, third.err);
    QCOMPARE(QJsonDocument::fromJson(third.out).object().value("stored").toInt(), 0);
    QCOMPARE(QJsonDocument::fromJson(third.out).object().value("present").toInt(), polls);
    QCOMPARE(serverRows(server), expected);
}

void TestZeltoCli::pushRefusesWrongRequests_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("no address") << QStringList { "push" } << 2 << "push takes one URL";
    QTest::newRow("a file for an address") << QStringList { "push", "/tmp/other.db" } << 2 << "postgresql://";
    QTest::newRow("a password in the address")
        << QStringList { "push", "postgresql://me:secret@localhost/zeltra" } << 2 << "pgpass";
    QTest::newRow("a server for the file") << QStringList { "--database", "postgresql://me@localhost/zeltra",
                                                            "push", "postgresql://me@localhost/z" }
                                           << 2 << "--database FILE";
    QTest::newRow("no file") << QStringList { "--database", "/nonexistent/m.db", "push",
                                              "postgresql://me@/z?host=/nonexistent" }
                             << 1 << "No measurement database at /nonexistent/m.db";
}

void TestZeltoCli::pushRefusesWrongRequests()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    Home home;
    const Outcome outcome = home.run(QString(), arguments);
    QCOMPARE(outcome.status, status);
    QVERIFY2(outcome.err.contains(message.toUtf8()), outcome.err);
}

QTEST_GUILESS_MAIN(TestZeltoCli)
#include "tst_zeltocli.moc"
