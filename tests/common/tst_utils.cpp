#include "common/utils.h"

#include <QtTest>

class TestUtils : public QObject
{
    Q_OBJECT
private slots:
    void checksum_data();
    void checksum();
};

void TestUtils::checksum_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("crc");
    QTest::newRow("check value") << QStringLiteral("123456789") << 0xA2;
    QTest::newRow("empty") << QString() << 0x00;
    QTest::newRow("byte 1") << QString(QChar(1)) << 0x31;
    QTest::newRow("byte 2") << QString(QChar(2)) << 0x62;
    QTest::newRow("device letter code") << QString(QChar(0x84)) << 0xBE;
    QTest::newRow("log line") << QStringLiteral("2019-03-04T13:05:00,21.5,40") << 0x59;
}

void TestUtils::checksum()
{
    QFETCH(QString, text);
    QFETCH(int, crc);
    QCOMPARE(int(Utils::checksum(text)), crc);
}

QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
