// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commandtable.h"
#include "storage/localstoragesqlite.h"
#include "support/simulatorprocess.h"
#include "support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <grp.h>
#include <unistd.h>

namespace
{

constexpr int commandTimeoutMs = 240000;
// The first poll comes after the synchronisation, slower under the sanitizers.
constexpr int firstPollTimeoutMs = 240000;
// A clone built from scratch by dpkg-buildpackage, slow on a busy machine.
constexpr int packagingTimeoutMs = 1200000;
// The highest exposure systemd-analyze may rate the logging service at.
constexpr double serviceExposureLimit = 3.0;
// A user as systemd makes for DynamicUser=, which no account of the machine has.
constexpr int dynamicUserId = 61184;

const QString applicationId = QStringLiteral(ZELTO_APPLICATION_ID);
// The binary packages, but for their -dbgsym packages.
const QStringList packageNames { QStringLiteral("zelto-tool"), QStringLiteral("zelto-tool-sim") };

// What a program run to its end left behind. The exit code means something only when finished is
// true; after a failed start, a timeout or a crash it is not to be relied on.
struct Result {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs one program and waits for it, without a shell, so arguments need no quoting. QProcess
// collects both output streams while waiting, so a program that writes a lot does not block on a
// full pipe.
Result run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
           const QString &folder = QString(), int timeoutMs = commandTimeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // An empty folder leaves the program in the working directory of the test itself.
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Result result;
    // waitForFinished is false after a timeout and also when the program could not be started; a
    // crash ends in time but is no normal exit. All three count as not finished.
    result.finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    // Killed before the output is read, so what a hanging program wrote so far still reaches the
    // failure message.
    if (!result.finished)
        process.kill();
    result.exitCode = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// Every command of zelto-cli, and every option of the program and of its commands.
QStringList commandTableNames()
{
    QStringList names;
    // Takes the last name of an option, which the tests use as its long form by putting two dashes
    // before it. An option declared as p and port would give port.
    const auto addOptions = [&](const QList<QCommandLineOption> &options) {
        for (const QCommandLineOption &option : options)
            names << option.names().constLast();
    };
    addOptions(CommandTable::globalOptions());
    for (const CliCommand &command : CommandTable::commands()) {
        names << command.name;
        addOptions(command.options);
    }
    return names;
}

// The text of a manual page's section, up to the next one.
QString section(const QString &page, const QString &name)
{
    // The end is searched from start + 1, or the section's own heading would be found again and
    // the text would be empty. A page without the section gives an empty string, which fails the
    // callers' contains checks.
    const int start = page.indexOf("\n.SH " + name + "\n");
    return start < 0 ? QString() : page.mid(start, page.indexOf(QStringLiteral("\n.SH "), start + 1) - start);
}

// The text shown when a check on a program fails: exit code, then standard output, then standard
// error.
QString describe(const Result &result)
{
    return QStringLiteral("exit %1\n%2\n%3").arg(result.exitCode).arg(result.out, result.err);
}

} // namespace

// The packages are built from a clone, the same for every build of the tests: a sanitizer build leaves
// them to the plain one.
#ifdef ZELTRA_HARDENED
#define REQUIRE_PACKAGES() QVERIFY(packaged())
#else
#define REQUIRE_PACKAGES() QSKIP("The plain build checks the packages")
#endif

// Installs the build into a staging folder as a package would, and runs what it installed the way
// a desktop starts it: from a folder of no importance, with no catalogue there.
class tst_Installation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installsFiles_data();
    void installsFiles();
    void desktopEntryIsValid();
    void metainfoIsValid();
    void manualPagesNameEveryOption_data();
    void manualPagesNameEveryOption();
    void bashCompletion_data();
    void bashCompletion();
    void bashCompletionOffersSerialPorts();
    void bashCompletionOfTheOtherPrograms_data();
    void bashCompletionOfTheOtherPrograms();
    void loggerServiceVerifies();
    void loggerServiceIsSandboxed();
    void loggerServiceRuns_data();
    void loggerServiceRuns();
    void commandLine_data();
    void commandLine();
    void startsFromAnywhereOnTheInstalledCatalogue_data();
    void startsFromAnywhereOnTheInstalledCatalogue();
    void passesOverAnotherProgramsSettings();
    void speaksTheUsersLanguage_data();
    void speaksTheUsersLanguage();
    void keepsFileFormatsInEnglish();
    void packagesAsDeb_data();
    void packagesAsDeb();
    void maintainerScriptsHandleTheService();
    void purgeRemovesEnabledInstances();
    void copyrightIsMachineReadable();
    void changelogGivesVersionAndReleases();
    void programsAreHardenedAndStripped_data();
    void programsAreHardenedAndStripped();
    void lintianFindsNothing();
    void packagingIsReproducible();

private:
    // The packages of the build, made once and unpacked, by package name.
    bool packaged();
    // A clone of the commit in folder, built there by dpkg-buildpackage under umask and TZ.
    bool package(const QString &folder, const QString &umask, const QString &timeZone, QString &error) const;
    QString unpackedFile(const QString &package, const QString &path) const;
    // A maintainer script of a package, as dpkg would run it.
    QString controlFile(const QString &package, const QString &name) const;
    // The one file of the packaging's output that matches pattern, or an empty string.
    QString packageFile(const QString &pattern) const;
    QString staged(const QString &path) const { return stage.filePath(QStringLiteral("usr/") + path); }
    // No display, no user folders of the developer's: the environment of a fresh account.
    QProcessEnvironment freshEnvironment() const;
    // The same, with LANG as given and nothing that would override it.
    QProcessEnvironment speaking(const QString &language) const;
    // The logging service's value of key, as installed.
    QString loggerSetting(const QString &key) const;
    // The installed unit in folder, starting the staged zelto-cli; empty if it could not be written.
    QString loggerUnit(const QTemporaryDir &folder) const;

    QTemporaryDir stage;
    QTemporaryDir account;
    QTemporaryDir packages;
    QTemporaryDir unpacked;
    QMap<QString, QString> debs;
    // The source's commit the packages are made of.
    QString commit;
};

void tst_Installation::initTestCase()
{
    QVERIFY(stage.isValid() && account.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), stage.path());
    const Result installed = run(QStringLiteral(ZELTRA_CMAKE),
                                 { QStringLiteral("--install"), QStringLiteral(ZELTRA_BUILD_DIR),
                                   QStringLiteral("--prefix"), QStringLiteral("/usr") },
                                 environment);
    QVERIFY2(installed.finished && installed.exitCode == 0, qPrintable(describe(installed)));
    QVERIFY(QDir(account.path()).mkpath(QStringLiteral("home")));
    // The logging service's user runs the installed programs.
    QVERIFY(QFile::setPermissions(stage.path(),
                                  QFile::permissions(stage.path()) | QFile::ReadGroup | QFile::ExeGroup
                                      | QFile::ReadOther | QFile::ExeOther));
}

QProcessEnvironment tst_Installation::freshEnvironment() const
{
    // Starts from the real environment so that PATH and the library paths still work, then removes
    // or replaces what would tie a program to the developer's session.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these a window program finds no display and no platform chosen for it. A test that
    // needs a window sets QT_QPA_PLATFORM itself.
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    const QString home = account.filePath(QStringLiteral("home"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    // Replaces the system's data folders instead of adding to them, so a catalogue found here can
    // only be the staged one.
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), staged(QStringLiteral("share")));
    return environment;
}

void tst_Installation::installsFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("iconSize");
    QTest::newRow("tool") << "bin/zelto-tool" << 0;
    QTest::newRow("command") << "bin/zelto-cli" << 0;
    QTest::newRow("simulator") << "bin/zeltra-sim" << 0;
    QTest::newRow("catalogue") << "share/zelto-tool/settings.xml" << 0;
    QTest::newRow("desktop entry") << "share/applications/" + applicationId + ".desktop" << 0;
    QTest::newRow("metainfo") << "share/metainfo/" + applicationId + ".metainfo.xml" << 0;
    for (int size : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        QTest::addRow("icon %d", size)
            << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(applicationId) << size;
    }
    QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/" + applicationId + ".svg" << 0;
    QTest::newRow("manual page of the tool") << "share/man/man1/zelto-tool.1.gz" << 0;
    QTest::newRow("manual page of the command") << "share/man/man1/zelto-cli.1.gz" << 0;
    for (const char *program : { "zelto-cli", "zelto-tool", "zeltra-sim" })
        QTest::addRow("bash completion of %s", program)
            << QStringLiteral("share/bash-completion/completions/") + program << 0;
    QTest::newRow("manual page of the simulator") << "share/man/man1/zeltra-sim.1.gz" << 0;
    QTest::newRow("logging service") << "lib/systemd/system/zelto-logger@.service" << 0;
    QTest::newRow("logging services' target") << "lib/systemd/system/zelto-logger.target" << 0;
}

