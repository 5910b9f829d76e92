// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/pushcommand.h"

#include "cli/clicontext.h"
#include "storage/localstoragepostgres.h"
#include "storage/localstoragesqlite.h"
#include "storage/measurementpush.h"

#include <QFile>
#include <QJsonObject>

// Copies the polls of a local measurement file to a server and reports how many were new there and
// how many it already held. Both ends are checked before the job is made: the server address from
// the argument, the file from the database option.
int PushCommand::run(CliContext &context, const QCommandLineParser &)
{
    CliOutput &out = context.output();
    // first() needs a list that isn't empty, so the argument count must have been checked before
    // this runs.
    const QString url = context.arguments().first();
    const QString problem = LocalStoragePostgres::urlProblem(url);
    if (!problem.isEmpty())
        return out.usage(problem);
    const QString path = context.database().path();
    if (LocalStoragePostgres::isServerUrl(path))
        return out.usage(tr("push sends the polls of a file: give --database FILE"));
    if (!QFile::exists(path))
        return out.fail(tr("No measurement database at %1").arg(path));
    LocalStorageSqlite file;
    if (!file.open(path))
        return out.fail(CliDatabase::openFailure(file, path));

    // The job works on the open file through a pointer, so the file object must outlive it.
    MeasurementPush push(&file, url);
    const JobResult result = context.runJob(push);
    // No message is given here: ZeltoCli::start() adds "Stopped" when a stopped run returns
    // Failed.
    if (result.status == JobResult::Cancelled)
        return CliOutput::Failed;
    if (!result.succeeded())
        return out.fail(result.errorText);
    if (!out.isJson())
        out.print(tr("%1 polls stored on the server, %2 it held already\n")
                      .arg(push.storedCount())
                      .arg(push.presentCount()));
    return out.done({ { QStringLiteral("stored"), push.storedCount() },
                      { QStringLiteral("present"), push.presentCount() } });
}
