// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fakeserialport.h"

#include <QMetaObject>

// Keeps every write and lets a test play the far end. Both write() overloads append an entry and
// hand it to answer(), which asks the responder for a reply and queues it, so dataReady follows
// only when the event loop runs, not inside write(). Failed opens and lost lines clear opened
// before they emit error, so a slot already sees the port closed.
FakeSerialPort::FakeSerialPort(const QString &name, QObject *parent)
    : SerialPortInterface(parent)
    , name(name)
{
}

void FakeSerialPort::write(const QString &text)
{
    writes.append({ false, text, {} });
    answer(writes.last());
}

void FakeSerialPort::write(const QByteArray &data)
{
    writes.append({ true, {}, data });
    answer(writes.last());
}

bool FakeSerialPort::open()
{
    ++openCalls;
    opened = openSucceeds;
    if (!opened)
        emit error(openErrorText);
    return opened;
}

void FakeSerialPort::close()
{
    ++closeCalls;
    opened = false;
}

void FakeSerialPort::flush() { }

QString FakeSerialPort::portName() const
{
    return name;
}

bool FakeSerialPort::isOpen() const
{
    return opened;
}

void FakeSerialPort::feed(const QString &chunk)
{
    emit dataReady(chunk);
}

void FakeSerialPort::setResponder(Responder newResponder)
{
    responder = std::move(newResponder);
}

void FakeSerialPort::loseLine(const QString &description)
{
    opened = false;
    emit error(description);
}

QStringList FakeSerialPort::texts() const
{
    QStringList result;
    for (const Write &write : writes) {
        if (!write.raw)
            result.append(write.text);
    }
    return result;
}

QString FakeSerialPort::lastText() const
{
    const QStringList all = texts();
    return all.isEmpty() ? QString() : all.last();
}

void FakeSerialPort::answer(const Write &write)
{
    if (!responder)
        return;
    const QString reply = responder(write);
    // The queued call holds its own copy of the reply, and with this as its context it is dropped
    // if the port is destroyed first.
    if (!reply.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, reply] { feed(reply); }, Qt::QueuedConnection);
}
