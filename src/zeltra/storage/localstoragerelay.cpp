// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/localstoragerelay.h"

#include "common/logcategories.h"

namespace
{

// Polls sent in one go, so that a long outage is caught up in steps.
constexpr int batch = 500;

// The translation is looked up at each call, in the language then installed. A free function has
// no tr(), so it names the class's context itself.
QString stopped()
{
    return QCoreApplication::translate("LocalStorageRelay", "The measurement server stopped answering");
}

} // namespace

LocalStorageRelay::LocalStorageRelay(const QString &serverUrl)
    : url(serverUrl)
{
}

// Calls made on the returned store bypass the relay: its device ids carry no localIdTag, and
// nothing is sent to the server.
LocalStorageSqlite &LocalStorageRelay::file()
{
    return local;
}

bool LocalStorageRelay::open(const QString &databasePath)
{
    // Closing first also invalidates lastTry, so sendPending() below tries the server at once,
    // even when the relay is opened again within the retry interval.
    close();
    localFile = databasePath;
    // The mark starts before the server is first reached, so that the polls of an outage are sent too.
    if (!local.open(localFile) || !local.prepareSentMark()) {
        lastError = tr("Unable to open the local measurement file %1").arg(localFile);
        return false;
    }
    // The result is ignored on purpose: without the server the relay is still open, and the polls
    // wait in the file.
    sendPending();
    return true;
}

void LocalStorageRelay::close()
{
    server.close();
    local.close();
    connected = false;
    lastTry.invalidate();
}

// Tells what the last attempt or query found; it does not probe the server.
bool LocalStorageRelay::serverReachable() const
{
    return connected;
}

// lastTry holds when the wait began, not when it ends, so a new interval also applies to a wait
// already running.
void LocalStorageRelay::setRetryInterval(qint64 msecs)
{
    retryMSecs = msecs;
}

QString LocalStorageRelay::errorText() const
{
    return lastError;
}

// At most one attempt per retry interval, so that polls are not held up by a dead server. With
// 30000 ms, after an attempt at 0 s a call at 10 s returns false at once, and one at 31 s connects
// again.
bool LocalStorageRelay::reachServer()
{
    if (connected)
        return true;
    if (lastTry.isValid() && !lastTry.hasExpired(retryMSecs))
        return false;
    // Started before open(), so the time a slow attempt takes counts towards the interval.
    lastTry.start();
    connected = server.open(url);
    // A refusal belongs to the connection it came on; the new one is judged afresh by mayWrite().
    writesRefused = false;
    if (connected && server.canWrite())
        recordOnServer();
    // connected is already false here, so loseServer() keeps lastError and warn() logs a repeated
    // reason only once.
    if (!connected)
        loseServer(server.errorText(), server.openFailure() == LocalStoragePostgres::Failure::Refused);
    return connected;
}

// Logs a reason only when it differs from the last one. keptSince takes the time of the first
// warning and holds it through later ones, until sendBatches() has sent everything.
void LocalStorageRelay::warn(const QString &reason)
{
    if (lastError != reason)
        qCWarning(lcStorage).noquote() << reason << "- polls are kept in" << localFile << "until it takes them";
    if (!keptSince.isValid())
        keptSince = QDateTime::currentDateTime();
    lastError = reason;
}

void LocalStorageRelay::loseServer(const QString &reason, bool refusal)
{
    // Losing a connection that worked is news even if the reason is the same as before, so warn()
    // is made to see a change.
    if (connected)
        lastError.clear();
    warn(reason);
    refused = refusal;
    connected = false;
    server.close();
}

// Leaves connected set, unlike loseServer(), so reads still use the server. It returns false so
// that callers can pass the result straight on.
bool LocalStorageRelay::refuseWrites(const QString &reason)
{
    warn(tr("The measurement server %1 does not store the polls: %2").arg(server.host(), reason));
    refused = true;
    writesRefused = true;
    // The wait in mayWrite() counts from the refusal, not from when the connection was made.
    lastTry.start();
    return false;
}

// A refusal is tried again after the retry interval on a new connection, which finds the role's rights anew.
bool LocalStorageRelay::mayWrite()
{
    if (writesRefused) {
        if (!lastTry.hasExpired(retryMSecs))
            return false;
        // reachServer() returns early while connected is set. The interval has just been found
        // expired, so it goes on to open a new connection and clears writesRefused.
        connected = false;
        if (!reachServer())
            return false;
    }
    if (!server.canWrite())
        return refuseWrites(tr("the role may only read; a station's role needs zeltra_writer"));
    return true;
}

