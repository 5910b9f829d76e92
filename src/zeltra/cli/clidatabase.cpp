// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clidatabase.h"

#include "preferences/databasechoice.h"
#include "preferences/settings.h"
#include "storage/localstoragepostgres.h"
#include "storage/localstoragerelay.h"
#include "storage/localstoragesqlite.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

CliDatabase::CliDatabase(const QString &given)
    : given(given)
{
}

QString CliDatabase::path() const
{
    return given.isEmpty() ? windowFile() : given;
}

// A server is reached through a local file, which keeps the polls while the server is out of reach: the
// window's, else one in the window's default folder.
std::unique_ptr<LocalStorage> CliDatabase::open(bool create, QString &error) const
{
    const Settings settings;
    const bool urlGiven = LocalStoragePostgres::isServerUrl(given);
    const QString server = urlGiven ? given
        : given.isEmpty()           ? DatabaseChoice::serverUrl(settings)
                                    : QString();
    QString file = urlGiven ? windowFile() : path();
    if (file.isEmpty() && !server.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/zelto-tool");
        QDir().mkpath(folder);
        file = QDir(folder).filePath(QStringLiteral("measurements.db"));
    }
    if (file.isEmpty()) {
        error = tr("No database: give --database FILE or URL, or choose its folder in the window once");
        return nullptr;
    }
    if (!create && server.isEmpty() && !QFile::exists(file)) {
        error = tr("No measurement database at %1").arg(file);
        return nullptr;
    }
    std::unique_ptr<LocalStorage> store;
    if (server.isEmpty())
        store = std::make_unique<LocalStorageSqlite>();
    else
        store = std::make_unique<LocalStorageRelay>(server);
    if (!store->open(file)) {
        error = tr("Unable to open the measurement database %1").arg(file);
        return nullptr;
    }
    return store;
}

// The database the window uses: the one in the folder its preferences name.
QString CliDatabase::windowFile()
{
    const QString folder = Settings().value(QStringLiteral("local storage path")).toString();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("measurements.db"));
}
