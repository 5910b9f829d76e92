// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/localstoragesqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

QString databasePath;
LocalStorageSqlite *storage = nullptr;

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

} // namespace

// SQLite allocates and frees a great deal in every open; with AddressSanitizer's default 256 MB of freed
// memory held back, a third of the time went to cycling it. A use after free in our code is used within
// a statement or two of the free, well inside 1 MB.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=1";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The database driver is a plugin, and plugins are found through the application.
    static QCoreApplication application(*argc, *argv);
    // The file is written and read again for every input: the user's runtime folder is in memory, and
    // TMPDIR may name another such folder.
    const QString memory = qEnvironmentVariable("XDG_RUNTIME_DIR");
    static QTemporaryDir folder((!memory.isEmpty() && QFileInfo(memory).isWritable() ? memory : QDir::tempPath())
                                + QStringLiteral("/fuzz_measurementdb-XXXXXX"));
    databasePath = folder.filePath(QStringLiteral("measurements.db"));
    // One connection for the run; each input closes and opens it again.
    storage = new LocalStorageSqlite;
    // A hostile file makes the store warn about every query; the log would only slow the search down.
    qInstallMessageHandler(dropMessage);
    return 0;
}

// The bytes are a measurements.db left by anyone: the store opens it, reads everything the
// window and the exports read, and stores a poll, through its interface only.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    storage->close();
    for (const char *suffix : { "-journal", "-wal", "-shm" })
        QFile::remove(databasePath + QLatin1String(suffix));
    {
        QFile file(databasePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    if (!storage->open(databasePath))
        return 0;

    const QVector<StoredDevice> devices = storage->loadDevices();
    for (int i = 1; i < devices.size(); ++i) {
        if (devices.at(i - 1).lastMeasurement < devices.at(i).lastMeasurement)
            std::abort();
    }
    for (const StoredDevice &device : devices.mid(0, 4)) {
        storage->loadMeasurementMetadata(device.id);
        storage->loadMeasurementTypes(device.id);
        const QVector<MeasurementRecord> records
            = storage->loadMeasurements(device.firstMeasurement, device.lastMeasurement, device.id);
        const bool inRange
            = std::all_of(records.cbegin(), records.cend(), [&device](const MeasurementRecord &r) {
                  return r.timestamp >= device.firstMeasurement && r.timestamp <= device.lastMeasurement;
              });
        if (!inRange)
            std::abort();
    }

    qint64 deviceId = 0;
    const DeviceDetails details { QStringLiteral("1.0"), QStringLiteral("A"), QStringLiteral("12345"),
                                  QStringLiteral("ZT-200") };
    if (storage->addDevice(details, deviceId)) {
        const MeasurementMetadata metadata { MeasurementState::fromInt(1), QDateTime::currentDateTimeUtc() };
        storage->addPoll(deviceId, metadata,
                         { { QStringLiteral("co2"), true, 412 }, { QStringLiteral("t"), false, 0 } });
    }
    return 0;
}