void tst_Installation::installsFiles()
{
    QFETCH(QString, path);
    QFETCH(int, iconSize);
    const QFileInfo file(staged(path));
    QVERIFY2(file.isFile(), qPrintable(file.filePath()));
    // Being a file is enough for the rest; programs must also be executable.
    if (path.startsWith(QLatin1String("bin/")))
        QVERIFY(file.isExecutable());
    // QImageReader takes the size from the file without decoding the picture through QImage. An
    // unreadable icon gives an invalid size, which equals none of the expected ones.
    if (iconSize > 0)
        QCOMPARE(QImageReader(file.filePath()).size(), QSize(iconSize, iconSize));
}

void tst_Installation::desktopEntryIsValid()
{
    const QString entry = staged("share/applications/" + applicationId + ".desktop");
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing (desktop-file-utils)");
    const Result validated = run(validator, { entry }, QProcessEnvironment::systemEnvironment());
    QVERIFY2(validated.finished && validated.exitCode == 0 && validated.out.isEmpty(),
             qPrintable(describe(validated)));

    // What the menu starts and shows must be what was installed.
    QSettings desktop(entry, QSettings::IniFormat);
    desktop.beginGroup(QStringLiteral("Desktop Entry"));
    QVERIFY(QFileInfo(staged("bin/" + desktop.value(QStringLiteral("Exec")).toString())).isExecutable());
    QCOMPARE(desktop.value(QStringLiteral("Icon")).toString(), applicationId);
    QCOMPARE(desktop.value(QStringLiteral("Terminal")).toString(), QString("false"));
    // A German menu shows German.
    const QString text = QString::fromUtf8(TestFiles::readAll(entry));
    for (const char *key : { "Comment", "GenericName", "Keywords" }) {
        const auto value = [&](const QString &name) {
            return QRegularExpression("^" + QRegularExpression::escape(name) + "=(.+)$",
                                      QRegularExpression::MultilineOption)
                .match(text)
                .captured(1);
        };
        const QString german = value(key + QStringLiteral("[de]"));
        QVERIFY2(!german.isEmpty() && german != value(key), key);
    }
    QVERIFY(text.contains(QLatin1String("\nName[de]=Zelto Tool\n")));
}

void tst_Installation::metainfoIsValid()
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    QVERIFY2(!validator.isEmpty(), "appstreamcli is missing (appstream)");
    const Result validated
        = run(validator,
              { QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"),
                staged("share/metainfo/" + applicationId + ".metainfo.xml") },
              QProcessEnvironment::systemEnvironment());
    QVERIFY2(validated.finished && validated.exitCode == 0, qPrintable(describe(validated)));
    // Not even a pedantic note (such as an upper-case letter in the id, or no releases).
    QVERIFY2(!validated.out.contains(
                 QRegularExpression(QStringLiteral("^[EWIP]: "), QRegularExpression::MultilineOption)),
             qPrintable(validated.out));

    // German beside each English text; the screenshot is one of the source's, at its size.
    QFile metainfo(staged("share/metainfo/" + applicationId + ".metainfo.xml"));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    QMap<QString, int> german;
    QMap<QString, int> english;
    QStringList images;
    QXmlStreamReader reader(&metainfo);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = reader.name().toString();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (name == QLatin1String("image"))
            images << attributes.value("width").toString() + 'x' + attributes.value("height").toString() + ' '
                    + reader.readElementText();
        else if (attributes.value("xml:lang") == QLatin1String("de"))
            ++german[name];
        else if (QStringList { "name", "summary", "p", "caption" }.contains(name))
            ++english[name];
    }
    QVERIFY(!reader.hasError());
    QVERIFY(english.value(QStringLiteral("p")) >= 2);
    QCOMPARE(german, english);
    QCOMPARE(images.size(), 1);
    const QRegularExpressionMatch image
        = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+) https://\\S+/([^/]+\\.png)$"))
              .match(images.first());
    QVERIFY2(image.hasMatch(), qPrintable(images.first()));
    const QString shot = QStringLiteral(ZELTRA_SOURCE_DIR "/share/screenshots/") + image.captured(3);
    QCOMPARE(QImageReader(shot).size(), QSize(image.captured(1).toInt(), image.captured(2).toInt()));
}

void tst_Installation::manualPagesNameEveryOption_data()
{
    QTest::addColumn<QString>("program");
    // The simulator reads no preferences, database nor catalogue.
    QTest::addColumn<bool>("usesTheFiles");
    QTest::newRow("tool") << "zelto-tool" << true;
    QTest::newRow("command") << "zelto-cli" << true;
    QTest::newRow("simulator") << "zeltra-sim" << false;
}

// Rendered without a warning, and every option and command of the program is in its page.
void tst_Installation::manualPagesNameEveryOption()
{
    QFETCH(QString, program);
    QFETCH(bool, usesTheFiles);
    const QString page = staged("share/man/man1/" + program + ".1.gz");
    // The page is installed compressed; -dc writes the text to standard output and leaves the
    // staged file as it is.
    const Result unpacked = run(QStringLiteral("gzip"), { QStringLiteral("-dc"), page },
                                QProcessEnvironment::systemEnvironment());
    QVERIFY2(unpacked.finished && unpacked.exitCode == 0, qPrintable(describe(unpacked)));
    // The title line has the program's name in capitals, an empty date and the program's version.
    // The version is escaped because its dots would otherwise match any character.
    QVERIFY(unpacked.out.contains(QRegularExpression("^\\.TH " + program.toUpper() + " 1 \"\" \"Zelto Tool "
                                                         + QRegularExpression::escape(ZELTO_VERSION) + "\"",
                                                     QRegularExpression::MultilineOption)));
    QTemporaryDir folder;
    QVERIFY(TestFiles::writeFile(folder.filePath("page.1"), unpacked.out.toUtf8()));
    // A fixed UTF-8 locale keeps the rendering the same on every machine.
    QProcessEnvironment utf8 = QProcessEnvironment::systemEnvironment();
    utf8.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // -ww turns on every warning and -z drops the rendered page, so anything on standard error is
    // a complaint about the page.
    const Result rendered
        = run(QStringLiteral("groff"), { "-man", "-Tutf8", "-ww", "-z", folder.filePath("page.1") }, utf8);
    QVERIFY2(rendered.finished && rendered.exitCode == 0 && rendered.err.isEmpty(),
             qPrintable(describe(rendered)));

    QStringList names;
    // The command's names come straight from the table it is built on. The other two programs are
    // asked for their help, and the long options are picked out of that text.
    if (program == QLatin1String("zelto-cli")) {
        names = commandTableNames();
    } else {
        const Result help = run(staged("bin/" + program), { QStringLiteral("--help") }, freshEnvironment());
        QVERIFY2(help.finished && help.exitCode == 0, qPrintable(describe(help)));
        // Captures the name without its dashes: --connect gives connect.
        const QRegularExpression option(QStringLiteral("--([a-z][a-z-]*)"));
        for (auto match = option.globalMatch(help.out); match.hasNext();)
            names << match.next().captured(1);
    }
    // Guards the loop below, which would pass without checking anything if the table or the help
    // text gave no names.
    QVERIFY(names.size() > 3);
    // Dashes are written \- in the page.
    const QString text = QString(unpacked.out).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    // Whole words only, so that port is not taken as described because export is.
    for (const QString &name : qAsConst(names))
        QVERIFY2(text.contains(QRegularExpression("\\b" + QRegularExpression::escape(name) + "\\b")),
                 qPrintable(name + " is not in the manual page of " + program));
    if (!usesTheFiles)
        return;
    // What a person looks up: the variables read, and the files used.
    const QString environment = section(text, "ENVIRONMENT");
    for (const char *variable : { "TZ", "PGPASSWORD", "PGPASSFILE", "QT_LOGGING_RULES" })
        QVERIFY2(environment.contains(variable), variable);
    const QString files = section(text, "FILES");
    for (const char *file :
         { "~/.config/Keldane/Zelto tool.conf", "~/.local/share/zelto-tool/measurements.db", "settings.xml" })
        QVERIFY2(files.contains(file), file);
}

