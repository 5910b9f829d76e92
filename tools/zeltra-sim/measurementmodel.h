// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <random>

// Live values that drift slowly around plausible levels: each follows a slow daily-like
// wave plus a slower one, with phases drawn from the seed, so the same second gives the same value.
class MeasurementModel
{
public:
    explicit MeasurementModel(std::mt19937 &random);

    QStringList names() const;
    QVector<double> values(qint64 secondsSinceEpoch) const;
    QString format(int index, double value) const;
    bool isPollutant(int index) const;

private:
    struct Channel {
        QString name;
        double level;
        double swing;
        double floor;
        int decimals;
        bool pollutant;
        double phase;
        double slowPhase;
    };

    QVector<Channel> channels;
};
