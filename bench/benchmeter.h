// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QVector>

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
    // The value below which the share (0 to 1) of the values lie, nearest rank; 0 for none.
    static double percentile(QVector<double> values, double share);

private:
    static qint64 statusKb(const QString &field);
    static void resetPeak();

    qint64 m_rssBeforeKb = 0;
    QElapsedTimer m_timer;
};
