// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

// A PostgreSQL server of a test's own: a cluster made by initdb in a temporary folder, listening
// on a Unix socket in that folder, with one trusted role owning one database. Run as root, the
// server runs as the postgres system user, since the server refuses to run as root. The server
// never outlives this object.
//
// Over TCP it listens on both loopbacks too (localhost may name ::1 first), at a port free on both, and takes the roles named in hba only: with
// TLS over hostssl alone, with its own certificate authority and a certificate for localhost made by
// openssl (and a second authority that signed nothing, for refusals), without TLS over plain host;
// then whatever the lines given to it let in, as an administrator's pg_hba.conf would.
class PostgresServer
{
public:
    enum class Network { SocketOnly, Tcp, TcpWithTls };

    explicit PostgresServer(Network network = Network::SocketOnly, const QStringList &tcpRoles = {},
                            const QStringList &hbaLines = {});
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // Makes the cluster and starts the server; errorText says why not.
    bool start(QString *errorText);
    // Starts it again on the same cluster after stop().
    bool restart(QString *errorText);
    void stop();
    // Instead of start(): a hot standby of primary, copied by pg_basebackup -R over the primary's socket
    // (its pg_hba must let the owner replicate there), streaming from it. It logs every connection.
    bool startStandby(const PostgresServer &primary, QString *errorText);
    // Ends a standby's recovery: it takes writes once this returns true.
    bool promote(QString *errorText);
    // The connections the server authorised for the role, as its log tells them.
    int connectionsOf(const QString &role) const;

    QString socketFolder() const;
    int port() const { return serverPort; }
    QString userName() const { return QStringLiteral("zeltra"); }
    QString databaseName() const { return QStringLiteral("zeltra"); }
    // The connection as the tool takes it: the owner over the socket.
    QString url() const;
    // A role over TCP to localhost, with the parameters given.
    QString tcpUrl(const QString &role, const QString &parameters) const;
    // The authority that signed the server's certificate, and one that did not.
    QString caFile() const;
    QString otherCaFile() const;
    // The tables as the owner makes them, before the tests store.
    bool prepareSchema(QString *errorText) const;
    // Everything the database holds, schema and rows, as pg_dump writes it.
    QByteArray dump() const;
    // Where the server writes its messages, and with log_statement every statement a session sends.
    QString logFile() const;
    // The statements sessions sent with log_statement on, or only those that are that statement.
    int statementsLogged(const QString &statement = QString()) const;
    // Runs statements on a connection of its own, to the test's database unless another is named; the
    // first column of the last one's rows.
    QVariantList query(const QStringList &statements, QString *errorText = nullptr,
                       const QString &database = QString()) const;
    // The owner's connection over the socket, open unless lastError() says why, under the name given;
    // for a session that must last, as one holding a lock. QSqlDatabase::removeDatabase ends it.
    QSqlDatabase session(const QString &connectionName, const QString &database = QString()) const;

private:
    bool run(const QString &program, const QStringList &arguments, QString *errorText) const;
    bool makeCertificates(QString *errorText) const;
    bool configureNetwork(QString *errorText);
    bool prepareFolder(QString *errorText);
    QString dataFolder() const;

    QTemporaryDir folder;
    QString binFolder;
    bool running = false;
    Network network;
    QStringList tcpRoles;
    QStringList hbaLines;
    int serverPort = 54329;
};
