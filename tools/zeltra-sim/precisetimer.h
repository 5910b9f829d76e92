// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// A single-shot timer with sub-millisecond resolution: wire pacing at 115200 baud
// needs a wake-up every 87 us, far below what QTimer can express.
class PreciseTimer : public QObject
{
    Q_OBJECT
public:
    explicit PreciseTimer(QObject *parent = nullptr);
    ~PreciseTimer() override;

    // Nanoseconds on the monotonic clock.
    static qint64 now();

    void startAt(qint64 deadline);
    void stop();

signals:
    void timeout();

private:
    void onReadable();

    int descriptor = -1;
    QSocketNotifier *notifier = nullptr;
};
