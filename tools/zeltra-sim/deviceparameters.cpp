// SPDX-License-Identifier: GPL-3.0-or-later
#include "deviceparameters.h"

#include <algorithm>
#include <cmath>

// Holds the device's parameters as text, each with a current, a committed and a default value.
// set(), drift() and loadDefaults() change the current value only; commit() copies it to the
// committed one and revert() copies it back. Type and limits decide how set() reads its input, so
// stored text is already in the form that is printed.
DeviceParameters::DeviceParameters(int floatDecimals)
    : floatDecimals(floatDecimals)
{
}

QString DeviceParameters::formatFloat(double value) const
{
    return QString::number(value, 'f', floatDecimals);
}

void DeviceParameters::add(const QString &alias, Type type, double min, double max,
                           const QString &defaultValue)
{
    parameters.append({ alias, type, min, max, defaultValue, defaultValue, defaultValue });
}

QString DeviceParameters::value(const QString &alias) const
{
    const Parameter *parameter = find(alias);
    return parameter ? parameter->value : QString();
}

void DeviceParameters::setInternal(const QString &alias, const QString &value)
{
    // Bypasses the read-only type and the limits, and also writes the committed value so that
    // revert() keeps it. An unknown alias is ignored.
    if (Parameter *parameter = find(alias))
        parameter->value = parameter->committed = value;
}

void DeviceParameters::drift(const QString &alias)
{
    Parameter *parameter = find(alias);
    if (!parameter)
        return;
    switch (parameter->type) {
    case Type::Text: {
        const QChar mark = parameter->value.endsWith(QLatin1Char('~')) ? QLatin1Char('^') : QLatin1Char('~');
        // Drops the oldest characters to stay within the length limit: with a limit of 4, "ABCD"
        // becomes "BCD~" and then "CD~^". Switching marks makes sure the last character changes
        // each time.
        parameter->value = parameter->value.right(int(parameter->max) - 1) + mark;
        break;
    }
    case Type::Int:
        // Adds the upper limit without clamping: 5 with a limit of 100 becomes 105.
        parameter->value = QString::number(parameter->value.toLongLong() + qlonglong(parameter->max));
        break;
    case Type::Float:
        parameter->value = QString::number(parameter->value.toDouble() + parameter->max, 'f', 2);
        break;
    case Type::ReadOnly:
        break;
    }
}

DeviceParameters::SetResult DeviceParameters::set(const QString &alias, const QString &text, QString &stored)
{
    Parameter *parameter = find(alias);
    if (!parameter)
        return SetResult::Unknown;
    if (parameter->type == Type::ReadOnly)
        return SetResult::ReadOnly;
    QString clamped;
    // Input that is no number leaves the old value in place and still counts as Set; the caller
    // sees this from stored.
    if (clamp(*parameter, text, clamped))
        parameter->value = clamped;
    stored = parameter->value;
    return SetResult::Set;
}

int DeviceParameters::commit()
{
    int size = 0;
    for (Parameter &parameter : parameters) {
        parameter.committed = parameter.value;
        // Read-only values are committed too but not counted. Alias "gain" with value "1.50" adds
        // 4 + 4 + 2 = 10.
        if (parameter.type != Type::ReadOnly)
            size += parameter.alias.size() + parameter.value.size() + 2;
    }
    return size;
}

void DeviceParameters::revert()
{
    for (Parameter &parameter : parameters)
        parameter.value = parameter.committed;
}

void DeviceParameters::loadDefaults()
{
    for (Parameter &parameter : parameters) {
        if (parameter.type != Type::ReadOnly)
            parameter.value = parameter.defaultValue;
    }
}

const DeviceParameters::Parameter *DeviceParameters::find(const QString &alias) const
{
    const auto it = std::find_if(parameters.cbegin(), parameters.cend(),
                                 [&](const Parameter &parameter) { return parameter.alias == alias; });
    return it == parameters.cend() ? nullptr : &*it;
}

DeviceParameters::Parameter *DeviceParameters::find(const QString &alias)
{
    // The cast to const picks the other overload; without it this would call itself. Removing
    // const again is allowed because this object is not const.
    return const_cast<Parameter *>(static_cast<const DeviceParameters *>(this)->find(alias));
}

bool DeviceParameters::clamp(const Parameter &parameter, const QString &text, QString &clamped) const
{
    bool ok = false;
    switch (parameter.type) {
    case Type::Text:
        clamped = text.left(int(parameter.max));
        return true;
    case Type::Int: {
        const qlonglong number = text.trimmed().toLongLong(&ok);
        // With limits 0 to 100, "250" is stored as "100"; "12.5" is no integer and is refused.
        if (ok)
            clamped = QString::number(std::clamp(number, qlonglong(parameter.min), qlonglong(parameter.max)));
        return ok;
    }
    case Type::Float: {
        const double number = text.trimmed().toDouble(&ok);
        ok = ok && std::isfinite(number);
        if (ok)
            clamped = formatFloat(std::clamp(number, parameter.min, parameter.max));
        return ok;
    }
    case Type::ReadOnly:
        break;
    }
    return false;
}
