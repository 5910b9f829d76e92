// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/settings.h"

#include "preferences/preferencesfile.h"

// Forwards reads and writes to one per-user QSettings store in the format PreferencesFile
// supplies; the two names passed here select the file, so changing them leaves stored preferences
// unread.
Settings::Settings()
    : settings(PreferencesFile::format(), QSettings::UserScope, QStringLiteral("Keldane"),
               QStringLiteral("Zelto tool"))
{
}

QVariant Settings::value(const QString &key, const QVariant &defaultValue) const
{
    return settings.value(key, defaultValue);
}

void Settings::setValue(const QString &key, const QVariant &value)
{
    settings.setValue(key, value);
}
