// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/settings.h"

#include <QTemporaryDir>
#include <QtTest>

// Exercises the preferences store through a real file in a temporary folder: values set through
// one Settings are read back by another, compared with the file's exact bytes, and passed to and
// from the framework's own INI reader and writer. initTestCase must redirect the folder before a
// Settings is made. The tests share the one file at path(), so those that depend on its whole
// content remove it first. The slots run in the order declared, and absentKey relies on that: it
// needs a file without its keys.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void absentKey();
    void valuesKeepTheirType_data();
    void valuesKeepTheirType();
    void writtenAsPlainText();
    void readsEarlierFiles_data();
    void readsEarlierFiles();
    void hostileValueIsLeftOut_data();
    void hostileValueIsLeftOut();

private:
    // Has to be the very file Settings works out for itself, because some tests write it before
    // Settings reads it.
    QString path() const { return dir.filePath("Keldane/Zelto tool.conf"); }

    // Deletes the folder when the test object is destroyed, so no run finds values left by an
    // earlier one.
    QTemporaryDir dir;
};

namespace
{

// A Qt message handler is a plain function without user data, so what it collects has to live
// outside the test object.
QStringList warnings;

// Replaces the normal handler while installed: warnings are collected and messages of other types
// are dropped.
void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        warnings.append(message);
}

} // namespace

void TestSettings::initTestCase()
{
    // A failure in initTestCase keeps the test functions from running, so none goes on without the
    // temporary folder.
    QVERIFY(dir.isValid());
    // The preferences format takes its folder from the INI format's.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
}

void TestSettings::absentKey()
{
    Settings settings;
    // Called through the interface's type, so overloads and default arguments of value() are
    // looked up there and not in Settings.
    const SettingsInterface &preferences = settings;
    QVERIFY(!preferences.value("serial port").isValid());
    // An invalid QVariant converts to 0, so a unit never chosen reads as the first one.
    QCOMPARE(preferences.value("pollutant unit").toInt(), 0);
    QCOMPARE(preferences.value("log filename", "log.csv").toString(), QStringLiteral("log.csv"));
}

void TestSettings::valuesKeepTheirType_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("text") << "local storage path" << QVariant(QStringLiteral("/data/zeltra"));
    QTest::newRow("int") << "temperature unit" << QVariant(1);
    QTest::newRow("bool") << "graph range manual" << QVariant(true);
    QTest::newRow("double") << "graph maximum range" << QVariant(12.75);
    QTest::newRow("date-time") << "graph from"
                               << QVariant(QDateTime(QDate(2023, 5, 17), QTime(10, 30), Qt::UTC));
    QTest::newRow("list") << "graph measurement types" << QVariant(QStringList({ "t", "h" }));
}

void TestSettings::valuesKeepTheirType()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    {
        Settings settings;
        settings.setValue(key, value);
        // In Qt 5 the comparison of two QVariants may convert one side, so the text 1 would equal
        // the number 1; the type is checked apart.
        QCOMPARE(settings.value(key).userType(), value.userType());
        QCOMPARE(settings.value(key), value);
    }
    // The value outlives the object, in the per-user store of the tool; callers convert what they read.
    QVERIFY(QFile::exists(dir.filePath("Keldane/Zelto tool.conf")));
    // A fresh instance, made after the first was destroyed, so the value can come from the file.
    QVariant read = Settings().value(key, QVariant());
    // Converts in place and returns false when the text cannot be read as the wanted type.
    QVERIFY(read.convert(value.userType()));
    QCOMPARE(read, value);
}

void TestSettings::writtenAsPlainText()
{
    // Keys left by earlier tests would turn up in the comparison of the whole file.
    QFile::remove(path());
    {
        Settings settings;
        settings.setValue("graph from", QDateTime(QDate(2023, 5, 17), QTime(10, 30), Qt::UTC));
        settings.setValue("graph measurement types", QStringList({ "CO2", "a,b" }));
        settings.setValue("local storage path", "@home");
    }
    QFile file(path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Spaces in keys become %20. The comma separates list items, so an item holding one is quoted,
    // and a leading @ is doubled because a single one starts a typed value such as @DateTime(.
    QCOMPARE(file.readAll(),
             QByteArray("[General]\n"
                        "graph%20from=2023-05-17T10:30:00.000Z\n"
                        "graph%20measurement%20types=CO2, \"a,b\"\n"
                        "local%20storage%20path=@@home\n"));
}

void TestSettings::readsEarlierFiles_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("text") << "local storage path"
                          << QVariant(QStringLiteral(" /data/Zelto \"daten\", \\ ü 中;x=1 "));
    QTest::newRow("at sign") << "firmware path" << QVariant(QStringLiteral("@firmware"));
    // The literal is split so that C++ does not read 1f as part of the \x01 escape; in the file,
    // too, the digits must not be drawn into the escape before them.
    QTest::newRow("control characters") << "log filename"
                                        << QVariant(QStringLiteral("a\tb\n\x01"
                                                                   "1f"));
    QTest::newRow("int") << "temperature unit" << QVariant(1);
    QTest::newRow("bool") << "graph range manual" << QVariant(true);
    // The sum is 0.30000000000000004, which takes 17 significant digits to write exactly.
    QTest::newRow("double") << "graph maximum range" << QVariant(0.1 + 0.2);
    QTest::newRow("utc time") << "graph from"
                              << QVariant(QDateTime(QDate(2023, 5, 17), QTime(10, 30), Qt::UTC));
    QTest::newRow("local time") << "graph to"
                                << QVariant(
                                       QDateTime(QDate(2023, 5, 17), QTime(10, 30, 1, 250), Qt::LocalTime));
    QTest::newRow("offset time") << "graph to"
                                 << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59), Qt::OffsetFromUTC,
                                                       3600));
    QTest::newRow("list") << "graph measurement types"
                          << QVariant(QStringList({ "CO2", "a,b=c", " x", "@y" }));
    // The INI format writes a list of one like plain text, here CO2; convert() makes it a list
    // again.
    QTest::newRow("one-item list") << "graph measurement types" << QVariant(QStringList({ "CO2" }));
    QByteArray geometry;
    // All 256 byte values, so zero bytes, quotes, backslashes and line breaks are among them.
    for (int i = 0; i < 256; ++i)
        geometry.append(char(i));
    QTest::newRow("bytes") << "main window/geometry" << QVariant(geometry);
}

