// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/configurationloader.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Checks how ConfigurationLoader turns a catalogue in XML into device definitions, and which
// documents it refuses. Most tests start from this one text, changed by a replacement or by
// renameElements, while the others wrap a single element with measurementCatalogue or
// itemCatalogue. The text then goes through the fixture's load(), which writes it to a temporary
// file and runs the loader on it. Many expected values are taken from this text, so a change here
// has to be followed in the tests and in the strings they replace.
const QString canonical = R"(<?xml version="1.0" encoding="UTF-8"?>
<ZeltraConfig>
  <Devices>
    <Device name="Z200">
      <Configuration>
        <ConfigurationItemGroup group="Output">
          <ConfigurationItem type="int" min="0" max="10" name="Interval" alias="out_int"/>
          <ConfigurationItem type="float" min="-1.5" max="2.5" name="Offset" alias="out_off"/>
        </ConfigurationItemGroup>
        <ConfigurationItemGroup group="Info">
          <ConfigurationItem type="text" min="0" max="16" name="Site" alias="site"/>
        </ConfigurationItemGroup>
      </Configuration>
      <Measurements>
        <Measurement name="t" type="air temperature" unit="c" displayName="Temperature"/>
        <Measurement name="no2" type="pollutant" unit="ppm" conversionMultiplier="1.88"/>
      </Measurements>
    </Device>
    <Device name="A100">
      <Measurements>
        <Measurement name="pm" type="pm2.5" unit="ug/m3" displayName=""/>
      </Measurements>
    </Device>
  </Devices>
</ZeltraConfig>
)";

// The canonical catalogue with every element name passed through rename; attribute names stay.
QString renameElements(const std::function<QString(const QString &)> &rename)
{
    // Matches only a name right after "<" or "</", so attribute names and values are left alone,
    // and so is the XML declaration, where "?" follows the "<".
    static const QRegularExpression tag("<(/?)([A-Za-z]+)");
    QString text;
    int last = 0;
    auto it = tag.globalMatch(canonical);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies what lies between the previous name and this one, bracket and slash included,
        // before adding the renamed element. For the first match that is all the text from the
        // start.
        text += canonical.mid(last, match.capturedStart(2) - last) + rename(match.captured(2));
        last = match.capturedEnd(2);
    }
    // The rest after the last name has no match to carry it over, so it is added here.
    return text + canonical.mid(last);
}

// Wraps the given element in a catalogue of one device, "Z", which has no Configuration element.
QString measurementCatalogue(const QString &measurement)
{
    return QString("<ZeltraConfig><Devices><Device name=\"Z\"><Measurements>%1</Measurements></Device>"
                   "</Devices></ZeltraConfig>")
        .arg(measurement);
}

// Wraps the given element in the one group, "G", of a device "Z" that has no measurements.
QString itemCatalogue(const QString &item)
{
    return QString("<ZeltraConfig><Devices><Device name=\"Z\"><Configuration>"
                   "<ConfigurationItemGroup group=\"G\">%1</ConfigurationItemGroup>"
                   "</Configuration></Device></Devices></ZeltraConfig>")
        .arg(item);
}

} // namespace

class TestConfigurationLoader : public QObject
{
    Q_OBJECT
private slots:
    void canonicalCatalogue();
    void elementNameCase_data();
    void elementNameCase();
    void missingAttribute_data();
    void missingAttribute();
    void measurementValues_data();
    void measurementValues();
    void itemValues_data();
    void itemValues();
    void refusedItem_data();
    void refusedItem();
    void rejectedDocument_data();
    void rejectedDocument();
    void unreadableFile();
    void duplicateDevice();
    void unknownElementsSkipped();

private:
    // Returns the loader's own result, so a test can expect a refusal. Failing to write the file
    // ends the whole run instead, since no result after that would mean anything.
    bool load(const QByteArray &content, QMap<QString, DeviceDefinition> &devices);

    // Shared by the tests, and removed with its files when the fixture is destroyed. Each load()
    // overwrites the same settings.xml, so nothing of an earlier row is left in it.
    QTemporaryDir dir;
};

bool TestConfigurationLoader::load(const QByteArray &content, QMap<QString, DeviceDefinition> &devices)
{
    const QString path = dir.filePath("settings.xml");
    QFile file(path);
    // The size is compared as well, because a short write would leave a cut document that the
    // loader refuses for the wrong reason. QVERIFY cannot stand here: it returns without a value,
    // and this function returns a bool.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    // Closing flushes the buffered content, so that the loader, which opens the path itself, finds
    // all of it.
    file.close();
    return ConfigurationLoader().load(devices, path);
}

