// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/configurationloader.h"

#include "common/logcategories.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace
{

// Reads an XML catalogue of device models into a map from model name to DeviceDefinition. Control
// descends with the document: readRoot(), readDevices() and readDeviceList() lead to the methods
// for one device's configuration items and measurements. They share one stream reader, whose
// position is the state handed from one to the next, and one error text. A false result from a
// device's content ends the whole load. Element names match in any letter case, attribute names
// only exactly.
const QString deviceElement = QStringLiteral("Device");
const QString configurationElement = QStringLiteral("Configuration");
const QString groupElement = QStringLiteral("ConfigurationItemGroup");
const QString itemElement = QStringLiteral("ConfigurationItem");
const QString measurementsElement = QStringLiteral("Measurements");
const QString measurementElement = QStringLiteral("Measurement");

} // namespace

ConfigurationLoader::ConfigurationLoader() = default;

// The file is local to this method and closes on return, so the other load() has to let go of it
// before it returns.
bool ConfigurationLoader::load(QMap<QString, DeviceDefinition> &devices, const QString &path)
{
    if (!QFile::exists(path)) {
        qCDebug(lcCatalogue) << "File" << path << "does not exist!";
        error = tr("The file does not exist.");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCDebug(lcCatalogue) << "Failed to open file" << path;
        error = file.errorString();
        return false;
    }
    return load(devices, &file);
}

// The map is filled during parsing, not at the end: if the third device is refused, the first two
// are already in it although the result is false. Models that were in the map before stay unless
// one of the same name replaces them.
bool ConfigurationLoader::load(QMap<QString, DeviceDefinition> &devices, QIODevice *device)
{
    error.clear();
    reader.setDevice(device);
    // The element loops end at a syntax error just as at a closing tag and then return true, so
    // this result alone does not tell a broken document from a whole one.
    bool result = readRoot(devices);
    // A document cut short or broken must not pass for a complete catalogue.
    if (reader.hasError()) {
        qCWarning(lcCatalogue) << "Catalogue is not well-formed at line" << reader.lineNumber() << ":"
                               << reader.errorString();
        error = tr("Catalogue is not well-formed at line %1: %2")
                    .arg(reader.lineNumber())
                    .arg(reader.errorString());
        result = false;
    }
    // Methods that refuse an attribute set their own message. An empty text means that
    // readNextElement(), which reports nothing itself, did not find ZeltraConfig or Devices.
    if (!result && error.isEmpty())
        error = tr("It is not a catalogue: a ZeltraConfig element holding Devices is expected.");
    // Has to come after the line number and the message are taken, as clear() resets both.
    reader.clear();
    reader.setDevice(nullptr);
    return result;
}

bool ConfigurationLoader::readRoot(QMap<QString, DeviceDefinition> &devices)
{
    return readNextElement(QStringLiteral("ZeltraConfig")) && readDevices(devices);
}

bool ConfigurationLoader::readDevices(QMap<QString, DeviceDefinition> &devices)
{
    // Devices must be the first child element: if another one stands before it, the load fails
    // instead of searching on.
    return readNextElement(QStringLiteral("Devices")) && readDeviceList(devices);
}

bool ConfigurationLoader::readDeviceList(QMap<QString, DeviceDefinition> &devices)
{
    static const QString nameAttribute = QStringLiteral("name");
    // A device without a name ends the list; the models before it stand.
    while (readNextElement(deviceElement) && hasAttribute(nameAttribute, deviceElement)) {
        const QString name = reader.attributes().value(nameAttribute).toString();
        DeviceDefinition definition;
        if (!readDeviceContent(definition))
            return false;
        // Stored once its whole content has been read, so a refused device does not enter the map.
        // Of two devices with the same name, the later one stands.
        devices[name] = definition;
    }
    return true;
}

// Sections may come in any order and more than once, each adding to the same definition. Unknown
// elements are skipped with all they contain.
bool ConfigurationLoader::readDeviceContent(DeviceDefinition &definition)
{
    while (reader.readNextStartElement()) {
        if (isElement(configurationElement)) {
            if (!readConfigurationItemGroups(definition))
                return false;
        } else if (isElement(measurementsElement)) {
            if (!readMeasurementList(definition))
                return false;
        } else {
            reader.skipCurrentElement();
        }
    }
    return true;
}

// readConfigurationItemGroup() reads up to the group's closing tag, so only other elements are
// skipped here. Skipping after a group as well would swallow the groups that follow it.
bool ConfigurationLoader::readConfigurationItemGroups(DeviceDefinition &definition)
{
    while (reader.readNextStartElement()) {
        if (isElement(groupElement)) {
            if (!readConfigurationItemGroup(definition))
                return false;
        } else {
            reader.skipCurrentElement();
        }
    }
    return true;
}

