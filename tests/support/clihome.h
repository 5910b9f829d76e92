// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/simulatorprocess.h"

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

// Runs zelto-cli as a child process with its settings, data and time zone confined to a temporary
// folder. Home keeps one environment that its setters change and that start and the run methods
// copy into the process, so a change affects only processes started afterwards. The start methods
// leave waiting to the caller, while the run methods block and return an Outcome.
constexpr int timeoutMs = 180000;

struct Outcome {
    // Stays -1, with both outputs empty, when the program did not start, crashed or ran out of
    // time.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// zelto-cli run in a throwaway home, so the preferences and data folders are the test's own.
class Home
{
public:
    Home()
    {
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    }

    QString filePath(const QString &name) const { return folder.filePath(name); }
    void setTimeZone(const QString &zone) { setVariable(QStringLiteral("TZ"), zone); }
    void setVariable(const QString &name, const QString &value) { environment.insert(name, value); }
    void setPreference(const QString &key, const QVariant &value) const
    {
        // The temporary QSettings writes its file when destroyed at the end of the statement, so a
        // process started next already finds the value.
        QSettings(filePath(QStringLiteral("config/Keldane/Zelto tool.conf")), QSettings::IniFormat)
            .setValue(key, value);
    }

    // The database the window uses: in the folder its preferences name.
    QString useWindowDatabase() const
    {
        // Creates only the folder; the database file itself is left to whoever opens it.
        QDir().mkpath(filePath(QStringLiteral("store")));
        setPreference(QStringLiteral("local storage path"), filePath(QStringLiteral("store")));
        return filePath(QStringLiteral("store/measurements.db"));
    }

    void start(QProcess &process, const SimulatorProcess &sim, const QStringList &arguments) const
    {
        start(process, sim.portPath(), arguments);
    }
    void start(QProcess &process, const QString &port, const QStringList &arguments) const
    {
        launch(process, launcher, QStringList { "--port", port, "--catalogue", sampleCatalogue() } + arguments);
    }
    // Started by another program, such as a shell that sets a limit first: the program and its
    // arguments, then zelto-cli's path and arguments.
    void setLauncher(const QStringList &programAndArguments) { launcher = programAndArguments; }

    Outcome run(const SimulatorProcess &sim, const QStringList &arguments) const
    {
        return run(sim.portPath(), arguments);
    }
    Outcome run(const QString &port, const QStringList &arguments) const
    {
        return runExactly(QStringList { "--port", port, "--catalogue", sampleCatalogue() } + arguments);
    }
    // Without the test's own --port and --catalogue in front.
    Outcome runExactly(const QStringList &arguments) const { return runUnder(launcher, arguments); }
    // Started by another command (unshare, a shell), which is given the program and its arguments last.
    Outcome runUnder(const QStringList &command, const QStringList &arguments) const
    {
        QProcess process;
        launch(process, command, arguments);
        Outcome outcome;
        if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
            return outcome;
        outcome = { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError() };
        return outcome;
    }

private:
    void launch(QProcess &process, const QStringList &command, const QStringList &arguments) const
    {
        process.setProcessEnvironment(environment);
        if (command.isEmpty())
            process.start(cliPath(), arguments);
        else
            process.start(command.first(), command.mid(1) + QStringList { cliPath() } + arguments);
    }
    static QString cliPath();
    static QString sampleCatalogue();

    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList launcher;
};
