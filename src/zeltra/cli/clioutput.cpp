// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clioutput.h"

#include <QJsonDocument>

#include <unistd.h>

// Carries a command's results and errors to the terminal and turns the outcome into an exit
// status. Text, JSON and raw bytes go to standard output through out or raw, while errors, notes
// and usage go to stderr. done(), fail() and usage() return the status to exit with, and finish()
// then checks that standard output took what was printed. setCommand() has to come before them,
// because the JSON objects and the usage text use what it stores.
CliOutput::CliOutput()
    : out(stdout)
    , err(stderr)
{
    out.setCodec("UTF-8");
    err.setCodec("UTF-8");
}

void CliOutput::setCommand(const QString &name, const QString &usage)
{
    command = name;
    usageText = usage;
}

int CliOutput::fail(const QString &text, int status)
{
    error(text);
    if (json)
        printError(text, status);
    return status;
}

void CliOutput::printError(const QString &text, int status)
{
    printJson({ { QStringLiteral("command"), command },
                { QStringLiteral("result"), QStringLiteral("failed") },
                { QStringLiteral("error"), text },
                { QStringLiteral("status"), status } });
}

int CliOutput::usage(const QString &text)
{
    err << printable(text) << QLatin1String("\n\n") << usageText << Qt::flush;
    if (json)
        printError(text, UsageError);
    return UsageError;
}

int CliOutput::done(const QJsonObject &result)
{
    if (!json)
        return Done;
    QJsonObject object = result;
    // Inserted after the copy, so a result that brings its own "command" or "result" key has it
    // replaced.
    object.insert(QStringLiteral("command"), command);
    object.insert(QStringLiteral("result"), QStringLiteral("done"));
    printJson(object);
    return Done;
}

void CliOutput::print(const QString &text)
{
    out << printable(text) << Qt::flush;
}

void CliOutput::printJson(const QJsonObject &object)
{
    out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) << QLatin1Char('\n')
        << Qt::flush;
}

QIODevice *CliOutput::rawOutput()
{
    // raw writes past out's buffer to the same descriptor, so text still held in out has to leave
    // first or it would come after the bytes.
    out.flush();
    if (!raw.isOpen())
        raw.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return &raw;
}

QString CliOutput::printable(const QString &text)
{
    QString shown = text;
    for (QChar &character : shown) {
        const ushort code = character.unicode();
        // ESC (0x1b) and 0x9b become '?', and so does a carriage return; 0xa0 and above stay.
        if ((code < 0x20 && code != '\n' && code != '\t') || (code >= 0x7f && code < 0xa0))
            character = QLatin1Char('?');
    }
    return shown;
}

QString CliOutput::stateName(int state)
{
    static const QStringList names { QStringLiteral("warming up"), QStringLiteral("ready"),
                                     QStringLiteral("over temperature"), QStringLiteral("not stabilised"),
                                     QStringLiteral("hardware error") };
    // A number outside the list, such as 5, gives an empty string.
    return names.value(state);
}

QString CliOutput::time(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODate);
}

QString CliOutput::outputError()
{
    out.flush();
    if (out.status() != QTextStream::Ok)
        return out.device()->errorString();
    if (raw.isOpen() && raw.error() != QFileDevice::NoError)
        return raw.errorString();
    return QString();
}

int CliOutput::checkOutput()
{
    const QString reason = outputError();
    if (reason.isEmpty())
        return Done;
    // A text stream keeps its error status, so a later check finds the same failure again; it is
    // told on stderr once, but the status is Failed each time.
    if (!outputFailureTold)
        error(tr("Unable to write to standard output: %1").arg(reason));
    outputFailureTold = true;
    return Failed;
}

int CliOutput::finish(int status)
{
    return status == Done ? checkOutput() : status;
}

void CliOutput::note(const QString &text)
{
    if (!quiet)
        error(text);
}

void CliOutput::error(const QString &text)
{
    err << printable(text) << QLatin1Char('\n') << Qt::flush;
}
