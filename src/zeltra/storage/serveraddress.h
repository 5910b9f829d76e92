// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

// A measurement server's address, postgresql://user@host:port/dbname?param=value&…, read as libpq
// reads it: the hosts may be a list (host1:port1,host2:port2, or host=a,b&port=p1,p2 in the query),
// tried in order; the query's parameters are libpq's own connection parameters (sslmode, sslrootcert,
// connect_timeout, target_session_attrs, …), passed through as given; a name libpq does not know, or a
// value it would refuse, makes the address unusable instead of being dropped. A password never belongs
// in it.
class ServerAddress
{
    Q_DECLARE_TR_FUNCTIONS(ServerAddress)

public:
    explicit ServerAddress(const QString &location);

    static bool isServerUrl(const QString &location);

    // Why the address cannot be used as it is, naming the part; empty when it can.
    QString problem() const;
    bool holdsPassword() const;
    // The hosts (or socket folders) in the order libpq tries them, and the port of each.
    QStringList hosts() const;
    QStringList ports() const;
    // The hosts as libpq takes them, comma-separated.
    QString host() const;
    QString userName() const;
    QString databaseName() const;
    QString parameter(const QString &name) const;
    // The ports and the rest of libpq's parameters, quoted for the driver; the program's own defaults
    // (time-out, application name, session options) where the address names none.
    QString connectOptions(const QString &sessionOptions) const;
    // For messages and the About box: never a password.
    QString displayText() const;

private:
    QString checkParameter(const QString &name, const QString &value) const;
    bool readHosts(const QString &scheme, const QString &list);
    QString checkHostList() const;

    QString location;
    // The address as given, without its password, for messages.
    QString shownLocation;
    QString error;
    bool password = false;
    QStringList urlHosts;
    QStringList urlPorts;
    QString urlUser;
    QString urlDatabase;
    QUrlQuery query;
};
