// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>

// The wall time of one run and how far the resident set grew during it (Linux /proc; 0 elsewhere).
class BenchMeter
{
public:
    // Starts a new peak-memory window and the clock.
    BenchMeter();

    double elapsedMs() const;
    // The largest growth of the resident set since construction.
    qint64 peakKb() const;

    static double sinceMs(const QElapsedTimer &timer);

private:
    static qint64 statusKb(const QString &field);
    static void resetPeak();

    qint64 m_rssBeforeKb = 0;
    QElapsedTimer m_timer;
};
