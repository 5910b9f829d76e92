// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// SIGINT and SIGTERM as a signal in the event loop, through a socket pair the handler writes to,
// so nothing but that write happens inside the system's signal handler.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received();

private:
    void onReadable();

    QSocketNotifier *notifier = nullptr;
};
