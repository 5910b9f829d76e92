// SPDX-License-Identifier: GPL-3.0-or-later
#include "signalwatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

// Carries Unix signals into the Qt event loop through a pipe. handler() writes the signal's number
// as one byte, the notifier wakes the loop, and onReadable() turns the byte into a Qt signal.
// pipeWrite is static because a handler gets no object, so only one watcher can be live at a time.
int SignalWatcher::pipeWrite = -1;

SignalWatcher::SignalWatcher(QObject *parent)
    : QObject(parent)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("pipe2 failed");
    pipeRead = fds[0];
    pipeWrite = fds[1];
    notifier = new QSocketNotifier(pipeRead, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SignalWatcher::onReadable);
    struct sigaction action {
    };
    action.sa_handler = &SignalWatcher::handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : { SIGTERM, SIGINT, SIGHUP, SIGUSR1 })
        sigaction(number, &action, nullptr);
}

SignalWatcher::~SignalWatcher()
{
    struct sigaction action {
    };
    action.sa_handler = SIG_DFL;
    // The default actions come back before the pipe closes; otherwise a late signal would make
    // handler() write to a closed descriptor.
    for (const int number : { SIGTERM, SIGINT, SIGHUP, SIGUSR1 })
        sigaction(number, &action, nullptr);
    delete notifier;
    ::close(pipeRead);
    ::close(pipeWrite);
    pipeWrite = -1;
}

void SignalWatcher::handler(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeWrite, &byte, 1);
}

void SignalWatcher::onReadable()
{
    char byte = 0;
    // One wake-up may stand for several signals, so this reads until the non-blocking pipe is
    // empty.
    while (::read(pipeRead, &byte, 1) == 1) {
        if (byte == SIGHUP)
            emit resetRequested();
        else if (byte == SIGUSR1)
            emit hangRequested();
        else
            emit terminateRequested();
    }
}
