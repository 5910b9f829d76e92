// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/prunecommand.h"

#include "cli/clicontext.h"
#include "common/timeinput.h"
#include "storage/fileprune.h"
#include "storage/localstoragepostgres.h"
#include "storage/localstoragesqlite.h"
#include "storage/measurementprune.h"
#include "storage/serverprune.h"

#include <QCommandLineParser>
#include <QFile>
#include <QJsonObject>

// Removes the polls older than a given time from a measurement database, which may be a server or
// a local file. The time is parsed and checked first, then run() picks the server or file path by
// the form of the database address. Each path opens its store, does its own checks and wraps the
// connection in a PruneTarget, and both end in prune(), which runs the job and reports the counts.
// The check made without running stops after the parse, so it opens no database.
int PruneCommand::check(CliContext &context, const QCommandLineParser &parser)
{
    QDateTime before;
    return parse(context, parser, before);
}

// Read as export reads --from: a local time that comes twice is taken at its first instant.
int PruneCommand::parse(CliContext &context, const QCommandLineParser &parser, QDateTime &before)
{
    CliOutput &out = context.output();
    QString problem;
    before = TimeInput::fromText(parser.value(QStringLiteral("before")), TimeInput::End::First, &problem);
    // The specific problem goes first, because the general message below would hide why a time was
    // turned down.
    if (!problem.isEmpty())
        return out.usage(problem);
    if (!before.isValid())
        return out.usage(tr("--before takes an ISO 8601 time, such as 2025-01-01T00:00:00Z"));
    // The comparison is between instants, whatever zone the time was given in. A dry run passes
    // without --really since it changes nothing.
    if (before > QDateTime::currentDateTimeUtc() && !parser.isSet(QStringLiteral("really"))
        && !parser.isSet(QStringLiteral("dry-run")))
        return out.usage(
            tr("--before %1 is later than now, so the prune would remove the newest polls too: give "
               "--really if that is what you mean")
                .arg(CliOutput::time(before)));
    return CliOutput::Done;
}

int PruneCommand::run(CliContext &context, const QCommandLineParser &parser)
{
    QDateTime before;
    if (const int status = parse(context, parser, before))
        return status;
    return LocalStoragePostgres::isServerUrl(context.database().path()) ? pruneServer(context, parser, before)
                                                                        : pruneFile(context, parser, before);
}

int PruneCommand::pruneServer(CliContext &context, const QCommandLineParser &parser, const QDateTime &before)
{
    // The connection used by the prune target belongs to this object, so it has to stay in scope
    // until prune() returns.
    LocalStoragePostgres server;
    // A server that can't be reached gets its own exit status, so a script can tell it from a
    // refused or failed opening.
    if (!server.open(context.database().path()))
        return context.output().fail(server.errorText(),
                                     server.openFailure() == LocalStoragePostgres::Failure::Unreachable
                                         ? CliOutput::NoAnswer
                                         : CliOutput::Failed);
    ServerPrune target(server.connection());
    // Ownership is checked before the job starts, so another user is turned away with nothing
    // removed.
    if (!target.checkOwner())
        return context.output().fail(target.errorText());
    return prune(context, target, parser, before);
}

int PruneCommand::pruneFile(CliContext &context, const QCommandLineParser &parser, const QDateTime &before)
{
    const QString path = context.database().path();
    // SQLite by default creates a file that is missing, so a mistyped path is caught before the
    // opening.
    if (!QFile::exists(path))
        return context.output().fail(tr("No measurement database at %1").arg(path));
    LocalStorageSqlite file;
    QString error;
    if (!file.open(path))
        return context.output().fail(CliDatabase::openFailure(file, path));
    // The upgrade comes before the target is built, and its failure ends the command with nothing
    // pruned.
    if (!context.upgrade(file, error))
        return context.output().fail(error);
    FilePrune target(file.connection());
    return prune(context, target, parser, before);
}

int PruneCommand::prune(CliContext &context, PruneTarget &target, const QCommandLineParser &parser,
                        const QDateTime &before)
{
    CliOutput &out = context.output();
    const bool dryRun = parser.isSet(QStringLiteral("dry-run"));
    // The job takes the limit as milliseconds since the epoch, which no longer depends on a time
    // zone. --really is handed on as well, beside the check already made in parse().
    MeasurementPrune job(&target,
                         { before.toMSecsSinceEpoch(), dryRun, parser.isSet(QStringLiteral("really")) });
    const JobResult result = context.runJob(job);
    // Cancelling does not undo what is already removed, so it gets its own message ahead of the
    // general failure.
    if (result.status == JobResult::Cancelled)
        return out.fail(
            tr("Stopped between two months or days: those told as dropped or deleted are gone, the "
               "rest is as it was; run prune again to carry on"));
    if (!result.succeeded())
        return out.fail(result.errorText);
    const QString time = CliOutput::time(before);
    if (!out.isJson()) {
        // Both counts must be zero for "nothing to prune". The counts are read from the job after
        // it ran, and a dry run fills the same counts with what would go.
        if (job.pollsRemoved() == 0 && job.monthsDropped() == 0)
            out.print(tr("No polls before %1: nothing to prune\n").arg(time));
        else if (dryRun)
            out.print(tr("Before %1, %2 whole months and %3 polls in all would go; nothing was changed\n")
                          .arg(time)
                          .arg(job.monthsDropped())
                          .arg(job.pollsRemoved()));
        else
            out.print(tr("Pruned before %1: %2 whole months dropped, %3 polls removed in all\n")
                          .arg(time)
                          .arg(job.monthsDropped())
                          .arg(job.pollsRemoved()));
    }
    return out.done({ { QStringLiteral("before"), time },
                      { QStringLiteral("dryRun"), dryRun },
                      { QStringLiteral("months"), job.monthsDropped() },
                      { QStringLiteral("polls"), job.pollsRemoved() } });
}