void TestConfigurationLoader::canonicalCatalogue()
{
    QMap<QString, DeviceDefinition> devices;
    QVERIFY(load(canonical.toUtf8(), devices));
    // QMap gives its keys sorted, so A100 comes first although the document lists Z200 before it.
    QCOMPARE(devices.keys(), QStringList({ "A100", "Z200" }));

    const DeviceDefinition z200 = devices.value("Z200");
    QCOMPARE(z200.configurationItems.size(), 3);
    // The groups are flattened into one list in document order: 0 and 1 come from "Output", 2 from
    // "Info". The group's name is kept in each item.
    const ConfigurationItem offset = z200.configurationItems.at(1);
    QCOMPARE(offset.group, QStringLiteral("Output"));
    QCOMPARE(offset.name, QStringLiteral("Offset"));
    QCOMPARE(offset.alias, QStringLiteral("out_off"));
    QCOMPARE(offset.min, -1.5f);
    QCOMPARE(offset.max, 2.5f);
    QCOMPARE(offset.type, ConfigurationValueType::Float);
    QCOMPARE(z200.configurationItems.at(0).type, ConfigurationValueType::Int);
    QCOMPARE(z200.configurationItems.at(2).group, QStringLiteral("Info"));
    QCOMPARE(z200.configurationItems.at(2).type, ConfigurationValueType::Text);
    QCOMPARE(z200.configurationItems.at(2).max, 16.0f);

    QCOMPARE(z200.measurements.size(), 2);
    const MeasurementDefinition t = z200.measurements.at(0);
    QCOMPARE(t.name, QStringLiteral("t"));
    QCOMPARE(t.displayName, QStringLiteral("Temperature"));
    QCOMPARE(t.type, MeasurementType::AirTemperature);
    QCOMPARE(t.unit, MeasurementUnit::Celsius);
    // The element has no conversionMultiplier, and 1.0 is the default.
    QCOMPARE(t.conversionMultiplier, 1.0);
    // Without a displayName attribute the name is shown in its place.
    QCOMPARE(z200.measurements.at(1).displayName, QStringLiteral("no2"));
    QCOMPARE(z200.measurements.at(1).conversionMultiplier, 1.88);

    const DeviceDefinition a100 = devices.value("A100");
    // A device without a Configuration element is accepted and simply has no items.
    QVERIFY(a100.configurationItems.isEmpty());
    QCOMPARE(a100.measurements.size(), 1);
    QCOMPARE(a100.measurements.at(0).displayName, QStringLiteral("pm"));
    // "pm2.5" gives the same type as "pm10" in measurementValues_data, so the size of the
    // particles does not show in the type.
    QCOMPARE(a100.measurements.at(0).type, MeasurementType::ParticulateMatter);
}

// Only element names change case here; an attribute name in the wrong case counts as missing, as
// the "capitalised name" row of missingAttribute_data shows.
void TestConfigurationLoader::elementNameCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("lower") << renameElements([](const QString &name) { return name.toLower(); });
    QTest::newRow("upper") << renameElements([](const QString &name) { return name.toUpper(); });
}

void TestConfigurationLoader::elementNameCase()
{
    QFETCH(QString, text);
    QMap<QString, DeviceDefinition> devices;
    QVERIFY(load(text.toUtf8(), devices));
    QCOMPARE(devices.keys(), QStringList({ "A100", "Z200" }));
    QCOMPARE(devices.value("Z200").configurationItems.size(), 3);
    QCOMPARE(devices.value("Z200").measurements.size(), 2);
}