void tst_Installation::bashCompletion_data()
{
    QTest::addColumn<QStringList>("words");
    // What the completion must offer, all of it ("" for nothing at all), and what it must not.
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("notOffered");
    QStringList commands;
    QStringList global;
    for (const QCommandLineOption &option : CommandTable::globalOptions())
        global << "--" + option.names().constLast();
    for (const CliCommand &command : CommandTable::commands()) {
        commands << command.name;
        QStringList options = global;
        for (const QCommandLineOption &option : command.options)
            options << "--" + option.names().constLast();
        QTest::addRow("options of %s", qPrintable(command.name))
            << QStringList { command.name, "--" } << options << QStringList();
    }
    QTest::newRow("commands") << QStringList { "" } << commands << QStringList { "--port" };
    QTest::newRow("commands after global options")
        << QStringList { "--port", "/dev/ttyUSB0", "--json", "e" } << QStringList { "erase-log", "export" }
        << QStringList { "info" };
    QTest::newRow("a command's help")
        << QStringList { "help", "ex" } << QStringList { "export" } << QStringList();
    QTest::newRow("a profile to apply")
        << QStringList { "apply", "sta" } << QStringList { "station.profile" } << QStringList();
    QTest::newRow("a file for an option's value") << QStringList { "--json", "export", "--output", "st" }
                                                  << QStringList { "station.profile" } << QStringList();
    QTest::newRow("choices") << QStringList { "measure", "--units", "" } << QStringList { "ppm", "ugm3" }
                             << QStringList { "station.profile" };
    QTest::newRow("nothing for a number")
        << QStringList { "measure", "--count", "" } << QStringList { "" } << QStringList();
    QTest::newRow("a port that is a file")
        << QStringList { "--port", "PTS/tty" } << QStringList { "PTS/ttyFake" } << QStringList();
    QTest::newRow("aliases to get") << QStringList { "--catalogue", "CATALOGUE", "get", "" }
                                    << QStringList { "ALIASES" } << QStringList();
    QTest::newRow("the database's devices")
        << QStringList { "--database", "DATABASE", "export", "--device", "" } << QStringList { "Z1", "Z2" }
        << QStringList();
    QTest::newRow("the device's stored names")
        << QStringList { "--database", "DATABASE", "export", "--device", "Z2", "--types", "" }
        << QStringList { "CO2", "T" } << QStringList { "RH" };
    QTest::newRow("every stored name after one listed")
        << QStringList { "export", "--database", "DATABASE", "--types", "T," }
        << QStringList { "T,CO2", "T,RH", "T,T" } << QStringList { "CO2" };
    QTest::newRow("no database, no serials")
        << QStringList { "--database", "missing.db", "export", "--device", "" } << QStringList { "" }
        << QStringList();
    QTest::newRow("aliases to set, catalogue after the command")
        << QStringList { "set", "--catalogue", "CATALOGUE", "co" } << QStringList { "co2_gain=" }
        << QStringList { "site=" };
}

// The installed completion, sourced by bash and asked as the shell asks it, in a folder with one file.
void tst_Installation::bashCompletion()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, notOffered);
    QTemporaryDir folder;
    QVERIFY(TestFiles::writeFile(folder.filePath("station.profile"), "site=Hill 7\n"));
    QVERIFY(QDir(folder.path()).mkpath("pts"));
    QVERIFY(TestFiles::writeFile(folder.filePath("pts/ttyFake"), ""));
    const QString catalogue = staged("share/zelto-tool/settings.xml");
    {
        // Two devices, the second with two stored names, the first with one.
        LocalStorageSqlite storage;
        qint64 first = 0;
        qint64 second = 0;
        QVERIFY(storage.open(folder.filePath("polls.db")));
        QVERIFY(storage.addDevice({ "2.4.1", "1.0", "Z1", "ZT-500" }, first));
        QVERIFY(storage.addDevice({ "2.4.1", "1.0", "Z2", "ZT-500" }, second));
        const QDateTime time(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC);
        QVERIFY(storage.addPoll(first, { MeasurementState::Ready, time }, { { "RH", true, 50 } }));
        QVERIFY(storage.addPoll(second, { MeasurementState::Ready, time },
                                { { "CO2", true, 400.0 }, { "T", true, 20.0 } }));
    }
    words.replaceInStrings("DATABASE", folder.filePath("polls.db"));
    words.replaceInStrings("PTS", folder.filePath("pts"));
    offered.replaceInStrings("PTS", folder.filePath("pts"));
    words.replaceInStrings("CATALOGUE", catalogue);
    if (offered == QStringList { "ALIASES" }) {
        const Result aliases = run(QStringLiteral("python3"),
                                   { "-c",
                                     "import sys,xml.etree.ElementTree as t\n"
                                     "print(' '.join(sorted({i.get('alias') for i in "
                                     "t.parse(sys.argv[1]).iter('ConfigurationItem')})))",
                                     catalogue },
                                   QProcessEnvironment::systemEnvironment());
        offered = aliases.out.trimmed().split(' ');
        QVERIFY(offered.size() > 3);
    }

    const Result completed
        = run(QStringLiteral("bash"),
              QStringList { "-c",
                            "source \"$0\"; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _zelto_cli; "
                            "printf '%s\\n' \"${COMPREPLY[@]}\"",
                            staged("share/bash-completion/completions/zelto-cli"), staged("bin/zelto-cli") }
                  + words,
              freshEnvironment(), folder.path());

    QVERIFY2(completed.finished && completed.exitCode == 0 && completed.err.isEmpty(),
             qPrintable(describe(completed)));
    const QStringList replies = completed.out.split('\n', Qt::SkipEmptyParts);
    if (offered == QStringList { "" })
        QVERIFY2(replies.isEmpty(), qPrintable(completed.out));
    for (const QString &reply : qAsConst(offered)) {
        if (!reply.isEmpty())
            QVERIFY2(replies.contains(reply), qPrintable(reply + " not in\n" + completed.out));
    }
    for (const QString &reply : qAsConst(notOffered))
        QVERIFY2(!replies.contains(reply), qPrintable(reply + " in\n" + completed.out));
}

// The serial ports the system has, as a person lists them.
void tst_Installation::bashCompletionOffersSerialPorts()
{
    // The expected ports are listed by Python's glob, independent of the completion. A port may
    // appear twice, under its by-id link and under its tty name, and both are expected.
    const Result listed
        = run(QStringLiteral("python3"),
              { "-c",
                "import glob\n"
                "for p in ['/dev/serial/by-id/*','/dev/ttyUSB*','/dev/ttyACM*','/dev/ttyAMA*',"
                "'/dev/ttyS*','/dev/rfcomm*']:\n"
                "  for f in sorted(glob.glob(p)): print(f)" },
              QProcessEnvironment::systemEnvironment());
    const Result completed = run(QStringLiteral("bash"),
                                 { "-c",
                                   "source \"$0\"; COMP_WORDS=(zelto-cli --port ''); COMP_CWORD=2; "
                                   "_zelto_cli; printf '%s\\n' \"${COMPREPLY[@]}\"",
                                   staged("share/bash-completion/completions/zelto-cli") },
                                 freshEnvironment());
    // Checked before the skip below, so the completion has to run without failing even on a
    // machine that has no port.
    QVERIFY2(completed.finished && completed.exitCode == 0, qPrintable(describe(completed)));
    QStringList expected = listed.out.split('\n', Qt::SkipEmptyParts);
    QStringList replies = completed.out.split('\n', Qt::SkipEmptyParts);
    if (expected.isEmpty())
        QSKIP("This machine has no serial port");
    // Both sides are sorted because the order of the replies is of no importance; duplicates still
    // count.
    expected.sort();
    replies.sort();
    QCOMPARE(replies, expected);
}

void tst_Installation::bashCompletionOfTheOtherPrograms_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("words");
    // What the completion must offer, all of it ("" for nothing at all; "OPTIONS" for those --help lists).
    QTest::addColumn<QStringList>("offered");
    for (const char *program : { "zelto-tool", "zeltra-sim" })
        QTest::addRow("options of %s", program)
            << program << QStringList { "--" } << QStringList { "OPTIONS" };
    QTest::newRow("an option") << "zeltra-sim" << QStringList { "--floo" }
                               << QStringList { "--flood", "--flood-only" };
    QTest::newRow("a catalogue file")
        << "zelto-tool" << QStringList { "--catalogue", "sta" } << QStringList { "station.profile" };
    QTest::newRow("a screenshot after another option")
        << "zelto-tool" << QStringList { "--connect", "--screenshot", "" }
        << QStringList { "pts", "station.profile" };
    QTest::newRow("a port that is a file")
        << "zelto-tool" << QStringList { "--port", "PTS/tty" } << QStringList { "PTS/ttyFake" };
    QTest::newRow("the dump folder") << "zeltra-sim" << QStringList { "--dump-dir", "p" }
                                     << QStringList { "pts" };
    QTest::newRow("nothing for a number")
        << "zeltra-sim" << QStringList { "--seed", "" } << QStringList { "" };
}

