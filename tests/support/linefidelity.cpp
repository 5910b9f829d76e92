// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/linefidelity.h"

#include "storage/linesampler.h"
#include "storage/localstorage.h"

#include <QtTest>

#include <algorithm>
#include <limits>

namespace
{

// Checks that the points sampled for drawing keep each line's extremes in each pixel column. The
// reference side loads the stored measurements of the range and folds them into one Extremes per
// line name and column; the drawn points are folded with the same column formula, so the two maps
// can be compared key by key. An Extremes starts with its ends inverted at infinity, so the first
// value added sets both.
struct Extremes {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void add(double value)
    {
        low = std::min(low, value);
        high = std::max(high, value);
    }
};

// Every value of the range, per line and pixel column.
QHash<QString, QMap<int, Extremes>> fullExtremes(LocalStorage &storage, qint64 deviceId, qint64 from,
                                                 qint64 to, int columns)
{
    QHash<QString, QMap<int, Extremes>> extremes;
    const auto records = storage.loadMeasurements(QDateTime::fromMSecsSinceEpoch(from, Qt::UTC),
                                                  QDateTime::fromMSecsSinceEpoch(to, Qt::UTC), deviceId);
    for (const MeasurementRecord &record : records) {
        const qint64 time = record.timestamp.toMSecsSinceEpoch();
        // The + 1 counts both ends of the range, keeping a reading at its very end in the last
        // column: from 0 to 99 with 10 columns, time 99 gives 990 / 100 = 9, not 10.
        for (const MeasurementReading &reading : record.readings)
            extremes[reading.name][int((time - from) * columns / (to - from + 1))].add(reading.value);
    }
    return extremes;
}

} // namespace

void LineFidelity::expectFaithful(LocalStorage &storage, qint64 deviceId, qint64 from, qint64 to, int columns)
{
    LineSampler sampler(from, to, columns);
    storage.loadLines(deviceId, sampler);
    const auto expected = fullExtremes(storage, deviceId, from, to, columns);
    QCOMPARE(QSet<QString>(sampler.names().cbegin(), sampler.names().cend()),
             QSet<QString>(expected.keyBegin(), expected.keyEnd()));
    for (const QString &name : sampler.names()) {
        QMap<int, Extremes> drawn;
        for (const LinePoint &point : sampler.points(name)) {
            QVERIFY(point.time >= from && point.time <= to);
            drawn[int((point.time - from) * columns / (to - from + 1))].add(point.value);
        }
        const QMap<int, Extremes> &full = expected.value(name);
        // Must precede the loop: with equal keys, value() below can't fall back to a default
        // Extremes.
        QCOMPARE(drawn.keys(), full.keys());
        for (auto it = full.cbegin(); it != full.cend(); ++it) {
            QCOMPARE(drawn.value(it.key()).low, it->low);
            QCOMPARE(drawn.value(it.key()).high, it->high);
        }
    }
}
