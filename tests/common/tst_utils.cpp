#include "common/utils.h"
#include "support/testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

class TestUtils : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void checksum_data();
    void checksum();
    void writesLogCsv_data();
    void writesLogCsv();
    void replacesExistingFile();
    void reportsUnwritableFile_data();
    void reportsUnwritableFile();

private:
    QTemporaryDir dir;
};

namespace
{

const QDateTime utc(QDate(2019, 3, 4), QTime(11, 5), Qt::UTC);

LogValue row(int minutes, const QVector<double> &values)
{
    return { values, utc.addSecs(minutes * 60) };
}

} // namespace

void TestUtils::initTestCase()
{
    // Two hours east of UTC all year, so local time stamps are known without a calendar.
    qputenv("TZ", "ZLT-2");
    QVERIFY(dir.isValid());
}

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

void TestUtils::writesLogCsv_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QVector<LogValue>>("rows");
    QTest::addColumn<QByteArray>("expected");

    const double none = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("log of three entries")
        << QStringList { "Time", "T", "RH" }
        << QVector<LogValue> { row(0, { 21.5, 40 }), row(10, { 21.25, 41 }), row(20, { -3, 100 }) }
        << QByteArray("Time,T,RH\n"
                      "2019-03-04T13:05:00,21.5,40\n"
                      "2019-03-04T13:15:00,21.25,41\n"
                      "2019-03-04T13:25:00,-3,100\n");
    QTest::newRow("six significant digits")
        << QStringList { "Time", "a", "b", "c", "d" }
        << QVector<LogValue> { row(0, { 0.000012, 1500000, 1234567.8, 3.14159265 }) }
        << QByteArray("Time,a,b,c,d\n2019-03-04T13:05:00,1.2e-05,1.5e+06,1.23457e+06,3.14159\n");
    QTest::newRow("more values than titles, and none")
        << QStringList { "Time", "T" } << QVector<LogValue> { row(0, { 1, 2, 3 }), row(1, {}) }
        << QByteArray("Time,T\n2019-03-04T13:05:00,1,2,3\n2019-03-04T13:06:00,\n");
    QTest::newRow("missing readings as empty fields")
        << QStringList { "Timestamp", "T", "RH", "NO2" }
        << QVector<LogValue> { row(0, { none, 40, none }), row(1, { none, none, none }) }
        << QByteArray("Timestamp,T,RH,NO2\n2019-03-04T13:05:00,,40,\n2019-03-04T13:06:00,,,\n");
    QTest::newRow("titles that need quotes")
        << QStringList { "Time", "PM2,5", "say \"hi\"", "two\nlines", "cr\rhere", "plain 'text' ; ok" }
        << QVector<LogValue>()
        << QByteArray("Time,\"PM2,5\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\rhere\",plain 'text' ; ok\n");
    QTest::newRow("nothing at all") << QStringList() << QVector<LogValue>() << QByteArray("\n");
}

void TestUtils::writesLogCsv()
{
    QFETCH(QStringList, titles);
    QFETCH(QVector<LogValue>, rows);
    QFETCH(QByteArray, expected);
    const QString fileName = dir.filePath(QTest::currentDataTag());
    QString error;
    QVERIFY(Utils::writeLogCsv(fileName, titles, rows, error));
    QVERIFY(error.isEmpty());
    QCOMPARE(TestFiles::readAll(fileName), expected);
}

void TestUtils::replacesExistingFile()
{
    const QString fileName = dir.filePath("replaced.csv");
    QFile old(fileName);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(1000, 'x'));
    old.close();
    QString error;
    QVERIFY(Utils::writeLogCsv(fileName, { "Time", "T" }, { row(0, { 1 }) }, error));
    QCOMPARE(TestFiles::readAll(fileName), QByteArray("Time,T\n2019-03-04T13:05:00,1\n"));
}

void TestUtils::reportsUnwritableFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("missing directory") << dir.filePath("missing/log.csv");
    QTest::newRow("a directory") << dir.path();
    if (QFile::exists("/dev/full"))
        QTest::newRow("full disk") << QString("/dev/full");
}

void TestUtils::reportsUnwritableFile()
{
    QFETCH(QString, fileName);
    // Large enough to fail while the rows are written, not only at the end.
    const QVector<LogValue> rows(5000, row(0, { 1.5, 2.5, 3.5 }));
    QString error;
    QVERIFY(!Utils::writeLogCsv(fileName, { "Time", "a", "b", "c" }, rows, error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
