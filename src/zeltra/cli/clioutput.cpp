// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clioutput.h"

#include <QJsonDocument>

#include <cstdio>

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
    if (json) {
        printJson({ { QStringLiteral("command"), command },
                    { QStringLiteral("result"), QStringLiteral("failed") },
                    { QStringLiteral("error"), text },
                    { QStringLiteral("status"), status } });
    }
    return status;
}

int CliOutput::usage(const QString &text)
{
    err << text << QLatin1String("\n\n") << usageText << Qt::flush;
    return UsageError;
}

int CliOutput::done(const QJsonObject &result)
{
    if (!json)
        return Done;
    QJsonObject object = result;
    object.insert(QStringLiteral("command"), command);
    object.insert(QStringLiteral("result"), QStringLiteral("done"));
    printJson(object);
    return Done;
}

void CliOutput::print(const QString &text)
{
    out << text << Qt::flush;
}

void CliOutput::printJson(const QJsonObject &object)
{
    out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) << QLatin1Char('\n')
        << Qt::flush;
}

void CliOutput::printBytes(const QByteArray &bytes)
{
    out.flush();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QString CliOutput::time(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODate);
}

void CliOutput::note(const QString &text)
{
    if (!quiet)
        error(text);
}

void CliOutput::error(const QString &text)
{
    err << text << QLatin1Char('\n') << Qt::flush;
}
