// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/settings.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void absentKey();
    void valuesKeepTheirType_data();
    void valuesKeepTheirType();

private:
    QTemporaryDir dir;
};

void TestSettings::initTestCase()
{
    QVERIFY(dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
}

void TestSettings::absentKey()
{
    Settings settings;
    const SettingsInterface &preferences = settings;
    QVERIFY(!preferences.value("serial port").isValid());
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
        QCOMPARE(settings.value(key).userType(), value.userType());
        QCOMPARE(settings.value(key), value);
    }
    // The value outlives the object, in the per-user store of the tool; callers convert what they read.
    QVERIFY(QFile::exists(dir.filePath("Keldane/Zelto tool.conf")));
    QVariant read = Settings().value(key, QVariant());
    QVERIFY(read.convert(value.userType()));
    QCOMPARE(read, value);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
