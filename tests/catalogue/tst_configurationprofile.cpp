// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/configurationprofile.h"

#include <QtTest>

namespace
{

// Checks ConfigurationProfile, which keeps a device's settings as lines of alias=value text:
// reading with its error messages, writing, and checking values on their own. The tests take their
// models from catalogue(), whose items are built here with the alias doubling as the name. The
// limits set there appear in the expected messages, so the two have to change together. For a text
// item the maximum is a length in characters, for the numeric types the limits bound the value.
ConfigurationItem item(const QString &alias, ConfigurationValueType type, float min, float max)
{
    ConfigurationItem result;
    result.alias = alias;
    result.name = alias;
    result.type = type;
    result.min = min;
    result.max = max;
    return result;
}

// Two models, so that a profile for the wrong one shows.
QMap<QString, DeviceDefinition> catalogue()
{
    DeviceDefinition station;
    station.configurationItems = { item(QStringLiteral("site"), ConfigurationValueType::Text, 0, 8),
                                   item(QStringLiteral("interval"), ConfigurationValueType::Int, 1, 3600),
                                   item(QStringLiteral("gain"), ConfigurationValueType::Float, 0.5f, 2) };
    DeviceDefinition other;
    other.configurationItems = { item(QStringLiteral("site"), ConfigurationValueType::Text, 0, 8) };
    return { { QStringLiteral("ZT-500"), station }, { QStringLiteral("ZT-100"), other } };
}

// Puts the values in one string in the order read, so a row can state them briefly and a wrong
// order shows too.
QString joined(const QVector<ConfigurationProfile::Value> &values)
{
    QStringList lines;
    for (const auto &value : values)
        lines.append(value.first + QLatin1Char('=') + value.second);
    return lines.join(QLatin1Char(';'));
}

} // namespace

class TestConfigurationProfile : public QObject
{
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void writtenProfileReadsBack();
    void checkReportsEveryWrongValue();
};

// "deviceModel" is the model of the connected device, null when it is not known; "model" is the
// one the profile is expected to end up with.
void TestConfigurationProfile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("deviceModel");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("errors");

    const QString station = QStringLiteral("ZT-500");
    QTest::newRow("values, comments, blank lines, CR LF")
        << QByteArray("# model: ZT-500\r\n# a comment\r\n\r\nsite = Hill\r\ninterval=60\r\ngain=1.25\r\n")
        << QString() << station << "site=Hill;interval=60;gain=1.25" << QStringList();
    // With no model line the device's model is used. The last line also needs no line break.
    QTest::newRow("model from the device")
        << QByteArray("interval=5") << station << station << "interval=5" << QStringList();
    // Only the first "=" separates, so the value may hold more of them.
    QTest::newRow("value holding =") << QByteArray("site=a=b\n") << station << station << "site=a=b"
                                     << QStringList();
    QTest::newRow("UTF-8 text, counted in characters")
        << QByteArray("site=J\xc3\xa4rvi\xc3\xb6\n") << station << station
        << QString::fromUtf8("site=J\xc3\xa4rvi\xc3\xb6") << QStringList();
    QTest::newRow("every wrong line with its number")
        << QByteArray(
               "# model: ZT-500\nsite=Nine chars\nunknown=1\ninterval=abc\ninterval=0\ngain=2.5\ngain=nan\n"
               "site=Hill\nno separator\nsite=x\n")
        << station << station << "site=Hill"
        << QStringList { "line 2: site: Nine chars is longer than 8 characters",
                         "line 3: unknown is not a parameter of this model",
                         "line 4: interval: abc is not a whole number",
                         "line 5: interval: 0 is outside 1 to 3600",
                         "line 6: gain: 2.5 is outside 0.5 to 2",
                         "line 7: gain: nan is not a number",

                         "line 9: \"no separator\" is no alias=value line",
                         "line 10: site is given twice" };
    QTest::newRow("control character")
        << QByteArray("site=a\tb\ninterval=2\x7f\n") << station << station << QString()
        << QStringList { "line 1: site: the value holds a control character",
                         "line 2: interval: the value holds a control character" };
    // The byte begins a longer UTF-8 sequence that the line break cuts short. Only that line is
    // dropped; the next is still read.
    QTest::newRow("not UTF-8") << QByteArray("site=\xe4\ninterval=3\n") << station << station << "interval=3"
                               << QStringList { "line 1: is not UTF-8 text" };
    // The values are still read, against the profile's own model, and the mismatch is reported
    // beside them.
    QTest::newRow("profile for another model")
        << QByteArray("# model: ZT-100\nsite=x\n") << station << "ZT-100"
        << "site=x" << QStringList { "line 1: the profile is for model ZT-100, the device is model ZT-500" };
    QTest::newRow("model not in the catalogue")
        << QByteArray("# model: ZT-900\nsite=x\n\nwrong\n") << QString() << "ZT-900" << QString()
        << QStringList { "line 1: model ZT-900 is not in the catalogue",
                         "line 4: \"wrong\" is no alias=value line" };
    // This error belongs to no line, so it has no line number.
    QTest::newRow("no model at all") << QByteArray("site=x\n") << QString() << QString() << QString()
                                     << QStringList {
                                            "The profile names no model and the device's model is not known"
                                        };
}

void TestConfigurationProfile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, deviceModel);

    const ConfigurationProfile profile = ConfigurationProfile::read(content, catalogue(), deviceModel);

    // QTEST compares with the column of that name in the current row, so these three need no
    // QFETCH.
    QTEST(profile.model, "model");
    QTEST(joined(profile.values), "values");
    QTEST(profile.errors, "errors");
}

void TestConfigurationProfile::writtenProfileReadsBack()
{
    // The text holds a non-ASCII letter, a space and "=", which must all survive the round trip.
    // The gain lies exactly on its lower limit of 0.5, which is allowed.
    const QVector<ConfigurationProfile::Value> values { { QStringLiteral("site"),
                                                          QString::fromUtf8("\xc3\x85s a=b") },
                                                        { QStringLiteral("interval"), QStringLiteral("60") },
                                                        { QStringLiteral("gain"), QStringLiteral("0.5") } };
    const QByteArray content = ConfigurationProfile::write(QStringLiteral("ZT-500"), values);

    QVERIFY(content.startsWith("# model: ZT-500\n"));
    const ConfigurationProfile profile
        = ConfigurationProfile::read(content, catalogue(), QStringLiteral("ZT-500"));
    QCOMPARE(profile.errors, QStringList());
    QCOMPARE(profile.values, values);
}

// check() takes values that come from no file, so its messages carry no line number. They follow
// the order of the values, and the valid "site" adds none.
void TestConfigurationProfile::checkReportsEveryWrongValue()
{
    const QStringList errors
        = ConfigurationProfile::check(catalogue().value(QStringLiteral("ZT-500")),
                                      { { QStringLiteral("interval"), QStringLiteral("7200") },
                                        { QStringLiteral("site"), QStringLiteral("ok") },
                                        { QStringLiteral("debug"), QStringLiteral("1") } });

    QCOMPARE(
        errors,
        QStringList({ "interval: 7200 is outside 1 to 3600", "debug is not a parameter of this model" }));
}

// Needs no display, as the tests use no GUI class.
QTEST_GUILESS_MAIN(TestConfigurationProfile)
#include "tst_configurationprofile.moc"
