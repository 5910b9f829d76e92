// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminationsignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Turns SIGINT and SIGTERM into the Qt signal received(). The handler writes a byte to sockets[0],
// the notifier sees sockets[1] become readable in the event loop, and onReadable() takes the byte
// and emits. The pair is global because a signal handler is given no object, so only one
// TerminationSignals may exist at a time.
int sockets[2] = { -1, -1 };

void onSignal(int)
{
    const char byte = 1;
    // Nothing to do about a full pair: one pending byte already stops the program.
    [[maybe_unused]] const ssize_t written = ::write(sockets[0], &byte, 1);
}

void handle(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Lets system calls that support it resume after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    // On failure notifier stays null and both signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return;
    notifier = new QSocketNotifier(sockets[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);
    // Installed last, when the pair and the notifier are ready for a byte.
    handle(SIGINT, onSignal);
    handle(SIGTERM, onSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier)
        return;
    // The default actions return before the sockets close, so the handler cannot write to a closed
    // descriptor.
    handle(SIGINT, SIG_DFL);
    handle(SIGTERM, SIG_DFL);
    delete notifier;
    ::close(sockets[0]);
    ::close(sockets[1]);
    sockets[0] = sockets[1] = -1;
}

void TerminationSignals::onReadable()
{
    char byte = 0;
    if (::read(sockets[1], &byte, 1) == 1)
        emit received();
}
