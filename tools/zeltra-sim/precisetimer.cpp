// SPDX-License-Identifier: GPL-3.0-or-later
#include "precisetimer.h"

#include <QSocketNotifier>

#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

PreciseTimer::PreciseTimer(QObject *parent)
    : QObject(parent)
    , descriptor(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (descriptor < 0)
        qFatal("timerfd_create failed");
    // The default 50 us of slack is more than half a byte's time at 115200 baud.
    prctl(PR_SET_TIMERSLACK, 1UL);
    notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &PreciseTimer::onReadable);
}

PreciseTimer::~PreciseTimer()
{
    delete notifier;
    ::close(descriptor);
}

qint64 PreciseTimer::now()
{
    timespec spec {};
    clock_gettime(CLOCK_MONOTONIC, &spec);
    return qint64(spec.tv_sec) * 1000000000 + spec.tv_nsec;
}

void PreciseTimer::startAt(qint64 deadline)
{
    // A zero it_value would disarm the timer; a deadline in the past fires at once.
    const qint64 at = qMax<qint64>(deadline, 1);
    itimerspec spec {};
    spec.it_value.tv_sec = at / 1000000000;
    spec.it_value.tv_nsec = at % 1000000000;
    timerfd_settime(descriptor, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void PreciseTimer::stop()
{
    itimerspec spec {};
    timerfd_settime(descriptor, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void PreciseTimer::onReadable()
{
    std::uint64_t expirations = 0;
    if (::read(descriptor, &expirations, sizeof expirations) == sizeof expirations)
        emit timeout();
}
