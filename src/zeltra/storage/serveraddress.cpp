// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/serveraddress.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QSysInfo>
#include <QUrl>

namespace
{

// libpq's connection parameters that an address may carry. host, port, user and dbname are the
// address's own parts and may be given here too, as libpq allows.
const QSet<QString> &knownParameters()
{
    static const QSet<QString> names {
        QStringLiteral("host"),
        QStringLiteral("hostaddr"),
        QStringLiteral("port"),
        QStringLiteral("dbname"),
        QStringLiteral("user"),
        QStringLiteral("passfile"),
        QStringLiteral("connect_timeout"),
        QStringLiteral("client_encoding"),
        QStringLiteral("options"),
        QStringLiteral("application_name"),
        QStringLiteral("fallback_application_name"),
        QStringLiteral("keepalives"),
        QStringLiteral("keepalives_idle"),
        QStringLiteral("keepalives_interval"),
        QStringLiteral("keepalives_count"),
        QStringLiteral("tcp_user_timeout"),
        QStringLiteral("sslmode"),
        QStringLiteral("sslcompression"),
        QStringLiteral("sslcert"),
        QStringLiteral("sslkey"),
        QStringLiteral("sslrootcert"),
        QStringLiteral("sslcrl"),
        QStringLiteral("sslcrldir"),
        QStringLiteral("sslsni"),
        QStringLiteral("requirepeer"),
        QStringLiteral("ssl_min_protocol_version"),
        QStringLiteral("ssl_max_protocol_version"),
        QStringLiteral("gssencmode"),
        QStringLiteral("krbsrvname"),
        QStringLiteral("gsslib"),
        QStringLiteral("service"),
        QStringLiteral("target_session_attrs"),
        QStringLiteral("channel_binding"),
    };
    return names;
}

// The parameters libpq takes only from a short list, so that a typo is caught before connecting.
const QHash<QString, QStringList> &choices()
{
    static const QStringList onOff { QStringLiteral("0"), QStringLiteral("1") };
    static const QStringList modes { QStringLiteral("disable"), QStringLiteral("prefer"), QStringLiteral("require") };
    static const QStringList tls { QStringLiteral("TLSv1"), QStringLiteral("TLSv1.1"), QStringLiteral("TLSv1.2"),
                                   QStringLiteral("TLSv1.3") };
    static const QHash<QString, QStringList> lists {
        { QStringLiteral("sslmode"),
          { QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"), QStringLiteral("require"),
            QStringLiteral("verify-ca"), QStringLiteral("verify-full") } },
        { QStringLiteral("target_session_attrs"),
          { QStringLiteral("any"), QStringLiteral("read-write"), QStringLiteral("read-only"),
            QStringLiteral("primary"), QStringLiteral("standby"), QStringLiteral("prefer-standby") } },
        { QStringLiteral("gssencmode"), modes },
        { QStringLiteral("channel_binding"), modes },
        { QStringLiteral("ssl_min_protocol_version"), tls },
        { QStringLiteral("ssl_max_protocol_version"), tls },
        { QStringLiteral("sslcompression"), onOff },
        { QStringLiteral("sslsni"), onOff },
        { QStringLiteral("keepalives"), onOff },
    };
    return lists;
}

const QSet<QString> &numbers()
{
    static const QSet<QString> names { QStringLiteral("port"),           QStringLiteral("connect_timeout"),
                                       QStringLiteral("keepalives_idle"), QStringLiteral("keepalives_interval"),
                                       QStringLiteral("keepalives_count"), QStringLiteral("tcp_user_timeout") };
    return names;
}

// libpq's quoting of a value in a connection string.
QString quoted(QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// Who is connected, as the server's administrator sees it in pg_stat_activity.
QString programAndHost()
{
    return QStringLiteral("%1@%2").arg(QCoreApplication::applicationName(), QSysInfo::machineHostName());
}

} // namespace

ServerAddress::ServerAddress(const QString &location)
    : location(location)
{
    const QUrl url(location, QUrl::StrictMode);
    if (!url.isValid() || !isServerUrl(location)) {
        error = tr("Not a server address: %1 (expected postgresql://user@host:port/dbname)")
                    .arg(url.toDisplayString(QUrl::RemovePassword));
        return;
    }
    urlHost = url.host();
    urlPort = url.port(5432);
    urlUser = url.userName();
    urlDatabase = url.path().mid(1);
    query = QUrlQuery(url);
    if (!url.password().isEmpty() || query.hasQueryItem(QStringLiteral("password"))
        || query.hasQueryItem(QStringLiteral("sslpassword"))) {
        error = tr("The server address holds a password: put it in ~/.pgpass or PGPASSWORD instead");
        return;
    }
    // The driver's connection string ends at a zero byte, in the middle of a quoted value.
    const QString decoded
        = url.userName(QUrl::FullyDecoded) + url.path(QUrl::FullyDecoded) + url.query(QUrl::FullyDecoded);
    if (decoded.contains(QChar(0))) {
        error = tr("The server address holds a zero byte (%00), which the PostgreSQL driver cannot pass on");
        return;
    }
    const auto items = query.queryItems(QUrl::FullyDecoded);
    for (const auto &item : items) {
        error = checkParameter(item.first, item.second);
        if (!error.isEmpty())
            return;
    }
}

bool ServerAddress::isServerUrl(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://")) || location.startsWith(QLatin1String("postgres://"));
}

QString ServerAddress::checkParameter(const QString &name, const QString &value)
{
    if (!knownParameters().contains(name))
        return tr("Unknown connection parameter %1 in the server address").arg(name);
    const auto allowed = choices().constFind(name);
    if (allowed != choices().constEnd() && !allowed->contains(value))
        return tr("Wrong value %1 for %2 in the server address: one of %3")
            .arg(value, name, allowed->join(QLatin1String(", ")));
    bool number = true;
    if (numbers().contains(name) && (value.toInt(&number), !number))
        return tr("Wrong value %1 for %2 in the server address: a whole number").arg(value, name);
    // The driver splits its options at semicolons, even inside quotes.
    if (value.contains(QLatin1Char(';')))
        return tr("The value of %1 in the server address holds a semicolon, which the "
                  "PostgreSQL driver cannot pass on")
            .arg(name);
    return QString();
}

QString ServerAddress::problem() const
{
    return error;
}

QString ServerAddress::parameter(const QString &name) const
{
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

QString ServerAddress::host() const
{
    return query.hasQueryItem(QStringLiteral("host")) ? parameter(QStringLiteral("host")) : urlHost;
}

int ServerAddress::port() const
{
    return query.hasQueryItem(QStringLiteral("port")) ? parameter(QStringLiteral("port")).toInt() : urlPort;
}

QString ServerAddress::userName() const
{
    return query.hasQueryItem(QStringLiteral("user")) ? parameter(QStringLiteral("user")) : urlUser;
}

QString ServerAddress::databaseName() const
{
    return query.hasQueryItem(QStringLiteral("dbname")) ? parameter(QStringLiteral("dbname")) : urlDatabase;
}

QString ServerAddress::connectOptions(const QString &sessionOptions) const
{
    static const QSet<QString> ownParts { QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("user"),
                                          QStringLiteral("dbname"), QStringLiteral("options") };
    QStringList options;
    if (!query.hasQueryItem(QStringLiteral("connect_timeout")))
        options << QStringLiteral("connect_timeout=10");
    // libpq takes application_name or PGAPPNAME over this.
    if (!query.hasQueryItem(QStringLiteral("fallback_application_name")))
        options << QStringLiteral("fallback_application_name=") + quoted(programAndHost());
    const QString own = parameter(QStringLiteral("options"));
    options << QStringLiteral("options=") + quoted(own.isEmpty() ? sessionOptions : sessionOptions + QLatin1Char(' ') + own);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    for (const auto &item : items) {
        if (!ownParts.contains(item.first))
            options << item.first + QLatin1Char('=') + quoted(item.second);
    }
    return options.join(QLatin1Char(' '));
}

QString ServerAddress::displayText() const
{
    if (!error.isEmpty() && urlHost.isEmpty())
        return QUrl(location).toDisplayString(QUrl::RemovePassword | QUrl::RemoveQuery);
    return QStringLiteral("%1:%2/%3").arg(host().isEmpty() ? QStringLiteral("localhost") : host()).arg(port()).arg(databaseName());
}