// Each row replaces "from" by "to" in the canonical text, and gives the result of the load, the
// models left in the map and the debug message expected.
void TestConfigurationLoader::missingAttribute_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<QString>("message");

    // A nameless device ends the list, keeping the models before it.
    QTest::newRow("device name") << "<Device name=\"A100\">"
                                 << "<Device>" << true << QStringList { "Z200" }
                                 << "\"name\" attribute not specified for \"Device\" element!";
    // Z200 is the first device, so ending the list at it leaves no model at all, yet the load
    // still succeeds.
    QTest::newRow("capitalised name") << "<Device name=\"Z200\">"
                                      << "<Device Name=\"Z200\">" << true << QStringList()
                                      << "\"name\" attribute not specified for \"Device\" element!";
    // Unlike a nameless device, a missing attribute further down fails the whole load and leaves
    // the map empty.
    QTest::newRow("group") << "group=\"Info\""
                           << "" << false << QStringList()
                           << "\"group\" attribute not specified for \"ConfigurationItemGroup\" element!";
    // Each string has to stand in the canonical text exactly as written here, or the test stops at
    // its contains() check.
    const QStringList itemAttributes { "type=\"int\"", "min=\"0\"", "max=\"10\"", "name=\"Interval\"",
                                       "alias=\"out_int\"" };
    for (const QString &attribute : itemAttributes) {
        // The part before the first "=" is the attribute's name, so min="0" gives "min" for both
        // the row's title and the message.
        const QString name = attribute.section('=', 0, 0);
        QTest::newRow(qPrintable("item " + name))
            << attribute << "" << false << QStringList()
            << QString("\"%1\" attribute not specified for \"ConfigurationItem\" element!").arg(name);
    }
    // Only the required attributes are listed; displayName and conversionMultiplier may be absent,
    // as the element "t" of the canonical text shows.
    const QStringList measurementAttributes { "name=\"no2\"", "type=\"pollutant\"", "unit=\"ppm\"" };
    for (const QString &attribute : measurementAttributes) {
        const QString name = attribute.section('=', 0, 0);
        QTest::newRow(qPrintable("measurement " + name))
            << attribute << "" << false << QStringList()
            << QString("\"%1\" attribute not specified for \"MeasurementItem\" element!").arg(name);
    }
}

void TestConfigurationLoader::missingAttribute()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, result);
    QFETCH(QStringList, models);
    QFETCH(QString, message);
    QString text = canonical;
    // Guards against a canonical text that no longer holds the string: the replacement would then
    // do nothing and the row would test the unchanged catalogue.
    QVERIFY(text.contains(from));
    // Replaces every occurrence: min="0" goes from both "Interval" and "Site", but the load
    // already fails at the first of them.
    text.replace(from, to);

    QMap<QString, DeviceDefinition> devices;
    // Has to come before the load. The test also fails if the announced message never arrives, so
    // this checks the text as well as silencing it.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
    QCOMPARE(load(text.toUtf8(), devices), result);
    QCOMPARE(devices.keys(), models);
}

void TestConfigurationLoader::measurementValues_data()
{
    QTest::addColumn<QString>("measurement");
    QTest::addColumn<MeasurementType>("type");
    QTest::addColumn<MeasurementUnit>("unit");
    QTest::addColumn<double>("multiplier");
    QTest::addColumn<QString>("displayName");

    // The type and the unit are matched without regard to case.
    QTest::newRow("case of type and unit")
        << R"(<Measurement name="t" type="Air Temperature" unit="C"/>)" << MeasurementType::AirTemperature
        << MeasurementUnit::Celsius << 1.0 << "t";
    // A multiplier that is there but cannot be read becomes 0.0, not the 1.0 of an absent one, and
    // the load still succeeds.
    QTest::newRow("multiplier not a number")
        << R"(<Measurement name="o3" type="POLLUTANT" unit="PPB" conversionMultiplier="two"/>)"
        << MeasurementType::Pollutant << MeasurementUnit::Ppb << 0.0 << "o3";
    QTest::newRow("pm10") << R"(<Measurement name="pm" type="pm10" unit="ug/m3" displayName="PM 10"/>)"
                          << MeasurementType::ParticulateMatter << MeasurementUnit::MicrogramsPerCubicMeter
                          << 1.0 << "PM 10";
    QTest::newRow("wind") << R"(<Measurement name="ws" type="windspeed" unit="m/s"/>)"
                          << MeasurementType::WindSpeed << MeasurementUnit::MetersPerSecond << 1.0 << "ws";
    QTest::newRow("solar") << R"(<Measurement name="sr" type="solar radiation" unit="W/m2"/>)"
                           << MeasurementType::SolarRadiation << MeasurementUnit::WattsPerSquareMeter << 1.0
                           << "sr";
    QTest::newRow("rain") << R"(<Measurement name="r" type="rain" unit="mm/h"/>)" << MeasurementType::Rain
                          << MeasurementUnit::MillimetersPerHour << 1.0 << "r";
}