// As the shell asks it, from the installed programs' own help, in a folder with a file and a folder.
void tst_Installation::bashCompletionOfTheOtherPrograms()
{
    QFETCH(QString, program);
    QFETCH(QStringList, words);
    QFETCH(QStringList, offered);
    QTemporaryDir folder;
    QVERIFY(TestFiles::writeFile(folder.filePath("station.profile"), "site=Hill 7\n"));
    QVERIFY(QDir(folder.path()).mkpath("pts") && TestFiles::writeFile(folder.filePath("pts/ttyFake"), ""));
    words.replaceInStrings("PTS", folder.filePath("pts"));
    offered.replaceInStrings("PTS", folder.filePath("pts"));
    if (offered == QStringList { "OPTIONS" }) {
        const Result help = run(staged("bin/" + program), { QStringLiteral("--help") }, freshEnvironment());
        offered.clear();
        const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
        for (auto match = option.globalMatch(help.out); match.hasNext();)
            offered << match.next().captured();
        QVERIFY2(offered.contains("--version") && offered.contains("--help"), qPrintable(help.out));
    }

    const Result completed = run(
        QStringLiteral("bash"),
        QStringList { "-c",
                      "source \"$0\"; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _zelto_options \"$1\"; "
                      "printf '%s\\n' \"${COMPREPLY[@]}\"",
                      staged("share/bash-completion/completions/" + program), staged("bin/" + program) }
            + words,
        freshEnvironment(), folder.path());

    QVERIFY2(completed.finished && completed.exitCode == 0 && completed.err.isEmpty(),
             qPrintable(describe(completed)));
    QStringList replies = completed.out.split('\n', Qt::SkipEmptyParts);
    if (offered == QStringList { "" })
        QVERIFY2(replies.isEmpty(), qPrintable(completed.out));
    offered.removeDuplicates();
    offered.sort();
    replies.sort();
    if (offered != QStringList { "" })
        QCOMPARE(replies, offered);
}

QString tst_Installation::loggerSetting(const QString &key) const
{
    const QString unit
        = QString::fromUtf8(TestFiles::readAll(staged("lib/systemd/system/zelto-logger@.service")));
    // Takes the first line that starts with key= and returns the rest of it. A key that is missing
    // gives an empty string, which fails the comparisons made with it.
    const QRegularExpression line("^" + key + "=(.*)$", QRegularExpression::MultilineOption);
    return line.match(unit).captured(1);
}

QString tst_Installation::loggerUnit(const QTemporaryDir &folder) const
{
    const QString unit = folder.filePath(QStringLiteral("zelto-logger@.service"));
    QByteArray text = TestFiles::readAll(staged("lib/systemd/system/zelto-logger@.service"));
    if (!text.contains("\nExecStart=zelto-cli "))
        return QString();
    text.replace("\nExecStart=zelto-cli ", "\nExecStart=" + staged("bin/zelto-cli").toUtf8() + ' ');
    return TestFiles::writeFile(unit, text) ? unit : QString();
}

// As systemd reads it, with the installed manual page it names and the installed program it starts, wherever
// the unit finds it.
void tst_Installation::loggerServiceVerifies()
{
    const QString verifier = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    QVERIFY2(!verifier.isEmpty(), "systemd-analyze is missing (systemd)");
    QTemporaryDir folder;
    const QString unit = loggerUnit(folder);
    QVERIFY(!unit.isEmpty());
    QVERIFY(QFile::copy(staged("lib/systemd/system/zelto-logger.target"),
                        folder.filePath(QStringLiteral("zelto-logger.target"))));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MANPATH"), staged("share/man"));

    const Result verified = run(verifier, { QStringLiteral("verify"), unit }, environment);

    QVERIFY2(verified.finished && verified.exitCode == 0 && verified.err.isEmpty() && verified.out.isEmpty(),
             qPrintable(describe(verified)));
    QCOMPARE(loggerSetting("Restart"), QString("on-failure"));
    QCOMPARE(loggerSetting("SupplementaryGroups"), QString("dialout"));
}

// Rated as systemd-analyze rates a unit, with the serial port the one device it is given.
void tst_Installation::loggerServiceIsSandboxed()
{
    QTemporaryDir folder;
    const QString unit = loggerUnit(folder);
    QVERIFY(!unit.isEmpty());
    const Result rated = run(QStringLiteral("systemd-analyze"),
                             { QStringLiteral("security"), QStringLiteral("--offline=yes"), unit },
                             QProcessEnvironment::systemEnvironment());
    QVERIFY2(rated.finished, qPrintable(describe(rated)));
    const QRegularExpressionMatch figure
        = QRegularExpression(QStringLiteral("Overall exposure level for \\S+: (\\d+\\.\\d+) "))
              .match(rated.out);
    QVERIFY2(figure.hasMatch(), qPrintable(describe(rated)));
    QVERIFY2(figure.captured(1).toDouble() <= serviceExposureLimit, qPrintable(rated.out));
    QCOMPARE(loggerSetting("DeviceAllow"), QString("/dev/%I rw"));
    QCOMPARE(loggerSetting("BindPaths"), QString("/dev/%I"));
}

void tst_Installation::loggerServiceRuns_data()
{
    // Extra arguments for the simulated device; exitCode is what the service's program must then
    // end with.
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("polls until stopped") << QStringList() << 0;
    // Not a clean end: systemd starts it again.
    QTest::newRow("silent device fails") << QStringList { "--silent" } << 3;
}

// The service's command line, environment and umask, as systemd fills them in for the simulator's port;
// as root, as the service's user: one of no account, in the group of serial ports, without privileges.
void tst_Installation::loggerServiceRuns()
{
    QFETCH(QStringList, simulator);
    QFETCH(int, exitCode);
    SimulatorProcess device;
    QTemporaryDir state;
    QStringList user;
    if (::geteuid() == 0) {
        const group *dialout = ::getgrnam("dialout");
        QVERIFY(dialout);
        // Its port is that user's, as a serial port is the dialout group's.
        QVERIFY(device.startAs(dynamicUserId, dynamicUserId, simulator));
        QVERIFY(::chown(qPrintable(state.path()), dynamicUserId, dynamicUserId) == 0);
        user = QStringList { QStringLiteral("setpriv"),
                             QStringLiteral("--reuid=%1").arg(dynamicUserId),
                             QStringLiteral("--regid=%1").arg(dynamicUserId),
                             QStringLiteral("--groups=%1").arg(dialout->gr_gid),
                             QStringLiteral("--no-new-privs"),
                             QStringLiteral("--inh-caps=-all"),
                             QStringLiteral("--bounding-set=-all") };
    } else {
        QVERIFY(device.start(simulator));
    }
    const QString port = device.portPath();
    const auto filled
        = [&](QString text) { return text.replace("/dev/%I", port).replace("%S", state.path()); };
    QStringList command = filled(loggerSetting("ExecStart")).split(' ');
    QCOMPARE(command.takeFirst(), QString("zelto-cli"));
    QProcessEnvironment environment = freshEnvironment();
    for (const QString &variable : filled(loggerSetting("Environment")).split(' '))
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    QProcess service;
    service.setProcessEnvironment(environment);
    service.start(QStringLiteral("sh"),
                  QStringList { QStringLiteral("-c"), QStringLiteral("umask \"$0\" && exec \"$@\""),
                                loggerSetting("UMask") }
                      + user + QStringList { staged("bin/zelto-cli") } + command);
    QByteArray polls;
    while (exitCode == 0 && !polls.contains('\n') && service.waitForReadyRead(firstPollTimeoutMs))
        polls += service.readAllStandardOutput();

    // Never 0, which would be this test's own process group.
    if (exitCode == 0 && service.processId() > 0)
        ::kill(pid_t(service.processId()), SIGTERM);

    QVERIFY(service.waitForFinished(firstPollTimeoutMs));
    QCOMPARE(service.exitStatus(), QProcess::NormalExit);
    QVERIFY2(service.exitCode() == exitCode, service.readAllStandardError());
    if (exitCode != 0)
        return;
    QVERIFY2(polls.contains(" CO2="), polls);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("logger"));
    db.setDatabaseName(state.filePath("zelto-logger/zelto-tool/measurements.db"));
    QVERIFY(db.open());
    QSqlQuery stored(QStringLiteral("select count(*) from measurement_metadata"), db);
    QVERIFY(stored.next());
    QVERIFY(stored.value(0).toInt() >= 1);
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("logger"));
}

