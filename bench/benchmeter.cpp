// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchmeter.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// Measures a run from construction on: the kernel's peak mark is reset first, then the current
// resident size is stored as the baseline that later peaks are compared with, and the clock starts
// last so that this setup is not timed.
BenchMeter::BenchMeter()
{
    resetPeak();
    m_rssBeforeKb = statusKb(QStringLiteral("VmRSS"));
    m_timer.start();
}

double BenchMeter::elapsedMs() const
{
    return sinceMs(m_timer);
}

qint64 BenchMeter::peakKb() const
{
    return statusKb(QStringLiteral("VmHWM")) - m_rssBeforeKb;
}

double BenchMeter::sinceMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

double BenchMeter::percentile(QVector<double> values, double share)
{
    if (values.isEmpty())
        return 0;
    // Four values with share 0.5 give index 1, the second smallest; share 0 would give -1 and is
    // clamped to 0.
    const int rank = qBound(0, int(std::ceil(share * values.size())) - 1, values.size() - 1);
    // Reorders only the by-value copy, not the caller's vector.
    std::nth_element(values.begin(), values.begin() + rank, values.end());
    return values.at(rank);
}

qint64 BenchMeter::statusKb(const QString &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression pattern(QStringLiteral("^%1:\\s+(\\d+) kB").arg(field),
                                     QRegularExpression::MultilineOption);
    // A field that is not found yields 0.
    return pattern.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// Linux: resets VmHWM to the current RSS.
void BenchMeter::resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}
