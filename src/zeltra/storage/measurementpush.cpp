// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/measurementpush.h"

#include <QTimer>
#include <QUrl>

namespace
{

// Small enough that a cancel or a lost server costs little, large enough that commits are few.
constexpr int batch = 200;

} // namespace

MeasurementPush::MeasurementPush(LocalStorageSqlite *file, const QString &serverUrl, QObject *parent)
    : Job(parent)
    , file(file)
    , url(serverUrl)
{
}

MeasurementPush::~MeasurementPush() = default;

qint64 MeasurementPush::storedCount() const
{
    return stored;
}

qint64 MeasurementPush::presentCount() const
{
    // Of the polls in finished batches, those not newly added: 200 read and 150 added leave 50.
    return done - stored;
}

void MeasurementPush::begin()
{
    lastId = 0;
    done = 0;
    stored = 0;
    lastPercent = -1;
    total = file->pollCount();
    if (total < 0)
        return fail(tr("Unable to read the measurement file"));
    // Only an unreachable server ends as NoAnswer; a server that answers but cannot be used ends
    // as Failed.
    if (!server.open(url))
        return fail(server.errorText(), server.openFailure() == LocalStoragePostgres::Failure::Unreachable
                                            ? JobResult::NoAnswer
                                            : JobResult::Failed);
    QTimer::singleShot(0, this, &MeasurementPush::sendBatch);
}

void MeasurementPush::release()
{
    // Only the server's connection is closed, since the file belongs to the caller.
    server.close();
}

void MeasurementPush::sendBatch()
{
    // Cancelled in between.
    if (!isRunning())
        return;
    QVector<PendingPoll> read;
    if (!file->pollHeadersAfter(lastId, batch, read))
        return fail(tr("Unable to read the measurement file"));
    // The end is an empty read and not done reaching total, because total was counted at the start
    // and polls may be added to the file meanwhile.
    if (read.isEmpty()) {
        emit progress(100);
        return succeed();
    }
    // The readings of the polls the server lacks alone.
    QVector<PendingPoll> polls = read;
    // Works on the copy, since read has to stay whole for the count and the position below.
    const bool checked = server.dropStored(polls);
    if (checked && !file->addReadings(polls))
        return fail(tr("Unable to read the measurement file"));
    // -1 stands for a failed check or write; a batch the server holds completely counts as 0
    // without a write.
    const int added = !checked ? -1 : polls.isEmpty() ? 0 : server.addPendingPolls(polls);
    if (added < 0) {
        QString reason;
        const bool gone = server.takeWriteFailure(reason) == LocalStoragePostgres::Failure::Unreachable;
        return fail(tr("The push to %1 stopped after %2 of %3 polls: %4. The polls sent are kept; push "
                       "again to send the rest.")
                        .arg(QUrl(url).toDisplayString(QUrl::RemovePassword))
                        .arg(done)
                        .arg(total)
                        .arg(reason),
                    gone ? JobResult::NoAnswer : JobResult::Failed);
    }
    const QString passedOver = server.takePassedOverNote();
    if (!passedOver.isEmpty())
        emit noted(passedOver);
    stored += added;
    done += read.size();
    // Taken from read and not from polls, which may be empty or lack the last poll; the next batch
    // would then start too early.
    lastId = read.last().id;
    // The divisor is at least 1 in case polls arrive after a total of 0. 100 is held back for the
    // empty read that ends the push.
    const int percent = int(done * 100 / std::max<qint64>(total, 1));
    if (percent != lastPercent && percent < 100)
        emit progress(lastPercent = percent);
    QTimer::singleShot(0, this, &MeasurementPush::sendBatch);
}