bool ConfigurationLoader::readConfigurationItemGroup(DeviceDefinition &definition)
{
    static const QString groupAttribute = QStringLiteral("group");
    if (!hasAttribute(groupAttribute, groupElement))
        return false;
    // Taken before the loop, because attributes() belongs to the current element and changes as
    // soon as the stream moves on.
    const QString group = reader.attributes().value(groupAttribute).toString();
    while (reader.readNextStartElement()) {
        if (isElement(itemElement) && !readConfigurationItem(definition, group))
            return false;
        // readConfigurationItem() looks at attributes only and leaves the stream on the start tag,
        // so an item that was read is skipped like an unknown element. Without this, the next call
        // would meet the item's own closing tag and end the group after one item.
        reader.skipCurrentElement();
    }
    return true;
}

// The append comes after all the checks, so the definition gets a complete item or none.
bool ConfigurationLoader::readConfigurationItem(DeviceDefinition &definition, const QString &group)
{
    static const QStringList required
        = { QStringLiteral("type"), QStringLiteral("min"), QStringLiteral("max"), QStringLiteral("name"),
            QStringLiteral("alias") };
    // Only presence is tested, so an empty value counts as given. The order of the list decides
    // which of several missing attributes is named.
    for (const QString &attribute : required) {
        if (!hasAttribute(attribute, itemElement))
            return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    ConfigurationItem item;
    item.group = group;
    item.name = attributes.value(QLatin1String("name")).toString();
    item.alias = attributes.value(QLatin1String("alias")).toString();
    item.type = parseValueType(attributes.value(QLatin1String("type")).toString());
    if (!readLimit(item.alias, QStringLiteral("min"), item.min) || !readLimit(item.alias, QStringLiteral("max"), item.max))
        return false;
    // Equal limits pass: min=5 with max=5 is accepted, min=10 with max=5 is refused. The message
    // quotes the attributes as written, not the parsed floats.
    if (item.min > item.max) {
        error = tr("The ConfigurationItem %1 at line %2 has a min of %3 above its max of %4.")
                    .arg(item.alias)
                    .arg(reader.lineNumber())
                    .arg(attributes.value(QLatin1String("min")), attributes.value(QLatin1String("max")));
        return false;
    }
    // The editor, the profiles and the command line find an item by its alias: two would be one.
    const auto &items = definition.configurationItems;
    // The list holds the items of all the device's groups, so the same alias in two groups is
    // refused as well. The comparison is case-sensitive, and another device may use the alias
    // again.
    const auto earlier = std::find_if(items.cbegin(), items.cend(),
                                      [&](const ConfigurationItem &other) { return other.alias == item.alias; });
    if (earlier != items.cend()) {
        error = tr("The ConfigurationItem \"%1\" at line %2 has the alias %3 of the item \"%4\" before it.")
                    .arg(item.name)
                    .arg(reader.lineNumber())
                    .arg(item.alias, earlier->name);
        return false;
    }
    definition.configurationItems.append(item);
    return true;
}

// Not a number, or one no float holds, would pass for 0 or an infinite limit.
bool ConfigurationLoader::readLimit(const QString &alias, const QString &attribute, float &limit)
{
    const QStringRef text = reader.attributes().value(attribute);
    bool ok = false;
    // For "abc", toFloat() gives 0 and clears ok, but it accepts "inf" and "nan", hence the
    // isfinite() test. Trimming lets " 5 " pass as 5. The limit is written even on failure, when
    // the caller drops the item.
    limit = text.trimmed().toFloat(&ok);
    if (ok && std::isfinite(limit))
        return true;
    error = tr("The ConfigurationItem %1 at line %2 has a %3 of \"%4\", which is no number.")
                .arg(alias)
                .arg(reader.lineNumber())
                .arg(attribute, text);
    return false;
}

bool ConfigurationLoader::readMeasurementList(DeviceDefinition &definition)
{
    while (reader.readNextStartElement()) {
        if (isElement(measurementElement) && !readMeasurement(definition))
            return false;
        // Also needed after a measurement that was read, since readMeasurement() does not move the
        // stream off its start tag.
        reader.skipCurrentElement();
    }
    return true;
}

// An unknown type or unit fails the whole load, unlike the type of a configuration item, which
// falls back to text.
bool ConfigurationLoader::readMeasurement(DeviceDefinition &definition)
{
    // The element word in the messages is the catalogue's historical one.
    static const QString elementWord = QStringLiteral("MeasurementItem");
    static const QStringList required
        = { QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("unit") };
    for (const QString &attribute : required) {
        if (!hasAttribute(attribute, elementWord))
            return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    MeasurementDefinition measurement;
    measurement.name = attributes.value(QLatin1String("name")).toString();
    measurement.displayName = attributes.value(QLatin1String("displayName")).toString();
    // An absent attribute reads as an empty text, so a missing and an empty displayName are
    // treated alike.
    if (measurement.displayName.isEmpty())
        measurement.displayName = measurement.name;
    // The lookup tables have lower-case keys, so the text is lowered first: "PM10" is found as
    // "pm10".
    measurement.type = parseMeasurementType(attributes.value(QLatin1String("type")).toString().toLower());
    if (measurement.type == MeasurementType::Undefined) {
        error = tr("Unable to parse measurement type \"%1\" at line %2")
                    .arg(attributes.value(QLatin1String("type")))
                    .arg(reader.lineNumber());
        return false;
    }
    measurement.unit = parseMeasurementUnit(attributes.value(QLatin1String("unit")).toString().toLower());
    if (measurement.unit == MeasurementUnit::Undefined) {
        error = tr("Unable to parse unit \"%1\" at line %2")
                    .arg(attributes.value(QLatin1String("unit")))
                    .arg(reader.lineNumber());
        return false;
    }
    // Without the attribute the member keeps its default; converting an absent value would set it
    // to 0.
    if (attributes.hasAttribute(QLatin1String("conversionMultiplier")))
        measurement.conversionMultiplier = attributes.value(QLatin1String("conversionMultiplier")).toDouble();
    definition.measurements.append(measurement);
    return true;
}

bool ConfigurationLoader::isElement(const QString &name) const
{
    return reader.name().compare(name, Qt::CaseInsensitive) == 0;
}

// Looks at a single element. After a mismatch the stream has already moved onto it, so a second
// call tests the next element, not the same one under another name.
bool ConfigurationLoader::readNextElement(const QString &name)
{
    return reader.readNextStartElement() && isElement(name);
}

// Sets the error text when the attribute is absent, so callers need only return false. The element
// argument is used for the messages alone; the test applies to whatever element the reader stands
// on.
bool ConfigurationLoader::hasAttribute(const QString &attribute, const QString &element)
{
    if (reader.attributes().hasAttribute(attribute))
        return true;
    qCDebug(lcCatalogue) << attribute << "attribute not specified for" << element << "element!";
    error = tr("The %1 element at line %2 has no %3 attribute.")
                .arg(element)
                .arg(reader.lineNumber())
                .arg(attribute);
    return false;
}

// The text is matched as written: "Float" or an unknown word gives Text without a message, and the
// item's max then counts as a length.
ConfigurationValueType ConfigurationLoader::parseValueType(const QString &text)
{
    if (text == QLatin1String("float"))
        return ConfigurationValueType::Float;
    if (text == QLatin1String("int"))
        return ConfigurationValueType::Int;
    return ConfigurationValueType::Text;
}

// Expects lower-case text. "pm2.5" and "pm10" share one type, so the type alone does not tell them
// apart. Undefined marks a failed lookup, which readMeasurement() turns into an error.
MeasurementType ConfigurationLoader::parseMeasurementType(const QString &text)
{
    static const QHash<QString, MeasurementType> types = {
        { QStringLiteral("air temperature"), MeasurementType::AirTemperature },
        { QStringLiteral("air humidity"), MeasurementType::AirHumidity },
        { QStringLiteral("air pressure"), MeasurementType::AirPressure },
        { QStringLiteral("pm2.5"), MeasurementType::ParticulateMatter },
        { QStringLiteral("pm10"), MeasurementType::ParticulateMatter },
        { QStringLiteral("pollutant"), MeasurementType::Pollutant },
        { QStringLiteral("rain"), MeasurementType::Rain },
        { QStringLiteral("winddir"), MeasurementType::WindDirection },
        { QStringLiteral("windspeed"), MeasurementType::WindSpeed },
        { QStringLiteral("solar radiation"), MeasurementType::SolarRadiation },
        { QStringLiteral("extra"), MeasurementType::Extra },
    };
    const MeasurementType type = types.value(text, MeasurementType::Undefined);
    if (type == MeasurementType::Undefined)
        qCWarning(lcCatalogue) << "Unable to parse measurement type" << text;
    return type;
}

// Expects lower-case text too: "W/m2" has to arrive as "w/m2". "extra" is a unit of its own and
// not a failed lookup.
MeasurementUnit ConfigurationLoader::parseMeasurementUnit(const QString &text)
{
    static const QHash<QString, MeasurementUnit> units = {
        { QStringLiteral("c"), MeasurementUnit::Celsius },
        { QStringLiteral("f"), MeasurementUnit::Fahrenheit },
        { QStringLiteral("mbar"), MeasurementUnit::Millibar },
        { QStringLiteral("rh"), MeasurementUnit::RelativeHumidity },
        { QStringLiteral("ppb"), MeasurementUnit::Ppb },
        { QStringLiteral("ppm"), MeasurementUnit::Ppm },
        { QStringLiteral("ug/m3"), MeasurementUnit::MicrogramsPerCubicMeter },
        { QStringLiteral("extra"), MeasurementUnit::Extra },
        { QStringLiteral("deg"), MeasurementUnit::Degree },
        { QStringLiteral("m/s"), MeasurementUnit::MetersPerSecond },
        { QStringLiteral("w/m2"), MeasurementUnit::WattsPerSquareMeter },
        { QStringLiteral("mm/h"), MeasurementUnit::MillimetersPerHour },
    };
    const MeasurementUnit unit = units.value(text, MeasurementUnit::Undefined);
    if (unit == MeasurementUnit::Undefined)
        qCWarning(lcCatalogue) << "Unable to parse unit" << text;
    return unit;
}
