// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "preferences/settingsinterface.h"

#include <QSettings>

// The preferences in the per-user store of the framework, read and written as plain text.
class Settings : public SettingsInterface
{
public:
    Settings();

    using SettingsInterface::value;
    QVariant value(const QString &key, const QVariant &defaultValue) const override;
    void setValue(const QString &key, const QVariant &value) override;

private:
    QSettings settings;
};
