// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/serveraddress.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>

namespace
{

// libpq's connection parameters that an address may carry. host, port, user and dbname are the
// address's own parts and may be given here too, as libpq allows.
const QSet<QString> &knownParameters()
{
    // Names are compared exactly, case included. The password parameters aren't listed, as the
    // constructor refuses them earlier with a message of their own.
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

// Parameters whose value must parse as a whole number. Only the form is checked, so a negative
// number passes.
const QSet<QString> &numbers()
{
    static const QSet<QString> names { QStringLiteral("connect_timeout"), QStringLiteral("keepalives_idle"),
                                       QStringLiteral("keepalives_interval"), QStringLiteral("keepalives_count"),
                                       QStringLiteral("tcp_user_timeout") };
    return names;
}

// libpq's quoting of a value in a connection string.
QString quoted(QString value)
{
    // Backslashes go first: done second, this would double the backslash just put before a quote,
    // and the quote would then end the value. So it's becomes 'it\'s'.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// Who is connected, as the server's administrator sees it in pg_stat_activity.
QString programAndHost()
{
    return QStringLiteral("%1@%2").arg(QCoreApplication::applicationName(), QSysInfo::machineHostName());
}

const QString defaultPort = QStringLiteral("5432");

// The scheme, the user part, the host list (which QUrl does not take) and the rest.
const QRegularExpression &addressForm()
{
    static const QRegularExpression form(QStringLiteral("^(postgres(?:ql)?://)(?:([^@/?#]*)@)?([^/?#]*)(.*)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    return form;
}

// The same parts of an address of any scheme, so that a mistyped one is shown without its password too.
const QRegularExpression &anyAddressForm()
{
    static const QRegularExpression form(QStringLiteral("^((?:[^:/?#@]*:)?//)(?:([^@/?#]*)@)?([^/?#]*)(.*)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    return form;
}

bool isPassword(const QString &name)
{
    return name == QLatin1String("password") || name == QLatin1String("sslpassword");
}

// The address as given, for messages: without a password in its user part or its query.
QString withoutPassword(const QString &location)
{
    const QRegularExpressionMatch parts = anyAddressForm().match(location);
    if (!parts.hasMatch())
        return location;
    const QString user = parts.captured(2);
    QString rest = parts.captured(4);
    const int queryStart = rest.indexOf(QLatin1Char('?'));
    if (queryStart >= 0) {
        const int fragment = rest.indexOf(QLatin1Char('#'), queryStart);
        // Without a fragment the length is -1, which takes everything after the question mark. A
        // fragment is left out of the items and so out of the shown text.
        QStringList items = rest.mid(queryStart + 1, fragment < 0 ? -1 : fragment - queryStart - 1)
                                .split(QLatin1Char('&'));
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [](const QString &item) {
                                       // The name is decoded before it is compared, so that a
                                       // password parameter written with percent codes is dropped
                                       // too.
                                       return isPassword(QUrl::fromPercentEncoding(
                                           item.section(QLatin1Char('='), 0, 0).toUtf8()));
                                   }),
                    items.end());
        rest = rest.left(queryStart) + (items.isEmpty() ? QString() : QLatin1Char('?') + items.join(QLatin1Char('&')));
    }
    // The user part is cut at its first colon, so user:secret@ is shown as user@. An address
    // without an @ doesn't gain one.
    return parts.captured(1) + (parts.capturedStart(2) < 0 ? QString() : user.section(QLatin1Char(':'), 0, 0) + QLatin1Char('@'))
        + parts.captured(3) + rest;
}

} // namespace

// Checks the address in steps and stops at the first problem, whose text problem() returns; an
// empty text means that all checks passed. The parts read before the stop remain, so displayText()
// can still be used after a failure.
ServerAddress::ServerAddress(const QString &location)
    : location(location)
    , shownLocation(withoutPassword(location))
{
    const QRegularExpressionMatch parts = addressForm().match(location);
    const QString user = parts.capturedStart(2) < 0 ? QString() : parts.captured(2) + QLatin1Char('@');
    // The host list is left out here and read by readHosts(), since QUrl knows a single host only.
    // This URL serves for the user, the path and the query.
    const QUrl url(parts.captured(1) + user + parts.captured(4), QUrl::StrictMode);
    if (!parts.hasMatch() || !url.isValid() || !readHosts(parts.captured(1), parts.captured(3))) {
        // readHosts() may have added some hosts before it failed. With none left, displayText()
        // falls back to the address as given, without its password.
        urlHosts.clear();
        error = tr("Not a server address: %1 (expected postgresql://user@host:port/dbname)").arg(shownLocation);
        return;
    }
    urlUser = url.userName();
    // Drops the leading slash: /db gives db, and an empty path gives an empty name.
    urlDatabase = url.path().mid(1);
    query = QUrlQuery(url);
    // Looked for in all three places before any other check of the parameters, so that the message
    // tells where a password belongs instead of calling the parameter unknown.
    password = !url.password().isEmpty() || query.hasQueryItem(QStringLiteral("password"))
        || query.hasQueryItem(QStringLiteral("sslpassword"));
    if (password) {
        error = tr("The server address %1 holds a password: put it in ~/.pgpass or PGPASSWORD instead")
                    .arg(shownLocation);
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
    QSet<QString> given;
    for (const auto &item : items) {
        error = checkParameter(item.first, item.second);
        // libpq takes the last value and parameter() the first: the address would be judged by one and
        // connected by the other.
        if (error.isEmpty() && given.contains(item.first))
            error = tr("%1 is given twice in the server address %2").arg(item.first, shownLocation);
        if (!error.isEmpty())
            return;
        given.insert(item.first);
    }
    // Comes last because host and port parameters in the query replace those of the address, and
    // each has passed its own check by now.
    error = checkHostList();
}

bool ServerAddress::isServerUrl(const QString &location)
{
    // The same two schemes as addressForm(), in lower case only. The rest of the address isn't
    // looked at.
    return location.startsWith(QLatin1String("postgresql://")) || location.startsWith(QLatin1String("postgres://"));
}

// host1:port1,host2:port2, each as one URL would have it; a missing port is libpq's default.
bool ServerAddress::readHosts(const QString &scheme, const QString &list)
{
    const QStringList entries = list.split(QLatin1Char(','));
    for (const QString &entry : entries) {
        // Each entry gets the scheme back and is parsed as an address of its own: h1:5433,h2 gives
        // the hosts h1 and h2 with the ports 5433 and 5432.
        const QUrl one(scheme + entry, QUrl::StrictMode);
        // An empty list is allowed and gives one empty host with the default port. An empty entry
        // among several, as in h1,,h2, is refused.
        if (!one.isValid() || (entry.isEmpty() && entries.size() > 1))
            return false;
        urlHosts << one.host();
        urlPorts << (one.port() == -1 ? defaultPort : QString::number(one.port()));
    }
    return true;
}

QString ServerAddress::checkHostList() const
{
    const QStringList portList = ports();
    for (const QString &port : portList) {
        bool number = true;
        const int value = port.toInt(&number);
        // An empty port passes and stands for the default, as in displayText(). 0, 65536 and text
        // that is no number are refused.
        if (!port.isEmpty() && (!number || value < 1 || value > 65535))
            return tr("Wrong port %1 in the server address %2: a whole number from 1 to 65535").arg(port, shownLocation);
    }
    const int hostCount = hosts().size();
    // With two hosts, one port or two pass and three fail. Both counts are taken after the query's
    // parameters have had their say.
    if (portList.size() != 1 && portList.size() != hostCount)
        return tr("The number of ports (%2) in the server address %1 is neither one for all hosts nor the "
                  "number of hosts (%3)")
            .arg(shownLocation)
            .arg(portList.size())
            .arg(hostCount);
    return QString();
}

QString ServerAddress::checkParameter(const QString &name, const QString &value) const
{
    if (!knownParameters().contains(name))
        return tr("Unknown connection parameter %1 in the server address %2").arg(name, shownLocation);
    // A parameter without a list here takes any value, apart from the checks below.
    const auto allowed = choices().constFind(name);
    if (allowed != choices().constEnd() && !allowed->contains(value))
        return tr("Wrong value %1 for %2 in the server address %3: one of %4")
            .arg(value, name, shownLocation, allowed->join(QLatin1String(", ")));
    bool number = true;
    // The comma runs toInt() only for what it writes to number; the value itself is unused. For
    // other parameters number stays true and the test is skipped. An empty value is no number and
    // is refused.
    if (numbers().contains(name) && (value.toInt(&number), !number))
        return tr("Wrong value %1 for %2 in the server address %3: a whole number").arg(value, name, shownLocation);
    // The driver splits its options at semicolons, even inside quotes.
    if (value.contains(QLatin1Char(';')))
        return tr("The value of %1 in the server address %2 holds a semicolon, which the "
                  "PostgreSQL driver cannot pass on")
            .arg(name, shownLocation);
    return QString();
}

bool ServerAddress::holdsPassword() const
{
    return password;
}

QString ServerAddress::problem() const
{
    return error;
}

QString ServerAddress::parameter(const QString &name) const
{
    // The first value of that name with its percent codes decoded, or an empty string when it is
    // absent. Callers that must tell absent from empty ask hasQueryItem() first.
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

QStringList ServerAddress::hosts() const
{
    // A host parameter replaces the hosts of the address altogether, they aren't merged. Given but
    // empty, it yields one empty entry rather than an empty list.
    return query.hasQueryItem(QStringLiteral("host")) ? parameter(QStringLiteral("host")).split(QLatin1Char(','))
                                                      : urlHosts;
}

QStringList ServerAddress::ports() const
{
    // Replaces the address's ports in the same way, so port=5433 in the query holds for all hosts,
    // whatever ports stand beside them.
    return query.hasQueryItem(QStringLiteral("port")) ? parameter(QStringLiteral("port")).split(QLatin1Char(','))
                                                      : urlPorts;
}

QString ServerAddress::host() const
{
    return hosts().join(QLatin1Char(','));
}

QString ServerAddress::userName() const
{
    return query.hasQueryItem(QStringLiteral("user")) ? parameter(QStringLiteral("user")) : urlUser;
}

QString ServerAddress::databaseName() const
{
    return query.hasQueryItem(QStringLiteral("dbname")) ? parameter(QStringLiteral("dbname")) : urlDatabase;
}

// Builds a string of name=value pairs parted by spaces, with the given values quoted. It relies on
// the constructor's checks: a semicolon in a value would be split by the driver.
QString ServerAddress::connectOptions(const QString &sessionOptions) const
{
    // Skipped in the loop below: port and options are written here in their own way, and host,
    // user and dbname don't go into this string but have their own methods.
    static const QSet<QString> ownParts { QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("user"),
                                          QStringLiteral("dbname"), QStringLiteral("options") };
    // The driver takes a single port only.
    QStringList options { QStringLiteral("port=") + quoted(ports().join(QLatin1Char(','))) };
    // Without a limit of its own, an address gets ten seconds per connection attempt.
    if (!query.hasQueryItem(QStringLiteral("connect_timeout")))
        options << QStringLiteral("connect_timeout=10");
    // libpq takes application_name or PGAPPNAME over this.
    if (!query.hasQueryItem(QStringLiteral("fallback_application_name")))
        options << QStringLiteral("fallback_application_name=") + quoted(programAndHost());
    const QString own = parameter(QStringLiteral("options"));
    // The address's own options follow the session's, since the server lets the later of two
    // settings of one name win.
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
    const QStringList hostList = hosts();
    // Happens when the address couldn't be read, as the constructor then clears the hosts.
    if (hostList.isEmpty())
        return shownLocation;
    const QStringList portList = ports();
    QStringList shown;
    for (int i = 0; i < hostList.size(); ++i) {
        const QString &name = hostList.at(i);
        // A single port serves each host; otherwise they pair up by position. value() gives an
        // empty string past the end, so a list of the wrong length still shows the default port.
        const QString port = portList.value(portList.size() == 1 ? 0 : i);
        // A name with a colon is an IPv6 address and gets brackets, to keep its colons apart from
        // the port's. Hosts h1 and ::1 with port 5433 and database db show as
        // h1:5433,[::1]:5433/db.
        shown << QStringLiteral("%1:%2").arg(name.isEmpty()              ? QStringLiteral("localhost")
                                             : name.contains(QLatin1Char(':')) ? QLatin1Char('[') + name + QLatin1Char(']')
                                                                               : name,
                                             port.isEmpty() ? defaultPort : port);
    }
    return shown.join(QLatin1Char(',')) + QLatin1Char('/') + databaseName();
}
