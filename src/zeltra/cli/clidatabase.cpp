// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clidatabase.h"

#include "preferences/databasechoice.h"
#include "preferences/settings.h"
#include "storage/localstoragepostgres.h"
#include "storage/localstoragerelay.h"
#include "storage/localstoragesqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// Settles which measurement database a command works on and opens it. The value of --database is
// kept as given and read when needed: a server address, a file path, or empty, which falls back on
// the window's file and the server its preferences name. open() fixes the server first, then the
// local file, and from the two chooses a relay or plain SQLite. The static helpers put a store's
// state into words for messages.
CliDatabase::CliDatabase(const QString &given)
    : given(given)
{
}

QString CliDatabase::path() const
{
    return given.isEmpty() ? windowFile() : given;
}

QString CliDatabase::localFile() const
{
    return LocalStoragePostgres::isServerUrl(given) ? windowFile() : path();
}

QString CliDatabase::addressProblem() const
{
    return LocalStoragePostgres::isServerUrl(given) ? LocalStoragePostgres::urlProblem(given) : QString();
}

// A server is reached through a local file, which keeps the polls while the server is out of reach.
std::unique_ptr<LocalStorage> CliDatabase::open(bool create, QString &error) const
{
    const bool urlGiven = LocalStoragePostgres::isServerUrl(given);
    Settings preferences;
    // A file given by path means no server, even when the preferences name one: --database
    // polls.db stays local, while leaving --database out may still lead to a server.
    const QString server = urlGiven ? given
        : given.isEmpty()           ? DatabaseChoice::serverUrl(preferences)
                                    : QString();
    const QString file = localFile();
    // With a server a missing local file is no error, whatever create says. The check comes before
    // mkpath(), so a refused path leaves no new folders behind.
    if (!create && server.isEmpty() && !QFile::exists(file)) {
        error = tr("No measurement database at %1").arg(file);
        return nullptr;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    std::unique_ptr<LocalStorage> store;
    if (server.isEmpty())
        store = std::make_unique<LocalStorageSqlite>();
    else
        store = std::make_unique<LocalStorageRelay>(server);
    if (!store->open(file)) {
        // The reason is read from the store before the return destroys it.
        error = openFailure(*store, file);
        return nullptr;
    }
    return store;
}

QString CliDatabase::openFailure(const LocalStorage &storage, const QString &file)
{
    const QString failure = storage.failureText();
    return tr("Unable to open the measurement database %1").arg(failure.isEmpty() ? file : failure);
}

QString CliDatabase::refusal(LocalStorage &storage)
{
    const ServerStatus status = storage.serverStatus();
    return status.state == ServerStatus::State::Refused ? status.reason : QString();
}

QStringList CliDatabase::places(LocalStorage &storage)
{
    // A relay that keeps up has sent every poll of the file, the last one too.
    QStringList where { QStringLiteral("file") };
    if (storage.serverStatus().state == ServerStatus::State::Sending)
        where.append(QStringLiteral("server"));
    return where;
}

QString CliDatabase::windowFile()
{
    QString folder = Settings().value(QStringLiteral("local storage path")).toString();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/zelto-tool");
    return QDir(folder).filePath(QStringLiteral("measurements.db"));
}
