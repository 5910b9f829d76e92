// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PostgresServer;

// Debian's PgBouncer of a test's own in front of a PostgresServer, pooling in transaction mode on a
// Unix socket in its own folder, one server connection for every client. After each transaction the
// server connection's session is discarded (DISCARD ALL), so a client that leaves a prepared statement,
// a setting or a lock for its next transaction finds it gone, as it would on whichever other server
// connection a busy pooler gave it. The server's own options from a client are passed over, as a pooler
// set up for libpq's clients does. Run as root, it runs as the postgres system user, as the server does.
class PgBouncer
{
public:
    // The roles clients may connect as, each to any of the server's databases over its socket.
    PgBouncer(const PostgresServer &server, const QStringList &roles);
    ~PgBouncer();
    PgBouncer(const PgBouncer &) = delete;
    PgBouncer &operator=(const PgBouncer &) = delete;

    bool start(QString *errorText);
    void stop();

    // A role's address through the pooler, as a station takes it; to the server's own database unless
    // another is named.
    QString url(const QString &role, const QString &database = QString()) const;
    QString logFile() const;

private:
    bool writeConfiguration(QString *errorText) const;

    const PostgresServer &server;
    QStringList roles;
    QTemporaryDir folder;
    QProcess process;
};
