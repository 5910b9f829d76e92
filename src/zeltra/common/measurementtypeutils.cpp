// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/measurementtypeutils.h"

#include "common/conversionutils.h"
#include "common/logcategories.h"

#include <QMap>
#include <QObject>

#include <algorithm>

// Looks a measurement up by name in the catalogue's list and derives what to show from its entry:
// the converted value, the unit and the name. The value goes through convertValue() and
// convertByType(), the unit through displayUnit() and preferredUnit(), so both must get the same
// list and the same DisplayUnits to agree. Text for a unit runs from unitText() through
// measurementUnitToString() to unitSymbol(). No state is kept between calls. A name the list does
// not hold keeps its value and name as they are and has the unit Undefined.
bool MeasurementTypeUtils::findMeasurement(const QString &name,
                                           const QVector<MeasurementDefinition> &measurements,
                                           MeasurementDefinition &out)
{
    // The first entry with the name wins if the list holds duplicates. The comparison is exact,
    // including case.
    const auto it = std::find_if(measurements.cbegin(), measurements.cend(),
                                 [&name](const MeasurementDefinition &entry) { return entry.name == name; });
    if (it == measurements.cend())
        return false;
    // Written only on a match, so a caller's entry keeps its previous content when the result is
    // false.
    out = *it;
    return true;
}

double MeasurementTypeUtils::convertValue(double value, const QString &name, const DisplayUnits &units,
                                          const QVector<MeasurementDefinition> &measurements)
{
    MeasurementDefinition entry;
    if (!findMeasurement(name, measurements, entry))
        return value;
    return convertByType(value, entry.type, entry.unit, entry.conversionMultiplier, units);
}

double MeasurementTypeUtils::convertByType(double value, MeasurementType type, MeasurementUnit unit,
                                           double multiplier, const DisplayUnits &units)
{
    // Only temperatures and pollutants have a choice of unit in DisplayUnits, the same two types
    // for which preferredUnit() looks at it. A new type with a choice needs a case in both
    // switches.
    switch (type) {
    case MeasurementType::AirTemperature:
        return convertTemperature(value, unit, units);
    case MeasurementType::Pollutant:
        return convertPollutant(value, unit, multiplier, units);
    default:
        return value;
    }
}

double MeasurementTypeUtils::convertTemperature(double value, MeasurementUnit unit, const DisplayUnits &units)
{
    // Past this check the value is taken to be on the other temperature scale, whatever the unit
    // says.
    if (isPreferredTemperatureUnit(unit, units))
        return value;
    return units.celsius ? ConversionUtils::fahrenheitToCelsius(value)
                         : ConversionUtils::celsiusToFahrenheit(value);
}

bool MeasurementTypeUtils::isPreferredTemperatureUnit(MeasurementUnit unit, const DisplayUnits &units)
{
    return unit == (units.celsius ? MeasurementUnit::Celsius : MeasurementUnit::Fahrenheit);
}

double MeasurementTypeUtils::convertPollutant(double value, MeasurementUnit unit, double multiplier,
                                              const DisplayUnits &units)
{
    // With ppm chosen, an entry in ppm returns here, and 250 ppb becomes 0.25 in the next branch
    // without using the multiplier.
    if (unit == (units.ppm ? MeasurementUnit::Ppm : MeasurementUnit::MicrogramsPerCubicMeter))
        return value;
    // For a ppb entry the catalogue's multiplier is its µg/m³ per ppb.
    if (unit == MeasurementUnit::Ppb && units.ppm)
        return value / 1000;
    // What is left is ppb or ppm to µg/m³, or µg/m³ to ppm. Each entry has just one such target,
    // so a single multiplier per entry is enough.
    return ConversionUtils::multiply(value, multiplier);
}

MeasurementUnit MeasurementTypeUtils::preferredUnit(MeasurementType type, const DisplayUnits &units)
{
    // Without a default label the compiler can warn when a new type is not handled here. Undefined
    // leaves the switch and gets the unit Undefined.
    switch (type) {
    case MeasurementType::AirTemperature:
        return units.celsius ? MeasurementUnit::Celsius : MeasurementUnit::Fahrenheit;
    case MeasurementType::Pollutant:
        return units.ppm ? MeasurementUnit::Ppm : MeasurementUnit::MicrogramsPerCubicMeter;
    case MeasurementType::AirHumidity:
        return MeasurementUnit::RelativeHumidity;
    case MeasurementType::AirPressure:
        return MeasurementUnit::Millibar;
    case MeasurementType::ParticulateMatter:
        return MeasurementUnit::MicrogramsPerCubicMeter;
    case MeasurementType::WindDirection:
        return MeasurementUnit::Degree;
    case MeasurementType::WindSpeed:
        return MeasurementUnit::MetersPerSecond;
    case MeasurementType::Rain:
        return MeasurementUnit::MillimetersPerHour;
    case MeasurementType::Extra:
        return MeasurementUnit::Extra;
    case MeasurementType::SolarRadiation:
        return MeasurementUnit::WattsPerSquareMeter;
    case MeasurementType::Undefined:
        break;
    }
    return MeasurementUnit::Undefined;
}

