// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/localstoragehandler.h"

#include "common/logcategories.h"
#include "common/measurementtypeutils.h"

// Files the connected device's polls in the store and keeps them in memory while another process
// has it locked. setDevice comes first and gets the device its id; addMeasurements then limits the
// names the catalogue does not know and writes the poll, or puts it in the held list when the
// write failed on a lock. From then on new polls join that list, until storeHeld has written it
// out, oldest first. The failure text is shared by these paths and tells of the last write that
// went wrong.
LocalStorageHandler::LocalStorageHandler(LocalStorage *storage)
    : localStorage(storage)
{
}

bool LocalStorageHandler::open(const QString &databasePath)
{
    return localStorage->open(databasePath);
}

void LocalStorageHandler::setKnownNames(const QSet<QString> &names)
{
    knownNames = names;
}

// Takes effect at the next setDevice, which is where the units are handed to the store.
void LocalStorageHandler::setUnits(const QMap<QString, QString> &catalogueUnits)
{
    units = catalogueUnits;
}

QMap<QString, QString> LocalStorageHandler::unitsOf(const QVector<MeasurementDefinition> &definitions)
{
    QMap<QString, QString> units;
    for (const MeasurementDefinition &definition : definitions) {
        // These two units get no entry, so their names are missing from the map rather than mapped
        // to an empty symbol.
        if (definition.unit != MeasurementUnit::Undefined && definition.unit != MeasurementUnit::Extra)
            units.insert(definition.name, MeasurementTypeUtils::unitSymbol(definition.unit));
    }
    return units;
}

void LocalStorageHandler::setDevice(const DeviceDetails &details)
{
    device = details;
    deviceSet = true;
    // The names are counted per device: the next one starts with an empty set, has its stored
    // names loaded afresh and may give the warning again. Held polls are left in place.
    otherNames.clear();
    otherNamesLoaded = false;
    namesDropped = false;
    fileDevice();
    if (!units.isEmpty())
        localStorage->recordUnits(device.model, units);
    qCDebug(lcStorage) << Q_FUNC_INFO << "Device database id is" << deviceId
                       << "current device" << device.serial;
}

void LocalStorageHandler::fileDevice()
{
    // Reset first, so that a failure cannot leave the previous device's id in use; -1 makes
    // addMeasurements try again.
    deviceId = -1;
    qint64 id = 0;
    if (localStorage->addDevice(device, id))
        deviceId = id;
    else
        qCWarning(lcStorage) << "Failed to add device to local database";
}

LocalStorageHandler::Result LocalStorageHandler::addMeasurements(const MeasurementMetadata &metadata,
                                                                 const QVector<MeasurementReading> &readings)
{
    // A store that could not take the device at connect may take it now.
    if (deviceId == -1 && deviceSet)
        fileDevice();
    if (deviceId == -1) {
        failure = deviceSet ? localStorage->failureText() : tr("no device connected");
        qCWarning(lcStorage).noquote() << "The device is not in the measurement database:" << failure;
        return Result::Failed;
    }
    QVector<MeasurementReading> bounded = readings;
    // Done before any holding, so a held poll is already cut down and storeHeld can write it as it
    // is.
    const bool dropped = boundNames(bounded);
    // Newer polls wait behind the held ones, so that the file gets them in order.
    if (!held.isEmpty())
        return hold(metadata, bounded);
    // One transaction: a poll is stored with all its values or not at all.
    if (!localStorage->addPoll(deviceId, metadata, bounded)) {
        // Set before hold, which puts this text in its warning.
        failure = localStorage->failureText();
        if (localStorage->failedOnLock())
            return hold(metadata, bounded);
        qCWarning(lcStorage).noquote() << "Failed to add measurements to local database:" << failure;
        return Result::Failed;
    }
    droppedLastPoll = dropped;
    // The caller hears of dropped names once per device; later polls that lose values return
    // Stored, and only droppedLastPoll still tells.
    if (!dropped || namesDropped)
        return Result::Stored;
    namesDropped = true;
    qCWarning(lcStorage) << "The device reports more than" << maxOtherNames
                         << "measurement names the catalogue does not know; their values are not stored";
    return Result::StoredWithoutNewNames;
}

