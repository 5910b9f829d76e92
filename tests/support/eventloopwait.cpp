// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/eventloopwait.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>

bool EventLoopWait::until(const std::function<bool()> &condition, int timeoutMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto look = [&] {
        if (condition())
            loop.quit();
    };
    // Before each sleep, when everything that arrived is handled, and on waking, should posted events
    // keep the loop from sleeping.
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, look);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &loop, look);
    timeout.start(timeoutMs);
    loop.exec();
    return condition();
}
