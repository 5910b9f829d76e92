// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

// A PostgreSQL server of a test's own: a cluster made by initdb in a temporary folder, listening
// only on a Unix socket in that folder, with one trusted role and one database. Run as root, the
// server runs as the postgres system user, since the server refuses to run as root. The server
// never outlives this object.
class PostgresServer
{
public:
    PostgresServer() = default;
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // Makes the cluster and starts the server; errorText says why not.
    bool start(QString *errorText);
    // Starts it again on the same cluster after stop().
    bool restart(QString *errorText);
    void stop();

    QString socketFolder() const;
    int port() const { return 54329; }
    QString userName() const { return QStringLiteral("zeltra"); }
    QString databaseName() const { return QStringLiteral("zeltra"); }
    // The connection as the tool takes it.
    QString url() const;
    // Runs statements on a connection of its own; the first column of the last one's rows.
    QVariantList query(const QStringList &statements, QString *errorText = nullptr) const;

private:
    bool run(const QString &program, const QStringList &arguments, QString *errorText) const;
    QString dataFolder() const;

    QTemporaryDir folder;
    QString binFolder;
    bool running = false;
};
