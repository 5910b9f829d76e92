// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QDateTime>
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
    int usage(const QString &text);
    // Done, with the result under --json.
    int done(const QJsonObject &result = QJsonObject());
    void print(const QString &text);
    void printJson(const QJsonObject &object);
    void printBytes(const QByteArray &bytes);
    // A time as every command prints it.
    static QString time(const QDateTime &time);
    // A note on stderr, unless quiet.
    void note(const QString &text);
    void error(const QString &text);

private:
    QTextStream out;
    QTextStream err;
    QString command;
    QString usageText;
    bool json = false;
    bool quiet = false;
};
