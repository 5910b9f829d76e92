// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

// The device's named values: identity and state (read-only) and the configuration,
// which lives in RAM until committed and falls back to the committed copy on reset.
class DeviceParameters
{
public:
    enum class Type { ReadOnly, Text, Int, Float };
    enum class SetResult { Set, Unknown, ReadOnly };

    struct Parameter {
        QString alias;
        Type type;
        double min;
        double max; // for text: the maximum length
        QString defaultValue;
        QString value;
        QString committed;
    };

    explicit DeviceParameters(int floatDecimals = 2);

    void add(const QString &alias, Type type, double min, double max, const QString &defaultValue);
    // A decimal value as the device writes it.
    QString formatFloat(double value) const;
    bool contains(const QString &alias) const { return find(alias) != nullptr; }
    QString value(const QString &alias) const;
    // Overwrites any parameter, read-only ones included: the device itself changes its state.
    void setInternal(const QString &alias, const QString &value);
    // Changes a configuration value past its limits, as the device's own firmware may.
    void drift(const QString &alias);
    // A value outside the limits is clamped; one that is not a number leaves the value as it was.
    SetResult set(const QString &alias, const QString &text, QString &stored);
    // Returns the size of the committed configuration in bytes.
    int commit();
    void revert();
    void loadDefaults();

private:
    const Parameter *find(const QString &alias) const;
    Parameter *find(const QString &alias);
    bool clamp(const Parameter &parameter, const QString &text, QString &clamped) const;

    int floatDecimals;
    QVector<Parameter> parameters;
};
