// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/servercommand.h"

#include "cli/clicontext.h"
#include "storage/localstoragepostgres.h"
#include "storage/serverinitialisation.h"
#include "storage/serverschema.h"

#include <QJsonObject>

// Prepares the measurement server named by the database option, through a job that may also move
// polls stored there, and prints the job's report. An address that is not a server's is a usage
// error, found before the job is made.
int ServerCommand::initialise(CliContext &context, const QCommandLineParser &)
{
    CliOutput &out = context.output();
    const QString url = context.database().path();
    if (!LocalStoragePostgres::isServerUrl(url))
        return out.usage(
            tr("init-server takes the server from --database postgresql://user@host:port/dbname"));
    ServerInitialisation initialisation(url);
    const JobResult result = context.runJob(initialisation);
    // Polls moved before the stop stay moved, so their number is told and a later run goes on from
    // there. The Failed status lets ZeltoCli::start() add its "Stopped" message.
    if (result.status == JobResult::Cancelled) {
        out.note(tr("%n polls moved; init-server again goes on with the rest", nullptr,
                    int(initialisation.movedCount())));
        return CliOutput::Failed;
    }
    if (!result.succeeded())
        return out.fail(result.errorText);
    if (!out.isJson())
        out.print(initialisation.report() + QLatin1Char('\n'));
    // The JSON result carries the same report text as the plain output, with the schema version
    // and the counts as separate fields for scripts.
    return out.done({ { QStringLiteral("report"), initialisation.report() },
                      { QStringLiteral("version"), ServerSchema::version },
                      { QStringLiteral("moved"), initialisation.movedCount() },
                      { QStringLiteral("batches"), initialisation.batchCount() } });
}