void tst_Installation::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Texts that must appear on each stream. An empty list is strict: it asks for nothing at all
    // on that stream.
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QStringList>("err");

    const QString catalogue = "Device catalogue: " + staged("share/zelto-tool/settings.xml");
    // The macro is a string literal and is joined to its neighbours when compiled.
    QTest::newRow("version") << QStringList { "--version" } << 0
                             << QStringList { "zelto-tool " ZELTO_VERSION "\n" } << QStringList();
    QTest::newRow("Qt's own option") << QStringList { "-style", "Fusion", "--version" } << 0
                                     << QStringList { "zelto-tool " ZELTO_VERSION "\n" } << QStringList();
    QTest::newRow("help names the installed catalogue")
        << QStringList { "--help" } << 0 << QStringList { "Usage:", "--catalogue <FILE>", catalogue }
        << QStringList();
    // The help names the catalogue given on the command line instead of the installed one.
    QTest::newRow("help names the chosen catalogue")
        << QStringList { "--catalogue", "/srv/zeltra.xml", "-h" } << 0
        << QStringList { "Device catalogue: /srv/zeltra.xml" } << QStringList();
    // Mistakes in the arguments end with 2 and put the reason and the usage on standard error,
    // leaving standard output empty. The two rows after this follow the same rule.
    QTest::newRow("unknown option") << QStringList { "--colour" } << 2 << QStringList()
                                    << QStringList { "Unknown option 'colour'.", "Usage:" };
    QTest::newRow("missing value") << QStringList { "--connect", "--port" } << 2 << QStringList()
                                   << QStringList { "Missing value after '--port'.", "Usage:" };
    QTest::newRow("stray argument") << QStringList { "measurements.db" } << 2 << QStringList()
                                    << QStringList { "Unexpected argument 'measurements.db'.", "Usage:" };
    // Valid arguments but no display: 1 instead of 2, and the message points to the command that
    // works without a window.
    QTest::newRow("no display") << QStringList { "--connect" } << 1 << QStringList()
                                << QStringList { "no display to show the window on", "zelto-cli" };
}

// All without a display: none of these may need one.
void tst_Installation::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);
    // An empty working folder, so that no catalogue can be picked up from there.
    const QTemporaryDir empty;
    const Result result = run(staged("bin/zelto-tool"), arguments, freshEnvironment(), empty.path());
    QVERIFY2(result.finished && result.exitCode == exitCode, qPrintable(describe(result)));
    if (out.isEmpty())
        QCOMPARE(result.out, QString());
    if (err.isEmpty())
        QCOMPARE(result.err, QString());
    for (const QString &text : qAsConst(out))
        QVERIFY2(result.out.contains(text), qPrintable(text + " not in\n" + result.out));
    for (const QString &text : qAsConst(err))
        QVERIFY2(result.err.contains(text), qPrintable(text + " not in\n" + result.err));
}

void tst_Installation::startsFromAnywhereOnTheInstalledCatalogue_data()
{
    QTest::addColumn<QString>("storedServer");
    QTest::newRow("fresh account") << QString();
    // Dropped at reading with a warning, never waited on in a box.
    QTest::newRow("stored server address with a password") << "postgresql://station:secret@127.0.0.1:1/zeltra";
}

void tst_Installation::startsFromAnywhereOnTheInstalledCatalogue()
{
    QFETCH(QString, storedServer);
    SimulatorProcess simulator;
    QVERIFY(simulator.start());
    const QTemporaryDir empty;
    const QString screenshot = account.filePath(QStringLiteral("shot.png"));
    QProcessEnvironment environment = freshEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}: %{message}"));
    const QString preferencesFile
        = environment.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Keldane/Zelto tool.conf");
    if (!storedServer.isEmpty()) {
        QSettings stored(preferencesFile, QSettings::IniFormat);
        stored.setValue(QStringLiteral("measurement database"), QStringLiteral("server"));
        stored.setValue(QStringLiteral("measurement server"), storedServer);
    }

    const Result result = run(staged("bin/zelto-tool"),
                              { QStringLiteral("--port"), simulator.portPath(), QStringLiteral("--connect"),
                                QStringLiteral("--screenshot"), screenshot },
                              environment, empty.path(), firstPollTimeoutMs);
    QVERIFY2(result.finished && result.exitCode == 0, qPrintable(describe(result)));
    QVERIFY(QFileInfo(screenshot).size() > 0);
    // A normal run says nothing of its own on stderr.
    QVERIFY2(!result.err.contains(QStringLiteral("zeltra.")), qPrintable(result.err));
    QCOMPARE(result.err.count(QStringLiteral("held a password")), storedServer.isEmpty() ? 0 : 1);
    QFile written(preferencesFile);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(!written.readAll().contains("secret"));

    // The configuration of the installed catalogue's model was read from the device.
    const QByteArray received = simulator.received();
    for (const char *alias : { "site", "meas_interval", "co2_gain" })
        QVERIFY2(received.contains(QByteArray("show ") + alias + "\r\n"), alias);

    const QString dataFolder
        = environment.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/zelto-tool");
    const QString database = dataFolder + QStringLiteral("/measurements.db");
    QVERIFY2(QFileInfo(database).isFile(), qPrintable(database));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("installed"));
        db.setDatabaseName(database);
        QVERIFY(db.open());
        QSqlQuery polls(QStringLiteral("select count(*) from measurement_metadata"), db);
        QVERIFY(polls.next());
        QVERIFY(polls.value(0).toInt() >= 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("installed"));

    const QSettings preferences(preferencesFile, QSettings::IniFormat);
    QCOMPARE(preferences.value(QStringLiteral("local storage path")).toString(), dataFolder);
    QVERIFY(QDir(empty.path()).isEmpty());
}

// A launcher starts the programs in the home folder, where another program may keep a settings.xml.
void tst_Installation::passesOverAnotherProgramsSettings()
{
    const QTemporaryDir folder;
    const QString foreign = folder.filePath(QStringLiteral("settings.xml"));
    // Well-formed XML with the right file name, so only its root element shows that it is no
    // catalogue.
    QVERIFY(TestFiles::writeFile(foreign, "<?xml version=\"1.0\"?>\n<settings theme=\"dark\"/>\n"));
    const QString warning
        = "Passing over " + foreign + ": it is not a device catalogue (its root element is settings).";

    const Result help
        = run(staged("bin/zelto-tool"), { QStringLiteral("--help") }, freshEnvironment(), folder.path());
    QVERIFY2(help.finished && help.exitCode == 0, qPrintable(describe(help)));
    QVERIFY2(help.out.contains("Device catalogue: " + staged("share/zelto-tool/settings.xml")),
             qPrintable(help.out));
    // Exactly once: a second search for the catalogue in the same run must not repeat the warning.
    QCOMPARE(help.err.count(warning), 1);

    SimulatorProcess simulator;
    QVERIFY(simulator.start());
    // The command has to pass over the file too, and then use the installed catalogue for a real
    // exchange with a device.
    const Result get = run(staged("bin/zelto-cli"),
                           { QStringLiteral("--port"), simulator.portPath(), QStringLiteral("get") },
                           freshEnvironment(), folder.path());
    QVERIFY2(get.finished && get.exitCode == 0, qPrintable(describe(get)));
    QVERIFY2(get.out.contains(QLatin1String("meas_interval=")), qPrintable(get.out));
    QCOMPARE(get.err.count(warning), 1);
}

QProcessEnvironment tst_Installation::speaking(const QString &language) const
{
    QProcessEnvironment environment = freshEnvironment();
    // Each of these would win over LANG, for the messages or for the character encoding, and the
    // developer's session may have any of them set.
    for (const char *name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), language);
    return environment;
}