ServerStatus LocalStorageRelay::serverStatus()
{
    ServerStatus status;
    // An empty lastError decides first; refused only tells the two kinds of trouble apart. A
    // server that timed out has a reason with refused false, which gives Unreachable.
    status.state = lastError.isEmpty() ? ServerStatus::State::Sending
        : refused                      ? ServerStatus::State::Refused
                                       : ServerStatus::State::Unreachable;
    status.host = server.host();
    status.connection = connected ? server.connectionText() : QString();
    status.reason = lastError;
    status.since = keptSince;
    // Counted only when something is kept back: a relay that keeps up asks at every poll.
    if (status.state != ServerStatus::State::Sending)
        status.keptLocally = local.pendingCount();
    status.caughtUp = caughtUp;
    return status;
}

bool LocalStorageRelay::sendPending()
{
    // Noted beforehand, because sendBatches() clears connected when it loses the server.
    const bool wasConnected = connected;
    if (sendBatches())
        return true;
    // A connection that worked and broke, as when a standby takes over from its primary: the address's
    // hosts are tried again at once, not after the retry interval.
    if (!wasConnected || connected || refused)
        return false;
    // Without this, reachServer() would turn the attempt down if the broken connection was made
    // within the retry interval. The second try calls sendBatches() directly, so there is one
    // repeat and no loop.
    lastTry.invalidate();
    return sendBatches();
}

bool LocalStorageRelay::sendBatches()
{
    if (!reachServer())
        return false;
    qint64 sent = 0;
    // With 1200 polls waiting, the rounds take 500, 500 and 200, and the short one ends the loop.
    // With exactly 1000, a third, empty read ends it.
    for (;;) {
        const QVector<PendingPoll> polls = local.pendingPolls(batch);
        if (polls.isEmpty())
            break;
        // A reader with nothing to send is no refusal.
        if (sent == 0 && !mayWrite())
            return false;
        // One transaction a batch; lost before the mark, the batch is sent again and the server keeps
        // each poll once.
        if (server.addPendingPolls(polls) < 0) {
            QString reason;
            if (server.takeWriteFailure(reason) == LocalStoragePostgres::Failure::Refused)
                return refuseWrites(reason);
            loseServer(stopped());
            return false;
        }
        const QString passedOver = server.takePassedOverNote();
        if (!passedOver.isEmpty())
            qCWarning(lcStorage).noquote() << passedOver;
        // One id marks the whole batch, including polls the server passed over, so these are not
        // offered again. If the mark fails, the batch stays pending.
        if (!local.markSent(polls.last().id))
            return false;
        sent += polls.size();
        if (polls.size() < batch)
            break;
    }
    // Updated only after a time of keeping polls back: an outage that left 120 polls plus the
    // current one gives 121, and the ordinary single polls after it leave that number alone.
    if (keptSince.isValid())
        caughtUp = sent;
    keptSince = QDateTime();
    lastError.clear();
    refused = false;
    return true;
}

// Strips the tag from the caller's id in place: localIdTag | 7 becomes 7 for the file, while a
// plain 7 is the server's. A server id never falls back to the file, where 7 may be another
// device. This does not try to reconnect.
LocalStorage *LocalStorageRelay::storeFor(qint64 &deviceId)
{
    if (deviceId & localIdTag) {
        deviceId &= ~localIdTag;
        return &local;
    }
    return connected ? static_cast<LocalStorage *>(&server) : nullptr;
}

// The file keeps a device as first stored; the server learns each version the device comes with.
void LocalStorageRelay::recordOnServer()
{
    // The server's id is dropped, since addDevice() hands out the file's. The results are not
    // checked either: both calls are repeated at the next connection that may write.
    qint64 serverId = 0;
    if (!lastDevice.serial.isEmpty())
        server.addDevice(lastDevice, serverId);
    if (!units.isEmpty())
        server.recordUnits(unitsModel, units);
}

bool LocalStorageRelay::addDevice(const DeviceDetails &device, qint64 &deviceId)
{
    if (!local.addDevice(device, deviceId))
        return false;
    // The tag sends later reads for this device to the file, whose id this is.
    deviceId |= localIdTag;
    lastDevice = device;
    qint64 serverId = 0;
    if (connected && server.canWrite())
        server.addDevice(device, serverId);
    return true;
}

// Goes to the file alone and sends nothing. The measurement id handed back is the file's and
// carries no tag, so addMeasurementValues() passes it on unchanged.
bool LocalStorageRelay::addMeasurement(qint64 deviceId, const MeasurementMetadata &metadata,
                                       qint64 &measurementId)
{
    return local.addMeasurement(deviceId & ~localIdTag, metadata, measurementId);
}

