// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "preferences/settingsinterface.h"

#include <QVariantMap>

// Preferences in memory; tests preset and inspect values directly.
class FakeSettings : public SettingsInterface
{
public:
    using SettingsInterface::value;
    QVariant value(const QString &key, const QVariant &defaultValue) const override;
    void setValue(const QString &key, const QVariant &value) override;

    QVariantMap values;
};
