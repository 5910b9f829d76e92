// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class SerialUtils
{
public:
    // Makes the protocol enumerations usable in queued connections and QVariant.
    static void registerMetaTypes();
};
