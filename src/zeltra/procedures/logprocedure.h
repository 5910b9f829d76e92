// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "procedures/deviceprocedure.h"

// A procedure on the device log, which a device without the log option refuses.
class LogProcedure : public DeviceProcedure
{
    Q_OBJECT
public:
    using DeviceProcedure::DeviceProcedure;

    // The failure was the device's missing log option, which the facade reports itself too.
    bool lacksLogOption() const { return logOptionMissing; }

protected:
    // Fails as soon as the device says it has no log option.
    void failWithoutLogOption();

private:
    bool logOptionMissing = false;
};
