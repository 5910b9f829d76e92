// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QString>
#include <QTextStream>

// What a command prints: results on stdout, errors on stderr, and with --json one JSON object per
// result on stdout instead of the text.
class CliOutput
{
    Q_DECLARE_TR_FUNCTIONS(CliOutput)
public:
    enum ExitStatus {
        Done = 0,
        Failed = 1,
        UsageError = 2,
        NoAnswer = 3,
    };

    CliOutput();

    void setJson(bool on) { json = on; }
    bool isJson() const { return json; }
    void setQuiet(bool on) { quiet = on; }
    bool isQuiet() const { return quiet; }
    // The command the results are of, and the usage text a usage error shows.
    void setCommand(const QString &name, const QString &usageText);

    int fail(const QString &text, int status = Failed);
    // {"command", "result": "failed", "error", "status"} on stdout.
    void printError(const QString &text, int status);
    // On stderr with the usage text; under --json the error on stdout too.
    int usage(const QString &text);
    // Done, with the result under --json.
    int done(const QJsonObject &result = QJsonObject());
    void print(const QString &text);
    void printJson(const QJsonObject &object);
    // Standard output for bytes written as they come, after the text printed so far.
    QIODevice *rawOutput();
    // The name of a measurement state as the output gives it beside the number.
    static QString stateName(int state);
    // A time as every command prints it.
    static QString time(const QDateTime &time);
    // Text to print on a terminal: control characters a device may send (ESC, BEL, C1) become '?', so
    // that they cannot clear or retitle it. Line breaks and tabs stay.
    static QString printable(const QString &text);
    // The system's reason when a write to standard output failed, everything printed flushed first.
    QString outputError();
    // Failed, with the reason on stderr, once standard output has taken less than was printed.
    int checkOutput();
    // The status to exit with: a command done fails still when its output did not all go out.
    int finish(int status);
    // A note on stderr, unless quiet.
    void note(const QString &text);
    void error(const QString &text);

private:
    QTextStream out;
    QTextStream err;
    QFile raw;
    QString command;
    QString usageText;
    bool json = false;
    bool quiet = false;
    bool outputFailureTold = false;
};
