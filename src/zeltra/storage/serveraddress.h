// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QUrlQuery>

// A measurement server's address, postgresql://user@host:port/dbname?param=value&…, read as libpq
// reads it: the query's parameters are libpq's own connection parameters (sslmode, sslrootcert,
// connect_timeout, …), passed through as given; a name libpq does not know, or a value it would refuse,
// makes the address unusable instead of being dropped. A password never belongs in it.
class ServerAddress
{
    Q_DECLARE_TR_FUNCTIONS(ServerAddress)

public:
    explicit ServerAddress(const QString &location);

    static bool isServerUrl(const QString &location);

    // Why the address cannot be used as it is, naming the part; empty when it can.
    QString problem() const;
    bool holdsPassword() const;
    // A socket folder when the query names one.
    QString host() const;
    int port() const;
    QString userName() const;
    QString databaseName() const;
    QString parameter(const QString &name) const;
    // The rest of libpq's parameters, quoted for the driver; the program's own defaults (time-out,
    // application name, session options) where the address names none.
    QString connectOptions(const QString &sessionOptions) const;
    // For messages and the About box: never a password.
    QString displayText() const;

private:
    static QString checkParameter(const QString &name, const QString &value);

    QString location;
    QString error;
    bool password = false;
    QString urlHost;
    int urlPort = 5432;
    QString urlUser;
    QString urlDatabase;
    QUrlQuery query;
};
