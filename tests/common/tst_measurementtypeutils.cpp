// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/measurementtypeutils.h"

#include <QtTest>

namespace
{

// The shown name differs from the key, so a test can tell whether displayName() found the entry
// ("t shown") or just returned the name it was given ("t").
MeasurementDefinition definition(const QString &name, MeasurementType type, MeasurementUnit unit,
                                 double multiplier = 1.0)
{
    return { name, name + QStringLiteral(" shown"), unit, type, multiplier };
}

// Keeps the flags in the order the rows use: celsius, ppm, then hideUndefinedUnit, which only
// matters to the rows for an unknown name.
DisplayUnits displayUnits(bool celsius, bool ppm, bool hideUndefinedUnit = true)
{
    return { celsius, ppm, hideUndefinedUnit };
}

// The multipliers of the pollutants differ from each other, so using the wrong entry changes the
// result. "p" has a gas unit and a multiplier of 4 on purpose: its type, not its unit, must decide
// that it's left alone.
const QVector<MeasurementDefinition> catalogue = {
    definition("t", MeasurementType::AirTemperature, MeasurementUnit::Celsius),
    definition("tf", MeasurementType::AirTemperature, MeasurementUnit::Fahrenheit),
    definition("no2", MeasurementType::Pollutant, MeasurementUnit::Ppm, 2.0),
    definition("o3", MeasurementType::Pollutant, MeasurementUnit::Ppb, 3.0),
    definition("so2", MeasurementType::Pollutant, MeasurementUnit::MicrogramsPerCubicMeter, 0.5),
    definition("p", MeasurementType::AirPressure, MeasurementUnit::Ppm, 4.0),
    definition("x", MeasurementType::Extra, MeasurementUnit::Extra),
    definition("raw", MeasurementType::Undefined, MeasurementUnit::Ppb),
    // A later entry with a name already listed is never used.
    definition("t", MeasurementType::Pollutant, MeasurementUnit::Ppb, 10.0),
};

} // namespace

class TestMeasurementTypeUtils : public QObject
{
    Q_OBJECT
private slots:
    void convertValue_data();
    void convertValue();
    void unitText_data();
    void unitText();
    void unknownName();
    void preferredUnit_data();
    void preferredUnit();
    void measurementUnitToString();
};

void TestMeasurementTypeUtils::convertValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("value");
    QTest::addColumn<DisplayUnits>("units");
    QTest::addColumn<double>("expected");

    // The factor is 1.8 in single precision, widened to double. It gives about 70.699999 for 21.5
    // instead of 70.7, and QCOMPARE on doubles is strict enough to tell these apart, so the code
    // under test has to use the same factor.
    const double celsiusInFahrenheit = 21.5 * 1.7999999523162842 + 32;
    QTest::newRow("celsius kept") << "t" << 21.5 << displayUnits(true, true) << 21.5;
    QTest::newRow("celsius to fahrenheit") << "t" << 21.5 << displayUnits(false, true) << celsiusInFahrenheit;
    // The way back uses the exact fraction: (70.7 - 32) * 5 / 9 is 21.5.
    QTest::newRow("fahrenheit to celsius") << "tf" << 70.7 << displayUnits(true, true) << (70.7 - 32) * 5 / 9;
    QTest::newRow("fahrenheit kept") << "tf" << 70.7 << displayUnits(false, true) << 70.7;
    QTest::newRow("ppm kept") << "no2" << 1.5 << displayUnits(true, true) << 1.5;
    // With ppm switched off the value is shown in µg/m³, so the multiplier applies: 1.5 * 2.0 =
    // 3.0.
    QTest::newRow("ppm multiplied") << "no2" << 1.5 << displayUnits(true, false) << 3.0;
    // From ppb to ppm is a plain division by 1000, 1.5 to 0.0015; the entry's multiplier of 3 must
    // stay out of it.
    QTest::newRow("ppb in thousandths for ppm") << "o3" << 1.5 << displayUnits(true, true) << 0.0015;
    QTest::newRow("ppb multiplied for ug") << "o3" << 1.5 << displayUnits(true, false) << 4.5;
    QTest::newRow("ug kept") << "so2" << 8.0 << displayUnits(true, false) << 8.0;
    // The multiplier always leads away from the catalogue's own unit, so it's multiplied here too
    // and not divided: 8.0 * 0.5 = 4.0 ppm.
    QTest::newRow("ug multiplied") << "so2" << 8.0 << displayUnits(true, true) << 4.0;
    // Both flags are false, which would convert a temperature or a gas in ppm; 1013 * 4 would show
    // that the multiplier had been used.
    QTest::newRow("pressure never converted") << "p" << 1013.0 << displayUnits(false, false) << 1013.0;
    QTest::newRow("unknown name unchanged") << "nope" << 5.0 << displayUnits(false, false) << 5.0;
}

void TestMeasurementTypeUtils::convertValue()
{
    QFETCH(QString, name);
    QFETCH(double, value);
    QFETCH(DisplayUnits, units);
    QFETCH(double, expected);
    QCOMPARE(MeasurementTypeUtils::convertValue(value, name, units, catalogue), expected);
}

