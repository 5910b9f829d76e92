// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/preferencesfile.h"

#include <QBuffer>
#include <QtTest>

class TestPreferencesFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void valueReadsBackIdentical_data();
    void valueReadsBackIdentical();

private:
    static void compareRead(QVariant back, const QVariant &value);
};

namespace
{

QByteArray everyByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// 2026-10-25 02:30 in Berlin, before or after the clocks go back at 03:00.
QDateTime doubledHour(int utcHour)
{
    return QDateTime(QDate(2026, 10, 25), QTime(utcHour, 30), Qt::UTC).toLocalTime();
}

} // namespace

void TestPreferencesFile::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

void TestPreferencesFile::valueReadsBackIdentical_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // What saveGeometry() gives: zeros early on, bytes above 127.
    QTest::newRow("geometry") << "main window geometry"
                              << QVariant(QByteArray::fromHex("01d9d0cb00030000000000000000001b000003bf"
                                                              "0000031f00000000ff"));
    QTest::newRow("every byte") << "graph dialog geometry" << QVariant(everyByte());
    QTest::newRow("zeros only") << "main window geometry" << QVariant(QByteArray(5, '\0'));
    QTest::newRow("bytes with separators")
        << "main window geometry" << QVariant(QByteArray("a,b;c=d\"e\\f) "));
    QTest::newRow("no bytes") << "main window geometry" << QVariant(QByteArray(""));
    QTest::newRow("text with newlines and quotes")
        << "local storage path" << QVariant(QStringLiteral("a\nb\r\n\"c\" 'd' \\e\t"));
    QTest::newRow("unicode text") << "firmware path"
                                  << QVariant(QString::fromUtf8("/home/jürgen/中文/\xF0\x9F\x98\x80/ß1f"));
    QTest::newRow("leading and trailing spaces") << "log filename" << QVariant(QStringLiteral("  log.csv "));
    QTest::newRow("text like a typed value") << "serial port" << QVariant(QStringLiteral("@ByteArray(x)"));
    QTest::newRow("text with a zero") << "serial port" << QVariant(QStringLiteral("a") + QChar(0) + "b");
    QTest::newRow("server address") << "database/server"
                                    << QVariant(
                                           QStringLiteral("postgresql://u@h1:5432,h2/db?sslmode=require"));
    QTest::newRow("int") << "pollutant unit" << QVariant(-2);
    QTest::newRow("qint64") << "graph last" << QVariant(Q_INT64_C(-9007199254740993));
    QTest::newRow("double") << "graph maximum range" << QVariant(0.1 + 0.2);
    QTest::newRow("tiny double") << "graph minimum range" << QVariant(-4.9e-324);
    QTest::newRow("true") << "graph range manual" << QVariant(true);
    QTest::newRow("false") << "export/utc times" << QVariant(false);
    QTest::newRow("utc time") << "graph from"
                              << QVariant(QDateTime(QDate(2026, 3, 29), QTime(1, 30, 0, 1), Qt::UTC));
    QTest::newRow("local time") << "graph to" << QVariant(QDateTime(QDate(2026, 10, 25), QTime(12, 0)));
    QTest::newRow("local time in the doubled hour, first") << "graph from" << QVariant(doubledHour(0));
    QTest::newRow("local time in the doubled hour, second") << "graph to" << QVariant(doubledHour(1));
    QTest::newRow("offset time") << "graph to"
                                 << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59), Qt::OffsetFromUTC,
                                                       -5 * 3600 - 30 * 60));
    QTest::newRow("list") << "graph measurement types"
                          << QVariant(QStringList({ "CO2", "a,b=c", " x ", "@y", "", "ü\n" }));
    QTest::newRow("one-item list") << "graph measurement types" << QVariant(QStringList({ "CO2" }));
    QTest::newRow("empty list") << "graph measurement types" << QVariant(QStringList());
    QTest::newRow("mixed list") << "graph measurement types"
                                << QVariant(QVariantList({ QStringLiteral("a"), QByteArray("\0,b", 3), 3 }));
}

// Written as the program writes the file and read as the next start reads it.
void TestPreferencesFile::valueReadsBackIdentical()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QSettings::SettingsMap written { { key, value }, { QStringLiteral("serial port/x"), 1 } };
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(PreferencesFile::write(buffer, written));
    buffer.close();
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QSettings::SettingsMap read;
    QVERIFY(PreferencesFile::read(buffer, read));

    QCOMPARE(read.keys(), written.keys());
    compareRead(read.value(key), value);
}

// As the programs read a value: converted to the type they stored. A list of one type reads back as a
// list of texts, an empty list as no value.
void TestPreferencesFile::compareRead(QVariant back, const QVariant &value)
{
    if (value.userType() == QMetaType::QVariantList) {
        const QVariantList items = value.toList();
        const QVariantList backItems = back.toList();
        QCOMPARE(backItems.size(), items.size());
        for (int i = 0; i < items.size() && !QTest::currentTestFailed(); ++i)
            compareRead(backItems.at(i), items.at(i));
        return;
    }
    if (back.isValid())
        back.convert(value.userType());
    else
        back = QVariant(value.userType(), nullptr);
    QCOMPARE(back, value);
    if (value.userType() == QMetaType::QDateTime) {
        const QDateTime time = value.toDateTime();
        // A local time comes back as the same wall clock with its offset.
        QCOMPARE(back.toDateTime().timeSpec(),
                 time.timeSpec() == Qt::LocalTime ? Qt::OffsetFromUTC : time.timeSpec());
        QCOMPARE(back.toDateTime().offsetFromUtc(), time.offsetFromUtc());
        QCOMPARE(back.toDateTime().time(), time.time());
    }
}

QTEST_GUILESS_MAIN(TestPreferencesFile)
#include "tst_preferencesfile.moc"