// Loads a catalogue holding just the row's element, so the definition at index 0 is the one under
// test.
void TestConfigurationLoader::measurementValues()
{
    QFETCH(QString, measurement);
    QFETCH(MeasurementType, type);
    QFETCH(MeasurementUnit, unit);
    QFETCH(double, multiplier);
    QFETCH(QString, displayName);
    QMap<QString, DeviceDefinition> devices;
    QVERIFY(load(measurementCatalogue(measurement).toUtf8(), devices));
    QCOMPARE(devices.value("Z").measurements.size(), 1);
    const MeasurementDefinition definition = devices.value("Z").measurements.at(0);
    QCOMPARE(definition.type, type);
    QCOMPARE(definition.unit, unit);
    QCOMPARE(definition.conversionMultiplier, multiplier);
    QCOMPARE(definition.displayName, displayName);
}

void TestConfigurationLoader::itemValues_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<ConfigurationValueType>("type");
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("max");
    QTest::newRow("capitalised int is text")
        << R"(type="Int" min="1" max="5")" << ConfigurationValueType::Text << 1.0f << 5.0f;
    QTest::newRow("limits with spaces and exponents")
        << R"(type="float" min=" -1.5e2" max="2E3 ")" << ConfigurationValueType::Float << -150.0f << 2000.0f;
    QTest::newRow("equal limits") << R"(type="int" min="7" max="7")" << ConfigurationValueType::Int << 7.0f << 7.0f;
}

void TestConfigurationLoader::itemValues()
{
    QFETCH(QString, item);
    QFETCH(ConfigurationValueType, type);
    QFETCH(float, min);
    QFETCH(float, max);
    QMap<QString, DeviceDefinition> devices;
    QVERIFY(load(itemCatalogue(QString("<ConfigurationItem %1 name=\"n\" alias=\"a\"/>").arg(item)).toUtf8(),
                 devices));
    QCOMPARE(devices.value("Z").configurationItems.size(), 1);
    const ConfigurationItem parsed = devices.value("Z").configurationItems.at(0);
    QCOMPARE(parsed.type, type);
    QCOMPARE(parsed.min, min);
    QCOMPARE(parsed.max, max);
}

void TestConfigurationLoader::refusedItem_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("error");
    const QString item = R"(<ConfigurationItem type="float" min="%1" max="%2" name="%3" alias="%4"/>)";
    QTest::newRow("min no number") << item.arg("abc", "5", "Offset", "off")
                                   << R"(The ConfigurationItem off at line 1 has a min of "abc", which is no number.)";
    QTest::newRow("max beyond a float") << item.arg("0", "-1e999", "Offset", "off")
                                        << R"(The ConfigurationItem off at line 1 has a max of "-1e999", which is no number.)";
    QTest::newRow("max infinite") << item.arg("0", "inf", "Offset", "off")
                                  << R"(The ConfigurationItem off at line 1 has a max of "inf", which is no number.)";
    QTest::newRow("max empty") << item.arg("0", "", "Offset", "off")
                               << R"(The ConfigurationItem off at line 1 has a max of "", which is no number.)";
    QTest::newRow("min above max") << item.arg("10", "1", "Offset", "off")
                                   << "The ConfigurationItem off at line 1 has a min of 10 above its max of 1.";
    QTest::newRow("alias twice") << item.arg("0", "1", "Offset", "off") + "\n" + item.arg("0", "2", "Gain", "off")
                                 << R"(The ConfigurationItem "Gain" at line 2 has the alias off of the item "Offset" before it.)";
}

void TestConfigurationLoader::refusedItem()
{
    QFETCH(QString, items);
    QFETCH(QString, error);
    const QString path = dir.filePath("settings.xml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(itemCatalogue(items).toUtf8());
    file.close();
    QMap<QString, DeviceDefinition> devices;
    ConfigurationLoader loader;
    QVERIFY(!loader.load(devices, path));
    QCOMPARE(loader.errorString(), error);
}

// A warning starting with "^" is a regular expression, used where only the start of the message is
// fixed; another is matched literally, and a row with a null QString expects none.
void TestConfigurationLoader::rejectedDocument_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("warning");

    const QByteArray full = canonical.toUtf8();
    QTest::newRow("unknown type")
        << measurementCatalogue(R"(<Measurement name="x" type="ozone" unit="ppm"/>)").toUtf8()
        << "Unable to parse measurement type \"ozone\"";
    QTest::newRow("unknown unit")
        << measurementCatalogue(R"(<Measurement name="x" type="extra" unit="kg"/>)").toUtf8()
        << "Unable to parse unit \"kg\"";
    // The cut falls after the complete measurement "t", so the load has to fail even though part
    // of the device was already read.
    QTest::newRow("truncated") << full.left(full.indexOf("<Measurement name=\"no2\""))
                               << "^Catalogue is not well-formed";
    QTest::newRow("mismatched tags") << QByteArray("<ZeltraConfig><Devices><Device name=\"Z\"></Devices>")
                                     << "^Catalogue is not well-formed";
    QTest::newRow("empty") << QByteArray() << "^Catalogue is not well-formed";
    // The length is given because the text starts with a zero byte, at which a constructor without
    // it would stop: 3 bytes, 7 for " binary" and 2 more make 12.
    QTest::newRow("not xml") << QByteArray("\x00\x01\x02 binary\xff\xfe", 12)
                             << "^Catalogue is not well-formed";
    // This row and the next are well-formed XML refused for their structure: the root has to be
    // ZeltraConfig, and Devices its first child element.
    QTest::newRow("other root") << QByteArray("<Config><Devices/></Config>") << QString();
    QTest::newRow("devices not first")
        << QByteArray("<ZeltraConfig><Other/><Devices/></ZeltraConfig>") << QString();
}

