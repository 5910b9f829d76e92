// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/servercommand.h"

#include "cli/clicontext.h"
#include "storage/localstoragepostgres.h"
#include "storage/serverschema.h"

#include <QJsonObject>

// Takes the server's URL from the database setting and lets LocalStoragePostgres::initialise() do
// the work and fill in the report. A path that is no server URL is a usage error before
// initialise() is called, and a failure there ends with the server object's error text.
int ServerCommand::initialise(CliContext &context, const QCommandLineParser &)
{
    const QString url = context.database().path();
    if (!LocalStoragePostgres::isServerUrl(url))
        return context.output().usage(
            tr("init-server takes the server from --database postgresql://user@host:port/dbname"));
    LocalStoragePostgres server;
    QString report;
    if (!server.initialise(url, report))
        return context.output().fail(server.errorText());
    // JSON output gets the report through done() below instead.
    if (!context.output().isJson())
        context.output().print(report + QLatin1Char('\n'));
    return context.output().done(
        { { QStringLiteral("report"), report }, { QStringLiteral("version"), ServerSchema::version } });
}