bool LocalStorageHandler::boundNames(QVector<MeasurementReading> &readings)
{
    QVector<MeasurementReading> kept;
    kept.reserve(readings.size());
    for (const MeasurementReading &reading : qAsConst(readings)) {
        // Only valid readings are stored, so only their names count.
        bool keep = !reading.valid || knownNames.contains(reading.name) || otherNames.contains(reading.name);
        // The stored names are loaded at the first unknown one, which saves the query for a device
        // whose names are all in the catalogue. Those already stored keep their place after a
        // reconnect.
        if (!keep && !otherNamesLoaded) {
            otherNamesLoaded = true;
            for (const QString &name : localStorage->loadMeasurementTypes(deviceId))
                otherNames.insert(name);
            // Catalogue names must not use up places under the bound.
            otherNames -= knownNames;
            keep = otherNames.contains(reading.name);
        }
        // Places go in reading order: with one left and two new names in a poll, the first gets it
        // and the second is dropped, now and in later polls.
        if (!keep && otherNames.size() < maxOtherNames) {
            otherNames.insert(reading.name);
            keep = true;
        }
        if (keep)
            kept.append(reading);
    }
    const bool dropped = kept.size() < readings.size();
    readings = kept;
    return dropped;
}

LocalStorageHandler::Result LocalStorageHandler::hold(const MeasurementMetadata &metadata,
                                                      const QVector<MeasurementReading> &readings)
{
    // At the bound the new poll is lost and the older ones stay. The warning comes once, until the
    // list has been emptied.
    if (held.size() >= heldBound) {
        if (!boundTold)
            qCWarning(lcStorage).noquote() << heldBound << "polls are held back for" << failure
                                           << "already; further ones are lost until it frees";
        boundTold = true;
        return Result::Failed;
    }
    if (held.isEmpty())
        qCWarning(lcStorage).noquote() << "Polls are held back in memory until the lock frees:" << failure;
    held.append({ static_cast<unsigned>(deviceId), metadata, readings });
    return Result::Held;
}

// Writes the held polls oldest first and stops at the first failure. A lock keeps the rest for the
// next call; another reason gives them all up. With five held and the third failing for good,
// stored is 2 and lost is 3.
LocalStorageHandler::LateStore LocalStorageHandler::storeHeld(bool waitForLock)
{
    LateStore late;
    if (held.isEmpty())
        return late;
    // A caller that cannot wait has a locked store fail at once; the usual wait is put back after
    // the loop, however it ended.
    if (!waitForLock)
        localStorage->setBusyWait(0);
    while (!held.isEmpty()) {
        const HeldPoll &poll = held.first();
        if (localStorage->addPoll(poll.deviceId, poll.metadata, poll.readings)) {
            // Removed only once stored, so a poll that meets a lock stays at the head. The
            // reference to it is dead from here on.
            held.removeFirst();
            ++late.stored;
            continue;
        }
        failure = localStorage->failureText();
        if (localStorage->failedOnLock())
            break;
        qCWarning(lcStorage).noquote() << "Failed to add held measurements to local database:" << failure;
        late.lost = held.size();
        held.clear();
    }
    if (!waitForLock)
        localStorage->setBusyWait(lockWait);
    if (held.isEmpty())
        boundTold = false;
    return late;
}

void LocalStorageHandler::setLockWait(int msecs)
{
    // Remembered as well as passed on, because storeHeld sets the wait to 0 for a while and needs
    // the value to return to.
    lockWait = msecs;
    localStorage->setBusyWait(msecs);
}

int LocalStorageHandler::heldCount() const
{
    return held.size();
}

void LocalStorageHandler::setHeldBound(int polls)
{
    heldBound = polls;
}

QString LocalStorageHandler::failureText() const
{
    return failure;
}

QVector<MeasurementRecord> LocalStorageHandler::loadMeasurements(const QDateTime &from, const QDateTime &to,
                                                                 qint64 deviceId)
{
    return localStorage->loadMeasurements(from, to, deviceId);
}

LocalStorage *LocalStorageHandler::storage() const
{
    return localStorage;
}
