// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

// The operator's persisted preferences.
class SettingsInterface
{
public:
    virtual ~SettingsInterface() = default;
    virtual QVariant value(const QString &key, const QVariant &defaultValue) const = 0;
    // An invalid QVariant when the key was never written.
    virtual QVariant value(const QString &key) const { return value(key, QVariant()); }
    virtual void setValue(const QString &key, const QVariant &value) = 0;
};
