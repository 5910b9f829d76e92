// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialutils.h"

#include "serial/serialporttypes.h"

namespace
{

// Looks the name up first, so calling again leaves an existing registration alone. The string must
// match the type's spelling in signal signatures.
template<typename T> void registerOnce(const char *name)
{
    if (QMetaType::type(name) == QMetaType::UnknownType)
        qRegisterMetaType<T>(name);
}

} // namespace

void SerialUtils::registerMetaTypes()
{
    registerOnce<SerialPortActionType>("SerialPortActionType");
    registerOnce<SerialPortValueType>("SerialPortValueType");
    registerOnce<SerialPortJobType>("SerialPortJobType");
}