void TestMeasurementTypeUtils::unitText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<DisplayUnits>("units");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");

    QTest::newRow("celsius") << "t" << displayUnits(true, true) << "°C"
                             << "(°C)";
    QTest::newRow("fahrenheit") << "t" << displayUnits(false, true) << "°F"
                                << "(°F)";
    // "o3" is listed in ppb, but the text follows the unit chosen for display, matching what
    // convertValue() does to the number.
    QTest::newRow("ppm") << "o3" << displayUnits(true, true) << "ppm"
                         << "(ppm)";
    QTest::newRow("ug") << "o3" << displayUnits(true, false) << "µg/m³"
                        << "(µg/m³)";
    QTest::newRow("pressure whatever the catalogue unit") << "p" << displayUnits(true, true) << "mbar"
                                                          << "(mbar)";
    // The label must be empty as well, not a pair of empty brackets.
    QTest::newRow("extra has no text") << "x" << displayUnits(true, true) << QString() << QString();
    // Without a type there is no preferred unit to choose, so the ppb of the entry stays even
    // though ppm is switched on.
    QTest::newRow("undefined type keeps its unit") << "raw" << displayUnits(true, true) << "ppb"
                                                   << "(ppb)";
    // The third flag decides between this row and the next: an unknown name shows nothing when
    // it's true and "Undefined" when it's false.
    QTest::newRow("unknown hidden") << "nope" << displayUnits(true, true, true) << QString() << QString();
    QTest::newRow("unknown shown") << "nope" << displayUnits(true, true, false) << "Undefined"
                                   << "(Undefined)";
}

void TestMeasurementTypeUtils::unitText()
{
    QFETCH(QString, name);
    QFETCH(DisplayUnits, units);
    QFETCH(QString, text);
    QFETCH(QString, label);
    QCOMPARE(MeasurementTypeUtils::unitText(name, catalogue, units), text);
    QCOMPARE(MeasurementTypeUtils::unitLabel(name, catalogue, units), label);
}

void TestMeasurementTypeUtils::unknownName()
{
    MeasurementDefinition out;
    // Names are matched by case, so "T" doesn't find "t".
    QVERIFY(!MeasurementTypeUtils::findMeasurement("T", catalogue, out));
    QCOMPARE(MeasurementTypeUtils::displayUnit("nope", catalogue, DisplayUnits()),
             MeasurementUnit::Undefined);
    // An unknown name is shown as it is, so the user still sees which measurement is meant.
    QCOMPARE(MeasurementTypeUtils::displayName("nope", catalogue), QStringLiteral("nope"));

    QVERIFY(MeasurementTypeUtils::findMeasurement("t", catalogue, out));
    // "t" is listed twice; AirTemperature proves that the first entry was taken, as the later one
    // is a Pollutant.
    QCOMPARE(out.type, MeasurementType::AirTemperature);
    QCOMPARE(MeasurementTypeUtils::displayName("t", catalogue), QStringLiteral("t shown"));
}

void TestMeasurementTypeUtils::preferredUnit_data()
{
    QTest::addColumn<MeasurementType>("type");
    QTest::addColumn<MeasurementUnit>("unit");
    QTest::newRow("humidity") << MeasurementType::AirHumidity << MeasurementUnit::RelativeHumidity;
    QTest::newRow("particulates") << MeasurementType::ParticulateMatter
                                  << MeasurementUnit::MicrogramsPerCubicMeter;
    QTest::newRow("wind direction") << MeasurementType::WindDirection << MeasurementUnit::Degree;
    QTest::newRow("wind speed") << MeasurementType::WindSpeed << MeasurementUnit::MetersPerSecond;
    QTest::newRow("rain") << MeasurementType::Rain << MeasurementUnit::MillimetersPerHour;
    QTest::newRow("solar") << MeasurementType::SolarRadiation << MeasurementUnit::WattsPerSquareMeter;
    QTest::newRow("undefined") << MeasurementType::Undefined << MeasurementUnit::Undefined;
}

void TestMeasurementTypeUtils::preferredUnit()
{
    QFETCH(MeasurementType, type);
    QFETCH(MeasurementUnit, unit);
    // Both flags are false for every row, as the units of these types don't depend on the choice
    // of temperature or gas units.
    QCOMPARE(MeasurementTypeUtils::preferredUnit(type, displayUnits(false, false)), unit);
}

void TestMeasurementTypeUtils::measurementUnitToString()
{
    QCOMPARE(MeasurementTypeUtils::measurementUnitToString(MeasurementUnit::MetersPerSecond),
             QStringLiteral("m/s"));
    QCOMPARE(MeasurementTypeUtils::measurementUnitToString(MeasurementUnit::WattsPerSquareMeter),
             QStringLiteral("W/m2"));
    QCOMPARE(MeasurementTypeUtils::measurementUnitToString(MeasurementUnit::MillimetersPerHour),
             QStringLiteral("mm/h"));
    // The whole text has to match, including the signature of unitSymbol() and the number of the
    // unit, so renaming that method means changing this line. It must come before the call that
    // causes the warning.
    QTest::ignoreMessage(QtWarningMsg,
                         "static QString MeasurementTypeUtils::unitSymbol(MeasurementUnit) "
                         "Unit type not supported: 13");
    // The cast makes a value that has no symbol; the result is then an empty string along with the
    // warning.
    QCOMPARE(MeasurementTypeUtils::measurementUnitToString(static_cast<MeasurementUnit>(13)), QString());
}

QTEST_GUILESS_MAIN(TestMeasurementTypeUtils)
#include "tst_measurementtypeutils.moc"
