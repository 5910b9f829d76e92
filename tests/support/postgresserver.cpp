// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/postgresserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

namespace
{

// Debian keeps the server programs out of PATH, one folder per major version.
QString findBinFolder()
{
    const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString &version : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable())
            return bin;
    }
    return QString();
}

bool asRoot()
{
    return geteuid() == 0;
}

} // namespace

PostgresServer::~PostgresServer()
{
    stop();
}

QString PostgresServer::dataFolder() const
{
    return folder.filePath(QStringLiteral("data"));
}

QString PostgresServer::socketFolder() const
{
    return folder.path();
}

QString PostgresServer::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(userName());
    url.setPath(QLatin1Char('/') + databaseName());
    url.setQuery(QStringLiteral("host=%1&port=%2").arg(socketFolder()).arg(port()));
    return url.toString();
}

QVariantList PostgresServer::query(const QStringList &statements, QString *errorText) const
{
    QVariantList column;
    const QString name = QStringLiteral("postgres-server-query");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(socketFolder());
        db.setPort(port());
        db.setUserName(userName());
        db.setDatabaseName(databaseName());
        db.setConnectOptions(QStringLiteral("options='-c client_min_messages=warning'"));
        QString error;
        if (db.open()) {
            QSqlQuery query(db);
            for (const QString &statement : statements) {
                if (!query.exec(statement)) {
                    error = statement + QStringLiteral(": ") + query.lastError().text();
                    break;
                }
            }
            while (error.isEmpty() && query.next())
                column << query.value(0);
        } else {
            error = db.lastError().text();
        }
        if (errorText)
            *errorText = error;
    }
    QSqlDatabase::removeDatabase(name);
    return column;
}

bool PostgresServer::run(const QString &program, const QStringList &arguments, QString *errorText) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(folder.path());
    const QString path = QDir(binFolder).filePath(program);
    if (asRoot())
        process.start(QStringLiteral("runuser"), QStringList{ QStringLiteral("-u"), QStringLiteral("postgres"),
                                                              QStringLiteral("--"), path }
                                                     + arguments);
    else
        process.start(path, arguments);
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    if (errorText)
        *errorText = QStringLiteral("%1 failed: %2 %3")
                         .arg(program, process.errorString(), QString::fromLocal8Bit(process.readAll()));
    return false;
}

bool PostgresServer::start(QString *errorText)
{
    binFolder = findBinFolder();
    if (binFolder.isEmpty()) {
        *errorText = QStringLiteral("No PostgreSQL server programs under /usr/lib/postgresql");
        return false;
    }
    if (!folder.isValid()) {
        *errorText = QStringLiteral("No temporary folder: %1").arg(folder.errorString());
        return false;
    }
    if (asRoot()) {
        const passwd *user = getpwnam("postgres");
        if (!user || ::chown(QFile::encodeName(folder.path()).constData(), user->pw_uid, user->pw_gid) != 0) {
            *errorText = QStringLiteral("No postgres system user to run the server as");
            return false;
        }
    }
    return run(QStringLiteral("initdb"),
               { QStringLiteral("--pgdata=") + dataFolder(), QStringLiteral("--username=") + userName(),
                 QStringLiteral("--auth=trust"), QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C") },
               errorText)
        && restart(errorText)
        && run(QStringLiteral("createdb"),
               { QStringLiteral("--host=") + socketFolder(), QStringLiteral("--port=%1").arg(port()),
                 QStringLiteral("--username=") + userName(), databaseName() },
               errorText);
}

bool PostgresServer::restart(QString *errorText)
{
    // No TCP listener: the socket in the test's folder is the only way in. No fsync: a test's
    // cluster need not survive a power cut.
    const QString serverOptions = QStringLiteral("-k %1 -p %2 -F -c listen_addresses=''").arg(socketFolder()).arg(port());
    running = run(QStringLiteral("pg_ctl"),
                  { QStringLiteral("--pgdata=") + dataFolder(), QStringLiteral("--log=") + folder.filePath(QStringLiteral("server.log")),
                    QStringLiteral("--wait"), QStringLiteral("--options=") + serverOptions, QStringLiteral("start") },
                  errorText);
    return running;
}

void PostgresServer::stop()
{
    if (!running)
        return;
    run(QStringLiteral("pg_ctl"),
        { QStringLiteral("--pgdata=") + dataFolder(), QStringLiteral("--mode=fast"), QStringLiteral("--wait"),
          QStringLiteral("stop") },
        nullptr);
    running = false;
}
