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
    return done - stored;
}

void MeasurementPush::begin()
{
    serverDeviceIds.clear();
    lastId = 0;
    done = 0;
    stored = 0;
    lastPercent = -1;
    total = file->pollCount();
    if (total < 0)
        return fail(tr("Unable to read the measurement file"));
    if (!server.open(url))
        return fail(server.errorText(), server.openFailure() == LocalStoragePostgres::Failure::Unreachable
                                            ? JobResult::NoAnswer
                                            : JobResult::Failed);
    QTimer::singleShot(0, this, &MeasurementPush::sendBatch);
}

void MeasurementPush::release()
{
    server.close();
}

void MeasurementPush::sendBatch()
{
    // Cancelled in between.
    if (!isRunning())
        return;
    QVector<LocalStorageSqlite::PendingPoll> polls;
    if (!file->pollsAfter(lastId, batch, polls))
        return fail(tr("Unable to read the measurement file"));
    if (polls.isEmpty()) {
        emit progress(100);
        return succeed();
    }
    for (int first = 0, end = 0; first < polls.size(); first = end) {
        end = first + 1;
        while (end < polls.size() && polls.at(end).device.serial == polls.at(first).device.serial)
            ++end;
        if (!sendRun(polls, first, end)) {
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
    }
    lastId = polls.last().id;
    const int percent = int(done * 100 / std::max<qint64>(total, 1));
    if (percent != lastPercent && percent < 100)
        emit progress(lastPercent = percent);
    QTimer::singleShot(0, this, &MeasurementPush::sendBatch);
}

bool MeasurementPush::sendRun(const QVector<LocalStorageSqlite::PendingPoll> &polls, int first, int end)
{
    const DeviceDetails &device = polls.at(first).device;
    auto known = serverDeviceIds.constFind(device.serial);
    unsigned deviceId = 0;
    if (known != serverDeviceIds.constEnd())
        deviceId = *known;
    else if (server.addDevice(device, deviceId))
        serverDeviceIds.insert(device.serial, deviceId);
    else
        return false;
    QVector<MeasurementRecord> records;
    records.reserve(end - first);
    for (int i = first; i < end; ++i)
        records.append({ polls.at(i).metadata.state, polls.at(i).metadata.timestamp, polls.at(i).readings });
    const int added = server.addPolls(deviceId, records);
    if (added < 0)
        return false;
    stored += added;
    done += records.size();
    return true;
}