void TestConfigurationLoader::rejectedDocument()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);
    // escape() keeps characters with a meaning in regular expressions literal, so both kinds of
    // warning can go through the same call.
    if (!warning.isEmpty())
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(warning.startsWith('^') ? warning : QRegularExpression::escape(warning)));
    QMap<QString, DeviceDefinition> devices;
    QVERIFY(!load(content, devices));
}

// Two ways to fail before any XML is read: a path that does not exist, and the temporary directory
// itself, which exists but cannot be opened as a file. Each has its own message, and neither puts
// a device in the map.
void TestConfigurationLoader::unreadableFile()
{
    QMap<QString, DeviceDefinition> devices;
    const QString missing = dir.filePath("missing.xml");
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QString("File \"%1\" does not exist!").arg(missing)));
    QVERIFY(!ConfigurationLoader().load(devices, missing));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QString("Failed to open file \"%1\"").arg(dir.path())));
    QVERIFY(!ConfigurationLoader().load(devices, dir.path()));
    QVERIFY(devices.isEmpty());
}

// Both devices are now called Z200. The later one replaces the earlier as a whole rather than
// being merged with it: the three items are gone and only "pm" is left.
void TestConfigurationLoader::duplicateDevice()
{
    QString text = canonical;
    text.replace("<Device name=\"A100\">", "<Device name=\"Z200\">");
    QMap<QString, DeviceDefinition> devices;
    QVERIFY(load(text.toUtf8(), devices));
    QCOMPARE(devices.keys(), QStringList({ "Z200" }));
    QVERIFY(devices.value("Z200").configurationItems.isEmpty());
    QCOMPARE(devices.value("Z200").measurements.size(), 1);
    QCOMPARE(devices.value("Z200").measurements.at(0).name, QStringLiteral("pm"));
}

void TestConfigurationLoader::unknownElementsSkipped()
{
    // Each stray element hides something that would be read if the loader stepped into it.
    const QString stray = R"(<Note><Measurement name="hidden" type="rain" unit="mm/h"/>)"
                          R"(<ConfigurationItem type="int" min="0" max="1" name="hidden" alias="h"/></Note>)";
    // arg() puts the stray element in at all six "%1" places, so it is met at every level from the
    // device down to the inside of an item and of a measurement.
    const QString text
        = QString(R"(<ZeltraConfig><Devices><Device name="Z">%1<Configuration>%1)"
                  R"(<ConfigurationItemGroup group="G">%1)"
                  R"(<ConfigurationItem type="int" min="0" max="1" name="n" alias="a">%1)"
                  R"(</ConfigurationItem></ConfigurationItemGroup></Configuration>)"
                  R"(<Measurements>%1<Measurement name="m" type="rain" unit="mm/h">%1</Measurement>)"
                  R"(</Measurements></Device></Devices></ZeltraConfig>)")
              .arg(stray);
    QMap<QString, DeviceDefinition> devices;
    QVERIFY(load(text.toUtf8(), devices));
    const DeviceDefinition z = devices.value("Z");
    // One item and one measurement are left, so none of the "hidden" ones was read, and the real
    // elements after each stray one were still found.
    QCOMPARE(z.configurationItems.size(), 1);
    QCOMPARE(z.configurationItems.at(0).name, QStringLiteral("n"));
    QCOMPARE(z.measurements.size(), 1);
    QCOMPARE(z.measurements.at(0).name, QStringLiteral("m"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestConfigurationLoader)
#include "tst_configurationloader.moc"