bool LocalStorageRelay::addMeasurementType(const QString &name, qint64 &typeId)
{
    return local.addMeasurementType(name, typeId);
}

void LocalStorageRelay::addMeasurementValues(qint64 measurementId,
                                             const QVector<MeasurementReading> &readings)
{
    local.addMeasurementValues(measurementId, readings);
}

// Succeeds as soon as the file has the poll; a failed send does not show in the result, only in
// errorText() and serverStatus().
bool LocalStorageRelay::addPoll(qint64 deviceId, const MeasurementMetadata &metadata,
                                const QVector<MeasurementReading> &readings)
{
    if (!local.addPoll(deviceId & ~localIdTag, metadata, readings))
        return false;
    sendPending();
    return true;
}

QString LocalStorageRelay::failureText() const
{
    return local.failureText();
}

bool LocalStorageRelay::failedOnLock() const
{
    return local.failedOnLock();
}

void LocalStorageRelay::setBusyWait(int msecs)
{
    local.setBusyWait(msecs);
}

Job *LocalStorageRelay::makeSummaryUpgrade(QObject *parent)
{
    return local.makeSummaryUpgrade(parent);
}

// Reading the failure flag also clears it. Callers clear it before their query too, or an older
// failure would be blamed on this one.
bool LocalStorageRelay::serverAnswered()
{
    if (!server.takeQueryFailure())
        return true;
    loseServer(stopped());
    return false;
}

// The one read that may reconnect; the others go by the state it finds. The list comes wholly from
// one store, and its ids decide where later reads for those devices go.
QVector<StoredDevice> LocalStorageRelay::loadDevices()
{
    if (reachServer()) {
        // Only this read counts: a failed write has been judged by its own caller.
        server.takeQueryFailure();
        const QVector<StoredDevice> devices = server.loadDevices();
        if (serverAnswered())
            return devices;
    }
    QVector<StoredDevice> devices = local.loadDevices();
    for (StoredDevice &device : devices)
        device.id |= localIdTag;
    return devices;
}

// The lambda must use the id it is given, from which storeFor() has removed the tag.
QMap<qint64, MeasurementMetadata> LocalStorageRelay::loadMeasurementMetadata(qint64 deviceId)
{
    return readFrom<QMap<qint64, MeasurementMetadata>>(
        deviceId, [](LocalStorage &store, qint64 id) { return store.loadMeasurementMetadata(id); });
}

QMap<qint64, QString> LocalStorageRelay::loadMeasurementTypes(qint64 deviceId)
{
    return readFrom<QMap<qint64, QString>>(
        deviceId, [](LocalStorage &store, qint64 id) { return store.loadMeasurementTypes(id); });
}

QVector<MeasurementRecord> LocalStorageRelay::loadMeasurements(const QDateTime &from, const QDateTime &to,
                                                               qint64 deviceId)
{
    return readFrom<QVector<MeasurementRecord>>(
        deviceId, [&](LocalStorage &store, qint64 id) { return store.loadMeasurements(from, to, id); });
}

QDateTime LocalStorageRelay::pollTimeAfter(qint64 deviceId, const QDateTime &from, int skipped)
{
    return readFrom<QDateTime>(
        deviceId, [&](LocalStorage &store, qint64 id) { return store.pollTimeAfter(id, from, skipped); });
}

std::unique_ptr<MeasurementReader> LocalStorageRelay::readMeasurements(qint64 deviceId, const QDateTime &from,
                                                                      const QDateTime &to, const QStringList &names)
{
    return readFrom<std::unique_ptr<MeasurementReader>>(
        deviceId, [&](LocalStorage &store, qint64 id) { return store.readMeasurements(id, from, to, names); });
}

bool LocalStorageRelay::recordUnits(const QString &model, const QMap<QString, QString> &catalogueUnits)
{
    // Kept so that recordOnServer() can pass them on when a server connects later. The result
    // returned is the file's alone.
    unitsModel = model;
    units = catalogueUnits;
    if (connected && server.canWrite())
        server.recordUnits(model, units);
    return local.recordUnits(model, units);
}

void LocalStorageRelay::loadLines(qint64 deviceId, LineSampler &sampler)
{
    // The lines go into sampler; the bool only gives readFrom() a result type. When no store
    // answers for the id, sampler is left untouched.
    readFrom<bool>(deviceId, [&](LocalStorage &store, qint64 id) {
        store.loadLines(id, sampler);
        return true;
    });
}
