// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/configurationprofile.h"
#include "procedures/deviceprocedure.h"

#include <QMap>
#include <QSet>
#include <QStringList>

// Reads the named configuration values.
class ReadConfigurationProcedure : public DeviceProcedure
{
    Q_OBJECT
public:
    ReadConfigurationProcedure(SerialPortHandlerInterface *handler, const QStringList &aliases,
                               QObject *parent = nullptr);

    const QStringList &aliasesToRead() const { return aliases; }
    // In the order the aliases were named.
    QVector<ConfigurationProfile::Value> values() const;

protected:
    void beginOnDevice() override;

private:
    void onDataRead(const QString &name, const QString &value);

    QStringList aliases;
    // Answers by alias; values() gives an empty string for an alias that has none yet.
    QMap<QString, QString> read;
    // Aliases still unanswered. As a set it holds an alias named twice only once, so one answer
    // settles it, while values() still lists it twice.
    QSet<QString> pending;
};