void tst_Installation::speaksTheUsersLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    const QStringList help { QStringLiteral("--help") };
    QTest::newRow("command line in German")
        << "de_DE.UTF-8"
        << "zelto-cli"
        << QStringList { "Aufruf: zelto-cli [OPTIONEN] BEFEHL [ARGUMENTE]", "Rückgabewert: 0 erledigt",
                         "die Messdatenbank: eine SQLite-Datei" }
        << help << 0;
    // Qt's own texts, the parser's, come from Qt's translations.
    QTest::newRow("window's options in German")
        << "de_DE.UTF-8"
        << "zelto-tool"
        << QStringList { "Konfigurations- und Datenwerkzeug für Zeltra-Luftgütetransmitter.",
                         "Gerätekatalog: ", "Diese Hilfe zeigen und beenden.", "Aufruf: ", "Optionen:" }
        << help << 0;
    QTest::newRow("a command's synopsis in German")
        << "de_DE.UTF-8"
        << "zelto-cli" << QStringList { "Aufruf: zelto-cli [OPTIONEN] export --from ISO" }
        << QStringList { QStringLiteral("help"), QStringLiteral("export") } << 0;
    QTest::newRow("German of Austria") << "de_AT.UTF-8"
                                       << "zelto-cli" << QStringList { "Aufruf: zelto-cli" } << help << 0;
    QTest::newRow("English in the C locale")
        << "C.UTF-8"
        << "zelto-cli" << QStringList { "Usage: zelto-cli [OPTIONS] COMMAND [ARGS]", "Exit status:" } << help
        << 0;
    // Qt's own texts are French there.
    QTest::newRow("English without a translation")
        << "fr_FR.UTF-8"
        << "zelto-tool"
        << QStringList { "Configuration and data tool for Zeltra air-quality transmitters.",
                         "Show this help and exit." }
        << help << 0;
    // The storage's own messages, before any server is asked.
    QTest::newRow("server address refused in German")
        << "de_DE.UTF-8"
        << "zelto-cli"
        << QStringList { "Falscher Wert bogus für sslmode in der Serveradresse "
                         "postgresql://station@localhost/zeltra?sslmode=bogus: einer von disable" }
        << QStringLiteral(
               "--database postgresql://station@localhost/zeltra?sslmode=bogus export --from 2020-01-01 "
               "--to 2020-01-02")
               .split(QLatin1Char(' '))
        << 2;
}

void tst_Installation::speaksTheUsersLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, program);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    // Not through run(), because the two streams are read as one here and decoded as UTF-8,
    // whatever the locale of the test itself.
    QProcess process;
    process.setProcessEnvironment(speaking(language));
    // Help goes to standard output and the refused address to standard error; merged, both kinds
    // of row are searched the same way.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(staged("bin/" + program), arguments);
    QVERIFY(process.waitForFinished(commandTimeoutMs));
    QCOMPARE(process.exitCode(), status);
    // What a terminal of that language shows: UTF-8.
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString &text : qAsConst(texts))
        QVERIFY2(help.contains(text), qPrintable(text + " not in\n" + help));
}

// Scripts and files rely on them: JSON keys, profile aliases and CSV titles are the same in German.
void tst_Installation::keepsFileFormatsInEnglish()
{
    SimulatorProcess simulator;
    QVERIFY(simulator.start());
    const QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("measurements.db"));
    // The JSON keys found for each language.
    QMap<QString, QStringList> keys;
    for (const QString &language : { QStringLiteral("C.UTF-8"), QStringLiteral("de_DE.UTF-8") }) {
        const Result info = run(staged("bin/zelto-cli"), { "--port", simulator.portPath(), "--json", "info" },
                                speaking(language), folder.path());
        QVERIFY2(info.finished && info.exitCode == 0, qPrintable(describe(info)));
        // Only the names of the keys are compared, as values may well be in the user's language.
        // QJsonObject gives its keys sorted, so their order in the output does not matter.
        keys[language] = QJsonDocument::fromJson(info.out.toUtf8()).object().keys();
        // Output that is no JSON gives no keys, and two empty lists would be equal; a known key
        // rules that out.
        QVERIFY2(keys[language].contains(QLatin1String("serial")), qPrintable(info.out));
    }
    QCOMPARE(keys.value(QStringLiteral("de_DE.UTF-8")), keys.value(QStringLiteral("C.UTF-8")));

    const QProcessEnvironment german = speaking(QStringLiteral("de_DE.UTF-8"));
    const Result get
        = run(staged("bin/zelto-cli"), { "--port", simulator.portPath(), "get" }, german, folder.path());
    QVERIFY2(get.finished && get.exitCode == 0, qPrintable(describe(get)));
    // The device's settings begin with a comment line naming the model and go on with one
    // alias=value line each, even in German.
    QVERIFY2(get.out.startsWith(QLatin1String("# model: "))
                 && get.out.contains(QLatin1String("\nmeas_interval=")),
             qPrintable(get.out));

    // Takes and stores a single measurement, so that the export below has a row to write. The two
    // runs share nothing but the database file.
    const Result measure = run(staged("bin/zelto-cli"),
                               { "--port", simulator.portPath(), "--database", database, "--quiet", "measure",
                                 "--count", "1", "--store" },
                               german, folder.path());
    QVERIFY2(measure.finished && measure.exitCode == 0, qPrintable(describe(measure)));
    // A century wide, so the measurement falls inside whatever the machine's clock says.
    const Result exported = run(staged("bin/zelto-cli"),
                                { "--database", database, "--quiet", "export", "--from", "2000-01-01", "--to",
                                  "2100-01-01", "--utc" },
                                german, folder.path());
    QVERIFY2(exported.finished && exported.exitCode == 0, qPrintable(describe(exported)));
    // The first line of the export has the column titles, which stay English.
    QVERIFY2(exported.out.startsWith(QLatin1String("Timestamp,"))
                 && exported.out.contains(QLatin1String(",Temperature")),
             qPrintable(exported.out));
}

bool tst_Installation::packaged()
{
    if (!debs.isEmpty())
        return true;
    const Result head = run(QStringLiteral("git"), { "-C", ZELTRA_SOURCE_DIR, "rev-parse", "HEAD" },
                            QProcessEnvironment::systemEnvironment());
    commit = head.out.trimmed();
    QString error;
    if (head.exitCode != 0
        || !package(packages.path(), QStringLiteral("022"), QStringLiteral("UTC"), error)) {
        qWarning().noquote() << error;
        return false;
    }
    for (const QString &file : QDir(packages.path()).entryList({ QStringLiteral("*.deb") })) {
        const QString name = file.section(QLatin1Char('_'), 0, 0);
        debs.insert(name, QDir(packages.path()).filePath(file));
        for (const char *part : { "-x", "-e" }) {
            const QString into = unpacked.filePath(part == QByteArray("-x") ? name : name + "/DEBIAN");
            const Result unpackedDeb = run(QStringLiteral("dpkg-deb"), { part, debs.value(name), into },
                                           QProcessEnvironment::systemEnvironment());
            if (!unpackedDeb.finished || unpackedDeb.exitCode != 0) {
                qWarning().noquote() << describe(unpackedDeb);
                return false;
            }
        }
    }
    return true;
}

bool tst_Installation::package(const QString &folder, const QString &umask, const QString &timeZone,
                               QString &error) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
    environment.insert(QStringLiteral("TZ"), timeZone);
    environment.insert(QStringLiteral("DEB_BUILD_OPTIONS"), QStringLiteral("nocheck parallel=4"));
    const Result built = run(
        QStringLiteral("sh"),
        { QStringLiteral("-c"),
          QStringLiteral("git clone --quiet --no-checkout \"$1\" \"$2/zelto-tool\" && cd \"$2/zelto-tool\" "
                         "&& git checkout --quiet \"$3\" && umask \"$0\" && dpkg-buildpackage -us -uc"),
          umask, QStringLiteral(ZELTRA_SOURCE_DIR), folder, commit },
        environment, QString(), packagingTimeoutMs);
    error = describe(built);
    return built.finished && built.exitCode == 0;
}

QString tst_Installation::unpackedFile(const QString &package, const QString &path) const
{
    // Each package has its own tree, so a file is looked for only in the package that should have
    // it: zelto-tool gives zelto-tool/usr/ and then the path.
    return unpacked.filePath(package + QStringLiteral("/usr/") + path);
}

QString tst_Installation::controlFile(const QString &package, const QString &name) const
{
    return unpacked.filePath(package + QStringLiteral("/DEBIAN/") + name);
}

