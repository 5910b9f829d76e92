// SPDX-License-Identifier: GPL-3.0-or-later
#include "pseudoterminal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace
{

// Output nobody reads piles up while the port is closed; past this it is dropped.
constexpr int maxPending = 1 << 20;
constexpr int readSize = 4096;

} // namespace

PseudoTerminal::PseudoTerminal(QObject *parent)
    : QObject(parent)
{
}

// The notifiers watch master, so they go before it is closed. The checks cover an object that was
// never opened.
PseudoTerminal::~PseudoTerminal()
{
    delete readNotifier;
    delete writeNotifier;
    if (master >= 0)
        ::close(master);
    if (slave >= 0)
        ::close(slave);
}

bool PseudoTerminal::open(QString &error)
{
    // Raw from the start: a cooked line discipline would echo our own output back to us.
    termios settings {};
    cfmakeraw(&settings);
    char name[256] = {};
    if (openpty(&master, &slave, name, &settings, nullptr) != 0) {
        error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    // Non-blocking, so the read loop can drain the terminal and a full one does not stall the
    // event loop.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    path = QString::fromLocal8Bit(name);
    readNotifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(readNotifier, &QSocketNotifier::activated, this, &PseudoTerminal::onReadable);
    writeNotifier = new QSocketNotifier(master, QSocketNotifier::Write, this);
    // The master is writable most of the time, so an enabled notifier would keep waking the event
    // loop with nothing to send.
    writeNotifier->setEnabled(false);
    connect(writeNotifier, &QSocketNotifier::activated, this, &PseudoTerminal::onWritable);
    return true;
}

void PseudoTerminal::write(const QByteArray &bytes)
{
    // Drops the new bytes as a whole and keeps those already waiting.
    if (pending.size() + bytes.size() > maxPending)
        return;
    pending += bytes;
    flushPending();
}

// Gathers all that can be read now into one signal. An interrupted read is retried; any other
// error, such as no more data, ends the loop.
void PseudoTerminal::onReadable()
{
    QByteArray bytes;
    char buffer[readSize];
    for (;;) {
        const ssize_t count = ::read(master, buffer, sizeof buffer);
        if (count > 0) {
            bytes.append(buffer, int(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        break;
    }
    if (!bytes.isEmpty())
        emit received(bytes);
}

void PseudoTerminal::onWritable()
{
    flushPending();
}

// Writes until the terminal takes no more. A partial write removes just the bytes taken; the rest
// stays in order, and the notifier is enabled to resume through onWritable() until pending is
// empty.
void PseudoTerminal::flushPending()
{
    while (!pending.isEmpty()) {
        const ssize_t count = ::write(master, pending.constData(), size_t(pending.size()));
        if (count > 0) {
            pending.remove(0, int(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        break;
    }
    writeNotifier->setEnabled(!pending.isEmpty());
}
