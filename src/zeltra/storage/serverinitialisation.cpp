// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/serverinitialisation.h"

#include "storage/serverschema.h"
#include "storage/serverupgrade.h"
#include "storage/sqlstatement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <limits>

// Prepares a server's schema, then moves an earlier version's polls in batches driven by
// zero-length timers. begin() connects and installs; with nothing to upgrade it succeeds at once,
// otherwise it counts the batches and queues moveNext(). A pass finds the next batch from the
// cursor on, moves it, advances the cursor and queues another pass, until no batch is left and
// finish() either completes the upgrade or sends the cursor back to the start. upgradingFrom is
// the shared state that tells an upgrade from a plain installation, also in failWith()'s wording.
ServerInitialisation::ServerInitialisation(const QString &url, QObject *parent)
    : Job(parent)
    , url(url)
{
}

void ServerInitialisation::begin()
{
    outcome.clear();
    upgradingFrom = 0;
    // The lowest values put the cursor before any device and time, so that the first search leaves
    // nothing out.
    cursorDevice = std::numeric_limits<qint64>::min();
    cursorTime = std::numeric_limits<qint64>::min();
    done = 0;
    total = 0;
    moved = 0;
    retrying = false;
    if (!server.connect(url))
        return fail(server.lastError,
                    server.failure == LocalStoragePostgres::Failure::Unreachable ? JobResult::NoAnswer
                                                                                 : JobResult::Failed);
    QString error;
    if (!ServerSchema::install(server.database, outcome, upgradingFrom, error)) {
        // Zero makes failWith() speak of the preparation, as no batch has been moved yet.
        upgradingFrom = 0;
        return failWith(error);
    }
    if (upgradingFrom == 0)
        return succeed();
    if (!countBatches())
        return;
    QTimer::singleShot(0, this, &ServerInitialisation::moveNext);
}

void ServerInitialisation::release()
{
    server.close();
}

void ServerInitialisation::failWith(const QString &reason)
{
    if (upgradingFrom == 0)
        return fail(tr("Unable to prepare the measurement tables on %1: %2").arg(server.addressText, reason));
    // The batches committed stay.
    fail(tr("The upgrade on %1 stopped after %n polls moved: %2. init-server again goes on with the rest",
            nullptr, int(moved))
             .arg(server.addressText, reason));
}

bool ServerInitialisation::countBatches()
{
    QSqlQuery query(server.database);
    query.setForwardOnly(true);
    if (!query.exec(ServerUpgrade::batchesLeft()) || !query.next()) {
        failWith(query.lastError().databaseText());
        return false;
    }
    total = query.value(0).toInt();
    return true;
}

// True without a row means that nothing is left: batch.found stays false, so the caller passes a
// fresh Batch. False means that the query failed and failWith() has already been called.
bool ServerInitialisation::findBatch(Batch &batch)
{
    QSqlQuery query(server.database);
    query.setForwardOnly(true);
    if (!SqlStatement(ServerUpgrade::nextBatch(), { cursorDevice, cursorTime }).exec(query)) {
        failWith(query.lastError().databaseText());
        return false;
    }
    // The columns fill Batch in the order of its members, so the two orders change together.
    if (query.next())
        batch = { true,
                  query.value(0).toLongLong(),
                  query.value(1).toString(),
                  query.value(2).toLongLong(),
                  query.value(3).toLongLong(),
                  query.value(4).toString() };
    return true;
}

bool ServerInitialisation::moveBatch(const Batch &batch, qint64 &polls, QString &error)
{
    QSqlQuery query(server.database);
    query.setForwardOnly(true);
    // The month and the next, as a station makes them, in a transaction of its own: a new partition locks the
    // poll table until its commit. Any month, as a device's clock may have stood at one no station may make now.
    if (!SqlStatement(
             QStringLiteral("SELECT zeltra.make_months(to_timestamp(CAST(? AS bigint) / 1000.0), 2)"),
             { batch.from })
             .exec(query)) {
        error = query.lastError().databaseText();
        return false;
    }
    if (!server.database.transaction()) {
        error = server.database.lastError().databaseText();
        return false;
    }
    // The values go to the placeholders by position, the device to two of them.
    const SqlStatement move(ServerUpgrade::moveBatch(), { batch.device, batch.from, batch.to, batch.device });
    if (!move.exec(query) || !query.next()) {
        error = query.lastError().databaseText();
        server.database.rollback();
        return false;
    }
    polls = query.value(0).toLongLong();
    // The two counts must agree: 500 against 480 rolls the whole batch back, and the empty error
    // asks moveNext() for another try.
    const bool placed = query.value(1).toLongLong() == polls;
    // A forward-only result may still occupy the connection, so it is closed before the commit,
    // once its values are read.
    query.finish();
    if (!placed || !server.database.commit()) {
        error = placed ? server.database.lastError().databaseText() : QString();
        server.database.rollback();
        return false;
    }
    return true;
}

void ServerInitialisation::moveNext()
{
    // Cancelled in between.
    if (!isRunning())
        return;
    Batch batch;
    if (!findBatch(batch))
        return;
    if (!batch.found)
        return finish();
    qint64 polls = 0;
    QString error;
    if (!moveBatch(batch, polls, error)) {
        // An empty error earns one more try of the same batch, as the cursor has not moved; a
        // second one in a row ends the job.
        if (!error.isEmpty() || retrying)
            return failWith(
                error.isEmpty()
                    ? tr("the polls of %1 in %2 found no list of types").arg(batch.serial, batch.month)
                    : error);
        retrying = true;
        QTimer::singleShot(0, this, &ServerInitialisation::moveNext);
        return;
    }
    retrying = false;
    cursorDevice = batch.device;
    cursorTime = batch.to;
    moved += polls;
    ++done;
    // A batch that appeared since the count still counts.
    total = std::max(total, done);
    QTimer::singleShot(0, this, &ServerInitialisation::moveNext);
    emit noted(tr("%1 %2: %n polls moved (%3 of %4)", nullptr, int(polls))
                   .arg(batch.serial, batch.month)
                   .arg(done)
                   .arg(total));
    // done is at least 1 here and total at least done, so this cannot divide by zero: 3 of 4 gives
    // 75, and a first batch after a count of 0 gives 1 of 1, thus 100.
    emit progress(done * 100 / total);
}

void ServerInitialisation::finish()
{
    bool finished = false;
    QString error;
    if (!ServerSchema::finishUpgrade(server.database, finished, error))
        return failWith(error);
    if (!finished) {
        // Polls left behind the cursor, such as those of a run beside this one: once more from the start.
        cursorDevice = std::numeric_limits<qint64>::min();
        cursorTime = std::numeric_limits<qint64>::min();
        QTimer::singleShot(0, this, &ServerInitialisation::moveNext);
        return;
    }
    // Replaces the report from install() before succeed(), so that whoever hears of the success
    // reads the final one.
    outcome = ServerSchema::upgradedReport(upgradingFrom);
    succeed();
}