// As earlier versions wrote them, through the framework's own writer.
void TestSettings::readsEarlierFiles()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFile::remove(path());
    // The temporary QSettings is destroyed at the end of the statement, which puts the value into
    // the file before Settings opens it.
    QSettings(path(), QSettings::IniFormat).setValue(key, value);

    QVariant read = Settings().value(key);
    QVERIFY(read.convert(value.userType()));
    QCOMPARE(read, value);
    // QDateTime compares instants, so equal times may still differ in their time specification.
    if (value.userType() == QMetaType::QDateTime)
        QCOMPARE(read.toDateTime().timeSpec(), value.toDateTime().timeSpec());
    // And written back as the framework reads it.
    Settings().setValue("serial port", "/dev/ttyUSB0");
    // The key just set is another one, so this entry is what Settings carried over from the file
    // it had read.
    QCOMPARE(QSettings(path(), QSettings::IniFormat).value(key), read);
}

void TestSettings::hostileValueIsLeftOut_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("list of 268 million") << QByteArray("serial%20port=@Variant(\\0\\0\\0\\t\\x10\\0\\0\\0)");
    QTest::newRow("short time") << QByteArray("serial%20port=@DateTime(\\0\\0\\0\\x10\\0\\0)");
    QTest::newRow("time in a named zone")
        << QByteArray("serial%20port=@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x8a\\xe1\\0\\0\\0\\0\\x3"
                      "\\xff\\xff\\xff\\xff)");
    QTest::newRow("in a list") << QByteArray("serial%20port=a, @Variant(\\0\\0\\0\\t\\x10\\0\\0\\0)");
    // Times the file's text form cannot keep, so they would change at the next write.
    QTest::newRow("offset in seconds")
        << QByteArray("serial%20port=@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%"
                      "\\x84\\xe2\\0\\0\\0\\0\\x2\\0\\0\\xe\\x11)");
    QTest::newRow("year 10000") << QByteArray(
        "serial%20port=@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0Q\\xfe-\\0\\0\\0\\0\\x1)");
    QTest::newRow("huge escape") << QByteArray("serial%20port=@DateTime(\\xffffffffffffffffffff)");
}

// The file is read, the value left out with one warning naming the file and the key, and the next write
// leaves it out too.
void TestSettings::hostileValueIsLeftOut()
{
    QFETCH(QByteArray, line);
    QFile::remove(path());
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bad line stands between two good ones, to show that the entries before and after it
        // both survive.
        file.write("[General]\nlog%20filename=kept.csv\n" + line + "\npollutant%20unit=2\n");
    }
    warnings.clear();
    const QtMessageHandler earlier = qInstallMessageHandler(keepWarning);
    QVariant port;
    QVariant kept;
    QVariant unit;
    {
        Settings settings;
        port = settings.value("serial port");
        kept = settings.value("log filename");
        unit = settings.value("pollutant unit");
        // Setting another key makes Settings write the file, which the last check then searches
        // for the lost entry.
        settings.setValue("temperature unit", 1);
    }
    // Put back before the first QVERIFY, since a failing check returns at once and would leave the
    // handler installed for later tests.
    qInstallMessageHandler(earlier);
    QVERIFY(!port.isValid());
    QCOMPARE(kept.toString(), QStringLiteral("kept.csv"));
    QCOMPARE(unit.toInt(), 2);
    QCOMPARE(warnings,
             QStringList {
                 QString("Preferences file %1: the value of \"serial port\" does not decode; it is left out")
                     .arg(path()) });
    QFile file(path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("serial"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
