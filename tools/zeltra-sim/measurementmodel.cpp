// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurementmodel.h"

#include <cmath>

namespace
{

// Computes the readings of a fixed table of channels, each the sum of two sine waves around a
// level. The constructor copies the table and draws two phases per channel; nothing changes after
// that, so values() depends only on the time passed in. The methods share the table's order, so a
// position in names() is also the index for values(), format() and isPollutant().
constexpr double pi = 3.14159265358979323846;
constexpr double dayPeriod = 86400.0;
// Seven hours do not divide a day evenly, so the combined wave repeats only after seven days.
constexpr double slowPeriod = 7 * 3600.0;

struct ChannelSpec {
    const char *name;
    double level;
    double swing;
    double floor;
    int decimals;
    bool pollutant;
};

// Names and units match the sample catalogue's model.
constexpr ChannelSpec specs[] = {
    { "T", 21.0, 3.0, -40.0, 1, false },      { "TDEV", 86.0, 4.0, -40.0, 1, false },
    { "RH", 45.0, 10.0, 0.0, 1, false },      { "P", 1013.0, 6.0, 800.0, 1, false },
    { "CO2", 420.0, 60.0, 0.0, 0, true },     { "NO2", 18.0, 8.0, 0.0, 1, true },
    { "O3", 60.0, 25.0, 0.0, 1, true },       { "PM25", 8.0, 4.0, 0.0, 1, false },
    { "PM10", 15.0, 6.0, 0.0, 1, false },     { "WD", 200.0, 60.0, 0.0, 0, false },
    { "WS", 3.5, 2.0, 0.0, 1, false },        { "RAIN", 0.2, 0.6, 0.0, 1, false },
    { "SOLAR", 300.0, 320.0, 0.0, 0, false }, { "FLOW", 1.0, 0.05, 0.0, 2, false },
};

} // namespace

MeasurementModel::MeasurementModel(std::mt19937 &random)
{
    std::uniform_real_distribution<double> phase(0.0, 2 * pi);
    for (const ChannelSpec &spec : specs) {
        // Phases are drawn in table order, so inserting a row changes those of the rows after it
        // and whatever the generator yields next.
        const double first = phase(random);
        channels.append({ QString::fromLatin1(spec.name), spec.level, spec.swing, spec.floor, spec.decimals,
                          spec.pollutant, first, phase(random) });
    }
}

QStringList MeasurementModel::names() const
{
    QStringList list;
    for (const Channel &channel : channels)
        list.append(channel.name);
    return list;
}

QVector<double> MeasurementModel::values(qint64 secondsSinceEpoch) const
{
    const double t = double(secondsSinceEpoch);
    QVector<double> list;
    list.reserve(channels.size());
    for (const Channel &channel : channels) {
        // The weights add up to 1, which keeps the wave within -1 and 1 and the value within level
        // plus or minus swing.
        const double wave = 0.8 * std::sin(2 * pi * t / dayPeriod + channel.phase)
            + 0.2 * std::sin(2 * pi * t / slowPeriod + channel.slowPhase);
        // SOLAR could reach 300 - 320 = -20; its floor holds it at 0.
        list.append(std::max(channel.floor, channel.level + channel.swing * wave));
    }
    return list;
}

QString MeasurementModel::format(int index, double value) const
{
    return QString::number(value, 'f', channels.at(index).decimals);
}

bool MeasurementModel::isPollutant(int index) const
{
    return channels.at(index).pollutant;
}
