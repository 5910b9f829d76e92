// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into signals of the event loop
// (a handler may only write to a pipe; the loop does the rest).
class SignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit SignalWatcher(QObject *parent = nullptr);
    ~SignalWatcher() override;

signals:
    void terminateRequested();
    // SIGHUP plays the device's power switch.
    void resetRequested();
    // SIGUSR1 hangs the device: it answers nothing until it is switched off and on.
    void hangRequested();

private:
    void onReadable();
    static void handler(int number);

    static int pipeWrite;
    int pipeRead = -1;
    QSocketNotifier *notifier = nullptr;
};
