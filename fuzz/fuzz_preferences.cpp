// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

// Checks that a preferences file with arbitrary content can be read and then written over.
// Initialisation directs the settings to a temporary home; each run replaces the file there, reads
// the keys with the conversions listed below, stores programValues, and compares them through a
// second Settings object. A value that does not come back equal aborts the run.
QString preferencesPath;

// What the program writes, each value of the type it is stored as.
const QList<QPair<QString, QVariant>> programValues = {
    { QStringLiteral("serial port"), QStringLiteral("/dev/ttyUSB0") },
    { QStringLiteral("local storage path"), QStringLiteral("/home/user/Zelto data") },
    { QStringLiteral("pollutant unit"), 2 },
    { QStringLiteral("graph from"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC) },
    { QStringLiteral("graph measurement types"),
      QStringList { QStringLiteral("CO2"), QStringLiteral("a,b=c") } },
    { QStringLiteral("graph range manual"), true },
    { QStringLiteral("graph maximum range"), 12.5 },
};

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Static, because the folder is deleted with this object and every run needs it.
    static QTemporaryDir home;
    // Set before any Settings object exists, so that the user's own preferences are neither read
    // nor overwritten.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    static QCoreApplication application(*argc, *argv);
    qInstallMessageHandler(dropMessage);
    // This has to be the very file that Settings opens; otherwise the fuzzed bytes would never be
    // read.
    preferencesPath = home.filePath(QStringLiteral("Keldane/Zelto tool.conf"));
    // Opening a file for writing does not create its parent folder.
    QDir().mkpath(home.filePath(QStringLiteral("Keldane")));
    return 0;
}

// A hostile preferences file is read as the program reads it, and does not keep the program's own
// values from being stored beside it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Counts the runs of this process. Run 1 dates the file one second after the epoch and run 2
    // two seconds after, so inputs of equal size still differ in time.
    static qint64 stamp = 0;
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size));
    {
        QFile file(preferencesPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes);
        // The framework caches a parsed file by its size and time; each input must be read anew.
        file.setFileTime(QDateTime::fromMSecsSinceEpoch(++stamp * 1000), QFileDevice::FileModificationTime);
    }
    {
        Settings settings;
        // The results are dropped; what is exercised is the parsing of the file and the conversion
        // of whatever it holds to the expected type.
        settings.value(QStringLiteral("serial port")).toString();
        settings.value(QStringLiteral("local storage path")).toString();
        settings.value(QStringLiteral("pollutant unit")).toInt();
        settings.value(QStringLiteral("temperature unit")).toInt();
        settings.value(QStringLiteral("firmware path")).toString();
        settings.value(QStringLiteral("eeprom filename"), QString()).toString();
        settings.value(QStringLiteral("log filename"), QStringLiteral("log.csv")).toString();
        settings.value(QStringLiteral("graph from"), QDateTime::currentDateTimeUtc()).toDateTime();
        settings.value(QStringLiteral("graph to"), QDateTime::currentDateTimeUtc()).toDateTime();
        settings.value(QStringLiteral("graph measurement types"), QStringList()).toStringList();
        settings.value(QStringLiteral("graph range manual"), false).toBool();
        settings.value(QStringLiteral("graph maximum range"), 0.0).toDouble();
        settings.value(QStringLiteral("graph show latest measurements"), true).toBool();
        for (const auto &entry : programValues)
            settings.setValue(entry.first, entry.second);
    }
    // A new object, built after the writing one has been destroyed at the end of its block.
    const Settings reread;
    for (const auto &entry : programValues) {
        QVariant stored = reread.value(entry.first);
        // A value may come back as text, so it is converted in place to the original type before
        // the comparison: "12.5" becomes the double 12.5.
        if (!stored.convert(entry.second.userType()) || stored != entry.second)
            std::abort();
    }
    return 0;
}