void tst_Installation::packagesAsDeb_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("notFiles");
    QTest::addColumn<QStringList>("depends");
    QTest::addColumn<QStringList>("notDepends");
    const QStringList documents { "share/doc/%1/copyright", "share/doc/%1/changelog.gz" };
    // The SQLite driver is loaded at run time; the others come from the links.
    QTest::newRow("tool") << "zelto-tool"
                          << (QStringList { "bin/zelto-tool", "bin/zelto-cli",
                                            "share/man/man1/zelto-tool.1.gz", "share/man/man1/zelto-cli.1.gz",
                                            "share/zelto-tool/settings.xml",
                                            "share/bash-completion/completions/zelto-tool",
                                            "share/applications/" + applicationId + ".desktop",
                                            "share/icons/hicolor/16x16/apps/" + applicationId + ".png",
                                            "share/icons/hicolor/256x256/apps/" + applicationId + ".png" }
                              + documents)
                          << QStringList { "bin/zeltra-sim", "share/man/man1/zeltra-sim.1.gz" }
                          << QStringList { "libqt5sql5-sqlite", "libqt5serialport5 ", "libqt5widgets5 ",
                                           "libc6 " }
                          << QStringList();
    QTest::newRow("simulator") << "zelto-tool-sim"
                               << (QStringList { "bin/zeltra-sim", "share/man/man1/zeltra-sim.1.gz",
                                                 "share/bash-completion/completions/zeltra-sim" }
                                   + documents)
                               << QStringList { "bin/zelto-tool", "bin/zelto-cli",
                                                "share/zelto-tool/settings.xml" }
                               << QStringList { "libqt5core5a ", "libc6 " }
                               << QStringList { "libqt5widgets5", "libqt5sql5" };
}

void tst_Installation::packagesAsDeb()
{
    QFETCH(QString, package);
    QFETCH(QStringList, files);
    QFETCH(QStringList, notFiles);
    QFETCH(QStringList, depends);
    QFETCH(QStringList, notDepends);
    REQUIRE_PACKAGES();
    QVERIFY2(debs.contains(package), qPrintable(debs.keys().join(' ')));
    const Result fields = run(QStringLiteral("dpkg-deb"),
                              { QStringLiteral("--field"), debs.value(package), QStringLiteral("Package"),
                                QStringLiteral("Version"), QStringLiteral("Section"),
                                QStringLiteral("Maintainer"), QStringLiteral("Depends") },
                              QProcessEnvironment::systemEnvironment());
    QVERIFY2(fields.finished && fields.exitCode == 0, qPrintable(describe(fields)));
    for (const QString &field :
         { "Package: " + package + '\n', QStringLiteral("Version: " ZELTO_VERSION "\n"),
           QStringLiteral("Section: science\n"), QStringLiteral("Maintainer: ") })
        QVERIFY2(fields.out.contains(field), qPrintable(field + " not in\n" + fields.out));
    const QString dependsLine = fields.out.section(QStringLiteral("Depends:"), 1);
    for (const QString &name : qAsConst(depends))
        QVERIFY2(dependsLine.contains(name), qPrintable(name + " not in\n" + fields.out));
    for (const QString &name : qAsConst(notDepends))
        QVERIFY2(!dependsLine.contains(name), qPrintable(name + " in\n" + fields.out));

    const Result description
        = run(QStringLiteral("dpkg-deb"), { "--field", debs.value(package), "Description" },
              QProcessEnvironment::systemEnvironment());
    QVERIFY(description.out.count(QLatin1Char('\n')) > 3);
    for (const QString &line : description.out.split(QLatin1Char('\n')))
        QVERIFY2(line.size() <= 80, qPrintable(line));

    for (const QString &file : qAsConst(files)) {
        const QString path = unpackedFile(package, QString(file).replace(QLatin1String("%1"), package));
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
    }
    for (const QString &file : qAsConst(notFiles))
        QVERIFY2(!QFileInfo::exists(unpackedFile(package, file)), qPrintable(file));
}

// Reloaded on installation and removal, every instance stopped on removal through the target it is part
// of, restarted on an upgrade; nothing enabled.
void tst_Installation::maintainerScriptsHandleTheService()
{
    REQUIRE_PACKAGES();
    const auto script = [this](const char *name) {
        return QString::fromUtf8(TestFiles::readAll(controlFile(QStringLiteral("zelto-tool"), name)));
    };
    const QString postinst = script("postinst");
    const QString prerm = script("prerm");
    const QString postrm = script("postrm");
    QVERIFY2(postinst.contains(QLatin1String("systemctl --system daemon-reload")), qPrintable(postinst));
    QVERIFY2(postinst.contains(QLatin1String("_dh_action=restart")), qPrintable(postinst));
    QVERIFY2(!postinst.contains(QLatin1String("enable")), qPrintable(postinst));
    QVERIFY2(prerm.contains(QLatin1String("deb-systemd-invoke stop 'zelto-logger.target'")),
             qPrintable(prerm));
    QVERIFY2(postrm.contains(QRegularExpression(
                 QStringLiteral("\\$1\" = remove .*\n\\s*systemctl --system daemon-reload"))),
             qPrintable(postrm));
    QCOMPARE(loggerSetting("PartOf"), QString("zelto-logger.target"));
    QVERIFY(!TestFiles::readAll(staged("lib/systemd/system/zelto-logger.target")).contains("[Install]"));
}

// On a root of its own, as dpkg runs the script there: the administrator's links to instances and the
// loggers' state go, other services' links stay.
void tst_Installation::purgeRemovesEnabledInstances()
{
    REQUIRE_PACKAGES();
    const QTemporaryDir root;
    const QString wants = root.filePath(QStringLiteral("etc/systemd/system/multi-user.target.wants"));
    const QString state = root.filePath(QStringLiteral("var/lib/private/zelto-logger/zelto-tool"));
    QVERIFY(QDir().mkpath(wants) && QDir().mkpath(state));
    QVERIFY(QFile::link(QStringLiteral("/lib/systemd/system/zelto-logger@.service"),
                        wants + QStringLiteral("/zelto-logger@ttyUSB0.service")));
    QVERIFY(QFile::link(QStringLiteral("/lib/systemd/system/ssh.service"),
                        wants + QStringLiteral("/ssh.service")));
    QVERIFY(QFile::link(QStringLiteral("private/zelto-logger"),
                        root.filePath(QStringLiteral("var/lib/zelto-logger"))));
    QVERIFY(TestFiles::writeFile(state + QStringLiteral("/measurements.db"), "SQLite"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DPKG_ROOT"), root.path());

    const Result purged = run(
        QStringLiteral("sh"),
        { controlFile(QStringLiteral("zelto-tool"), QStringLiteral("postrm")), QStringLiteral("purge") },
        environment);

    QVERIFY2(purged.finished && purged.exitCode == 0, qPrintable(describe(purged)));
    QCOMPARE(QDir(wants).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList { "ssh.service" });
    QVERIFY(!QFileInfo(root.filePath(QStringLiteral("var/lib/zelto-logger"))).isSymLink());
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("var/lib/private/zelto-logger"))));
}

