// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/serveraddress.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <libpq-fe.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

const QString sessionOptions = QStringLiteral("-c client_min_messages=warning -c search_path=zeltra");

[[noreturn]] void fail(const char *what, const QString &location, const QString &detail)
{
    std::fprintf(stderr, "%s\naddress: %s\n%s\n", what, qUtf8Printable(location), qUtf8Printable(detail));
    std::abort();
}

// The connection string as libpq reads it, or false when it refuses it.
bool parsedOptions(const QString &options, QHash<QString, QString> &parsed)
{
    char *error = nullptr;
    PQconninfoOption *list = PQconninfoParse(options.toUtf8().constData(), &error);
    PQfreemem(error);
    if (!list)
        return false;
    for (const PQconninfoOption *option = list; option->keyword; ++option) {
        if (option->val)
            parsed.insert(QString::fromUtf8(option->keyword), QString::fromUtf8(option->val));
    }
    PQconninfoFree(list);
    return true;
}

} // namespace

// Any text as a server address from the preferences or the command line. An address that is taken has no
// password, and gives the driver options that libpq reads back as the address's parameters.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString location = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const ServerAddress address(location);
    const QString display = address.displayText();
    const QUrl url(location);
    // A password is never shown: one that no other part holds stands in for the address's own.
    const QString password = url.password();
    if (!password.isEmpty()) {
        static const QString marker = QStringLiteral("Pw0rdMark");
        QUrl marked(url);
        marked.setPassword(marker);
        if (ServerAddress(marked.toString()).displayText().contains(marker))
            fail("password shown", marked.toString(), display);
    }
    if (!address.problem().isEmpty())
        return 0;
    if (!password.isEmpty())
        fail("password taken", location, display);
    address.userName(), address.databaseName();

    const QString options = address.connectOptions(sessionOptions);
    // The driver splits its options at semicolons.
    if (options.contains(QLatin1Char(';')))
        fail("semicolon in the options", location, options);
    QHash<QString, QString> parsed;
    if (!parsedOptions(options, parsed))
        fail("libpq refuses the options", location, options);
    static const QSet<QString> ownParts { QStringLiteral("host"), QStringLiteral("port"),
                                          QStringLiteral("user"), QStringLiteral("dbname"),
                                          QStringLiteral("options") };
    // libpq takes the last of a parameter given twice, the address's reading the first.
    QHash<QString, QString> expected;
    QSet<QString> given;
    for (const auto &item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (given.contains(item.first))
            fail("parameter given twice taken", location, item.first);
        given.insert(item.first);
        if (!ownParts.contains(item.first) && !item.second.contains(QChar(0)))
            expected.insert(item.first, item.second);
    }
    for (auto item = expected.cbegin(); item != expected.cend(); ++item) {
        if (parsed.value(item.key()) != item.value())
            fail("libpq reads another value", location, item.key() + QLatin1String(" in ") + options);
    }
    if (!parsed.value(QStringLiteral("options")).startsWith(sessionOptions))
        fail("session options lost", location, options);
    return 0;
}
