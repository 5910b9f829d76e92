// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Runs the event loop, which sleeps until something arrives, until a condition holds. QTest::qWaitFor
// and QTRY_* sleep 10 ms on every pass instead, which costs 10 ms for each exchange with a device.
class EventLoopWait
{
public:
    // True once condition holds, checked each time the loop has handled what arrived; false when
    // timeoutMs (by default QTRY_VERIFY's) pass first.
    static bool until(const std::function<bool()> &condition, int timeoutMs = 5000);
};
