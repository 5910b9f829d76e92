// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/databasechoice.h"

#include "preferences/settingsinterface.h"
#include "storage/serveraddress.h"

#include <QCoreApplication>
#include <QDebug>

// Turns two stored preferences into one server address, empty unless a server is chosen.
const QString DatabaseChoice::kindKey = QStringLiteral("measurement database");
const QString DatabaseChoice::serverKey = QStringLiteral("measurement server");

QString DatabaseChoice::serverUrl(SettingsInterface &settings)
{
    const QString url = settings.value(serverKey).toString();
    const ServerAddress address(url);
    if (address.holdsPassword()) {
        qWarning().noquote()
            << QCoreApplication::translate("DatabaseChoice",
                                           "The stored measurement server address %1 held a password and is "
                                           "dropped; put the password in ~/.pgpass or PGPASSWORD and choose "
                                           "the server again")
                   .arg(address.displayText());
        settings.setValue(serverKey, QString());
        return QString();
    }
    return settings.value(kindKey).toString() == QLatin1String("server") ? url : QString();
}
