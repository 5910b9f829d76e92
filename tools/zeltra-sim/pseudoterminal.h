// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// The device end of a pseudo-terminal. The simulator keeps the other end open itself,
// so the tool may close and reopen the port without the line hanging up.
class PseudoTerminal : public QObject
{
    Q_OBJECT
public:
    explicit PseudoTerminal(QObject *parent = nullptr);
    ~PseudoTerminal() override;

    bool open(QString &error);
    QString devicePath() const { return path; }
    void write(const QByteArray &bytes);

signals:
    void received(QByteArray bytes);

private:
    void onReadable();
    void onWritable();
    void flushPending();

    int master = -1;
    int slave = -1;
    QString path;
    QByteArray pending;
    QSocketNotifier *readNotifier = nullptr;
    QSocketNotifier *writeNotifier = nullptr;
};
