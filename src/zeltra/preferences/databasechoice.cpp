// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/databasechoice.h"

#include "preferences/settingsinterface.h"

// Turns two stored preferences into one server address, empty unless a server is chosen.
const QString DatabaseChoice::kindKey = QStringLiteral("measurement database");
const QString DatabaseChoice::serverKey = QStringLiteral("measurement server");

QString DatabaseChoice::serverUrl(const SettingsInterface &settings)
{
    // With the kind unset or different, a stored address is ignored.
    return settings.value(kindKey).toString() == QLatin1String("server")
        ? settings.value(serverKey).toString()
        : QString();
}