MeasurementUnit MeasurementTypeUtils::displayUnit(const QString &name,
                                                  const QVector<MeasurementDefinition> &measurements,
                                                  const DisplayUnits &units)
{
    MeasurementDefinition entry;
    if (!findMeasurement(name, measurements, entry))
        return MeasurementUnit::Undefined;
    // A type without a preferred unit shows the unit the catalogue gives. This fits
    // convertByType(), which leaves such a value unconverted.
    if (entry.type == MeasurementType::Undefined)
        return entry.unit;
    return preferredUnit(entry.type, units);
}

QString MeasurementTypeUtils::unitText(const QString &name,
                                       const QVector<MeasurementDefinition> &measurements,
                                       const DisplayUnits &units)
{
    const MeasurementUnit unit = displayUnit(name, measurements, units);
    // Names missing from the catalogue end here too. Unless the option hides it, they get the
    // translated word for Undefined.
    if (unit == MeasurementUnit::Undefined && units.hideUndefinedUnit)
        return QString();
    return measurementUnitToString(unit);
}

QString MeasurementTypeUtils::unitLabel(const QString &name,
                                        const QVector<MeasurementDefinition> &measurements,
                                        const DisplayUnits &units)
{
    const QString text = unitText(name, measurements, units);
    // For example, ppm becomes (ppm), while an empty text stays empty instead of becoming a bare
    // pair of parentheses.
    return text.isEmpty() ? text : QStringLiteral("(%1)").arg(text);
}

QString MeasurementTypeUtils::displayName(const QString &name,
                                          const QVector<MeasurementDefinition> &measurements)
{
    MeasurementDefinition entry;
    return findMeasurement(name, measurements, entry) ? entry.displayName : name;
}

QStringList MeasurementTypeUtils::inCatalogueOrder(QStringList names,
                                                   const QVector<MeasurementDefinition> &measurements)
{
    // Gives the index of the name in the catalogue, or measurements.size() when it is not there,
    // which puts unknown names behind all known ones.
    const auto place = [&measurements](const QString &name) {
        return std::find_if(measurements.cbegin(), measurements.cend(),
                            [&name](const MeasurementDefinition &entry) { return entry.name == name; })
            - measurements.cbegin();
    };
    // With a catalogue of NO2, O3 the names Z, O3, A, NO2 get the places 2, 1, 2, 0 and come out
    // as NO2, O3, A, Z. Text is compared only when both places are the end; equal places before it
    // mean the same name, which must compare as equal for the sort to work.
    std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        const auto first = place(a);
        const auto second = place(b);
        return first != second ? first < second : first == measurements.size() && a < b;
    });
    return names;
}

QString MeasurementTypeUtils::unitSymbol(MeasurementUnit unit)
{
    // The macro only marks the texts for translation under the context QObject and leaves them as
    // they are, so this table can serve both the stored and the translated form.
    static const QMap<MeasurementUnit, const char *> texts = {
        { MeasurementUnit::Undefined, QT_TRANSLATE_NOOP("QObject", "Undefined") },
        { MeasurementUnit::Celsius, QT_TRANSLATE_NOOP("QObject", "°C") },
        { MeasurementUnit::Fahrenheit, QT_TRANSLATE_NOOP("QObject", "°F") },
        { MeasurementUnit::Ppb, QT_TRANSLATE_NOOP("QObject", "ppb") },
        { MeasurementUnit::Ppm, QT_TRANSLATE_NOOP("QObject", "ppm") },
        { MeasurementUnit::MicrogramsPerCubicMeter, QT_TRANSLATE_NOOP("QObject", "µg/m³") },
        { MeasurementUnit::Millibar, QT_TRANSLATE_NOOP("QObject", "mbar") },
        { MeasurementUnit::RelativeHumidity, QT_TRANSLATE_NOOP("QObject", "%RH") },
        { MeasurementUnit::Degree, QT_TRANSLATE_NOOP("QObject", "°") },
        { MeasurementUnit::Extra, "" },
        { MeasurementUnit::MillimetersPerHour, QT_TRANSLATE_NOOP("QObject", "mm/h") },
        { MeasurementUnit::MetersPerSecond, QT_TRANSLATE_NOOP("QObject", "m/s") },
        { MeasurementUnit::WattsPerSquareMeter, QT_TRANSLATE_NOOP("QObject", "W/m2") },
    };
    // Extra is in the table with an empty text, so it gives no warning; only a unit without an
    // entry does.
    const auto it = texts.constFind(unit);
    if (it == texts.constEnd()) {
        qCWarning(lcCommon) << Q_FUNC_INFO << "Unit type not supported:" << static_cast<int>(unit);
        return QString();
    }
    return QString::fromUtf8(*it);
}

QString MeasurementTypeUtils::measurementUnitToString(MeasurementUnit unit)
{
    // The symbol itself is the key for the translation, so changing a text in the table also drops
    // its existing translations until they are updated.
    const QString symbol = unitSymbol(unit);
    return symbol.isEmpty() ? symbol : QObject::tr(symbol.toUtf8().constData());
}
