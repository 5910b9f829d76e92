// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fakesettings.h"

// Keeps preferences in a map; a key never set gives the caller's default.
QVariant FakeSettings::value(const QString &key, const QVariant &defaultValue) const
{
    return values.value(key, defaultValue);
}

void FakeSettings::setValue(const QString &key, const QVariant &value)
{
    values.insert(key, value);
}