// Debian's machine-readable format, the project's licence, the text Debian keeps of it named.
void tst_Installation::copyrightIsMachineReadable()
{
    REQUIRE_PACKAGES();
    for (const QString &package : packageNames) {
        QFile file(unpackedFile(package, "share/doc/" + package + "/copyright"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QStringList paragraphs = QString::fromUtf8(file.readAll()).split(QStringLiteral("\n\n"));
        QVERIFY(paragraphs.size() >= 3);
        QVERIFY2(paragraphs.first().startsWith(
                     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"),
                 qPrintable(paragraphs.first()));
        QVERIFY(paragraphs.first().contains(
            QRegularExpression("^Upstream-Name: \\S", QRegularExpression::MultilineOption)));
        const auto files = std::find_if(paragraphs.cbegin(), paragraphs.cend(), [](const QString &p) {
            return p.startsWith(QLatin1String("Files: *\n"));
        });
        QVERIFY(files != paragraphs.cend());
        QVERIFY2(
            files->contains(QRegularExpression("^Copyright: \\d{4}", QRegularExpression::MultilineOption)),
            qPrintable(*files));
        QVERIFY2(
            files->contains(QRegularExpression("^License: GPL-3\\+$", QRegularExpression::MultilineOption)),
            qPrintable(*files));
        const auto licence = std::find_if(paragraphs.cbegin(), paragraphs.cend(), [](const QString &p) {
            return p.startsWith(QLatin1String("License: GPL-3+\n"));
        });
        QVERIFY(licence != paragraphs.cend());
        // Continuation lines only, with the later-version grant.
        for (const QString &line : licence->trimmed().split(QLatin1Char('\n')).mid(1))
            QVERIFY2(line.startsWith(QLatin1Char(' ')), qPrintable(line));
        QVERIFY(licence->contains(
            QStringLiteral("either version 3 of the License, or\n (at your option) any later version")));
        QVERIFY(licence->contains(QStringLiteral("\"/usr/share/common-licenses/GPL-3\"")));
    }
}

// One entry per version, the newest the package's; compressed; the metainfo's releases the same.
void tst_Installation::changelogGivesVersionAndReleases()
{
    REQUIRE_PACKAGES();
    QFile source(QStringLiteral(ZELTRA_SOURCE_DIR "/debian/changelog"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray changelog = source.readAll();
    for (const QString &package : packageNames) {
        const Result unzipped
            = run(QStringLiteral("gzip"),
                  { "-dc", unpackedFile(package, "share/doc/" + package + "/changelog.gz") },
                  QProcessEnvironment::systemEnvironment());
        QVERIFY2(unzipped.finished && unzipped.exitCode == 0, qPrintable(describe(unzipped)));
        QCOMPARE(unzipped.out.toUtf8(), changelog);
    }
    const Result parsed = run(QStringLiteral("dpkg-parsechangelog"),
                              { "-l", source.fileName(), "--all", "--format", "rfc822" },
                              QProcessEnvironment::systemEnvironment());
    QVERIFY2(parsed.finished && parsed.exitCode == 0 && parsed.err.isEmpty(), qPrintable(describe(parsed)));
    QStringList entries;
    const QRegularExpression field(QStringLiteral("^(Version|Timestamp): (\\S+)$"),
                                   QRegularExpression::MultilineOption);
    for (auto match = field.globalMatch(parsed.out); match.hasNext();) {
        const QRegularExpressionMatch next = match.next();
        entries << (next.captured(1) == QLatin1String("Version")
                        ? next.captured(2)
                        : QDateTime::fromSecsSinceEpoch(next.captured(2).toLongLong(), Qt::UTC)
                              .toString(Qt::ISODate)
                              .left(10));
    }
    QVERIFY(entries.size() >= 2);
    QCOMPARE(entries.first(), QStringLiteral(ZELTO_VERSION));

    QFile metainfo(staged("share/metainfo/" + applicationId + ".metainfo.xml"));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    QStringList releases;
    QXmlStreamReader reader(&metainfo);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("release"))
            releases << reader.attributes().value("version").toString()
                     << reader.attributes().value("date").toString();
    }
    QVERIFY(!reader.hasError());
    QCOMPARE(releases, entries);
}

void tst_Installation::programsAreHardenedAndStripped_data()
{
    // Package and program are separate columns because zelto-tool contains two programs.
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("program");
    QTest::newRow("tool") << "zelto-tool"
                          << "zelto-tool";
    QTest::newRow("command") << "zelto-tool"
                             << "zelto-cli";
    QTest::newRow("simulator") << "zelto-tool-sim"
                               << "zeltra-sim";
}

void tst_Installation::programsAreHardenedAndStripped()
{
    QFETCH(QString, package);
    QFETCH(QString, program);
    REQUIRE_PACKAGES();
    const QString binary = unpackedFile(package, "bin/" + program);
    const Result sections = run(QStringLiteral("readelf"), { "--section-headers", "--wide", binary },
                                QProcessEnvironment::systemEnvironment());
    QVERIFY2(sections.finished && sections.exitCode == 0, qPrintable(describe(sections)));
    for (const char *section : { " .symtab ", " .comment ", " .debug_info " })
        QVERIFY2(!sections.out.contains(QLatin1String(section)), section);
    // Its debugging information, by its build id, in the package's -dbgsym.
    const Result notes
        = run(QStringLiteral("readelf"), { "--notes", binary }, QProcessEnvironment::systemEnvironment());
    const QString buildId
        = QRegularExpression(QStringLiteral("Build ID: ([0-9a-f]{3,})")).match(notes.out).captured(1);
    QVERIFY2(!buildId.isEmpty(), qPrintable(describe(notes)));
    const QString debugFile = unpackedFile(
        package + "-dbgsym", "lib/debug/.build-id/" + buildId.left(2) + '/' + buildId.mid(2) + ".debug");
    QVERIFY2(QFileInfo(debugFile).isFile(), qPrintable(debugFile));
#ifdef ZELTRA_HARDENED
    // Debian 12's dpkg-buildflags does not ask for control-flow protection yet.
    const Result checked = run(QStringLiteral("hardening-check"), { "--nocfprotection", binary },
                               QProcessEnvironment::systemEnvironment());
    QVERIFY2(checked.finished && checked.exitCode == 0, qPrintable(describe(checked)));
    for (const char *feature : { "Position Independent Executable: yes", "Stack protected: yes",
                                 "Read-only relocations: yes", "Immediate binding: yes" })
        QVERIFY2(checked.out.contains(QLatin1String(feature)), qPrintable(feature + ("\n" + checked.out)));
    QVERIFY2(
        checked.out.contains(QRegularExpression("Fortify Source functions: (yes|unknown, no protectable)")),
        qPrintable(checked.out));
#else
    QSKIP("A sanitizer build is not hardened");
#endif
}

QString tst_Installation::packageFile(const QString &pattern) const
{
    const QStringList files = QDir(packages.path()).entryList({ pattern });
    return files.size() == 1 ? QDir(packages.path()).filePath(files.first()) : QString();
}

// Source and binary packages: not an error, a warning nor a note; what remains is overridden with its reason.
void tst_Installation::lintianFindsNothing()
{
    REQUIRE_PACKAGES();
    const QString changes = packageFile(QStringLiteral("*.changes"));
    QVERIFY(!changes.isEmpty());
    const Result checked
        = run(QStringLiteral("lintian"), { "-EvIL", "+pedantic", "--tag-display-limit", "0", changes },
              QProcessEnvironment::systemEnvironment());
    QVERIFY2(checked.finished && checked.exitCode == 0, qPrintable(describe(checked)));
    const QRegularExpression tag(QStringLiteral("^[EWIPX]: .*$"), QRegularExpression::MultilineOption);
    QVERIFY2(!checked.out.contains(tag), qPrintable(checked.out));
    for (const char *source : { "*.dsc", "*.tar.xz" })
        QVERIFY2(!packageFile(source).isEmpty(), source);
}

// A second clone in another folder, built later under another umask and time zone: the same bytes, and
// nothing dated after the changelog's newest entry.
void tst_Installation::packagingIsReproducible()
{
    REQUIRE_PACKAGES();
    const QTemporaryDir again;
    QString error;
    QVERIFY2(package(again.path(), QStringLiteral("077"), QStringLiteral("XYZ-12:45"), error),
             qPrintable(error));
    const QStringList made = QDir(packages.path()).entryList({ "*.deb", "*.dsc", "*.tar.xz" });
    QCOMPARE(QDir(again.path()).entryList({ "*.deb", "*.dsc", "*.tar.xz" }), made);
    for (const QString &name : made) {
        const QByteArray first = TestFiles::readAll(QDir(packages.path()).filePath(name));
        QVERIFY2(!first.isEmpty() && first == TestFiles::readAll(QDir(again.path()).filePath(name)),
                 qPrintable(name));
    }
    const Result entry = run(QStringLiteral("dpkg-parsechangelog"),
                             { "-l", ZELTRA_SOURCE_DIR "/debian/changelog", "-S", "Timestamp" },
                             QProcessEnvironment::systemEnvironment());
    const qint64 epoch = entry.out.trimmed().toLongLong();
    QVERIFY2(epoch > 0, qPrintable(describe(entry)));
    for (const QString &deb : qAsConst(debs)) {
        const Result listed
            = run(QStringLiteral("sh"), { "-c", "dpkg-deb --fsys-tarfile \"$0\" | tar -tv --full-time", deb },
                  QProcessEnvironment::systemEnvironment());
        QVERIFY2(listed.finished && listed.exitCode == 0, qPrintable(describe(listed)));
        const QRegularExpression date(QStringLiteral(" (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) "));
        for (const QString &line : listed.out.trimmed().split(QLatin1Char('\n'))) {
            QDateTime stamp
                = QDateTime::fromString(date.match(line).captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            stamp.setTimeSpec(Qt::UTC);
            QVERIFY2(stamp.isValid() && stamp.toSecsSinceEpoch() <= epoch, qPrintable(line));
        }
    }
}

// The test opens no window itself; it needs only a QCoreApplication and so runs without a display.
QTEST_GUILESS_MAIN(tst_Installation)
#include "tst_installation.moc"
