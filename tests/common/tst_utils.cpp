// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/utils.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <limits>
#include <sys/resource.h>

// Checks the text, checksum and log file helpers in Utils against exact expected bytes and
// messages. Local time is pinned to a fixed offset before the first test, so the time stamps in
// the expected files can be written out by hand. The file tests share one temporary directory
// under different names, and the one that counts leftover files uses a folder of its own. Tests
// that change the time zone or a process limit put it back before their first check, because a
// failed check leaves the function at once.
class TestUtils : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void checksum_data();
    void checksum();
    void foreignToDevice_data();
    void foreignToDevice();
    void writesLogCsv_data();
    void writesLogCsv();
    void replacesExistingFile();
    void writesLocalTimeAcrossClockChange();
    void reportsUnwritableFile_data();
    void reportsUnwritableFile();
    void failedWriteKeepsWhatWasThere_data();
    void failedWriteKeepsWhatWasThere();

private:
    QTemporaryDir dir;
};

namespace
{

// 11:05 UTC is 13:05 in the zone set by initTestCase, the time most of the expected files start
// with.
const QDateTime utc(QDate(2019, 3, 4), QTime(11, 5), Qt::UTC);

// Places a row the given number of minutes after the base time: row(10, ...) is written as
// 13:15:00.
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

void TestUtils::foreignToDevice_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("foreign");
    QTest::newRow("ASCII") << "Hill 7" << "";
    QTest::newRow("Latin-1 and the device's own letters") << "Café Åsa ÄÖäö ½ ÿ" << "";
    // The euro sign occurs twice in the text and is listed once, in the order of first appearance.
    QTest::newRow("outside Latin-1, each once") << "Hill € 日本 €" << "€ (U+20AC), 日 (U+65E5), 本 (U+672C)";
    // Their bytes are the device's codes of other letters.
    QTest::newRow("C1 control codes") << QString(QChar(0x84)) + QChar(0x9f) << "\u0084 (U+0084), \u009f (U+009F)";
    // The character takes two QChars in the string but has to be reported as one code point, not
    // as two halves.
    QTest::newRow("beyond the basic plane") << QString::fromUtf8("a\xf0\x9f\x98\x80") << QString::fromUtf8("\xf0\x9f\x98\x80 (U+1F600)");
}

void TestUtils::foreignToDevice()
{
    QFETCH(QString, text);
    QFETCH(QString, foreign);
    QCOMPARE(Utils::foreignToDevice(text), foreign);
}

void TestUtils::checksum_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("crc");
    QTest::newRow("check value") << QStringLiteral("123456789") << 0xA2;
    // An empty text leaves the checksum at its start value, which is zero.
    QTest::newRow("empty") << QString() << 0x00;
    QTest::newRow("byte 1") << QString(QChar(1)) << 0x31;
    QTest::newRow("byte 2") << QString(QChar(2)) << 0x62;
    // The letter goes in as the single byte 0x84, not as the two bytes it has in UTF-8.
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

    // NaN marks a reading that is missing; it has to come out as an empty field, never as the text
    // "nan".
    const double none = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("log of three entries")
        << QStringList { "Time", "T", "RH" }
        << QVector<LogValue> { row(0, { 21.5, 40 }), row(10, { 21.25, 41 }), row(20, { -3, 100 }) }
        << QByteArray("Time,T,RH\n"
                      "2019-03-04T13:05:00,21.5,40\n"
                      "2019-03-04T13:15:00,21.25,41\n"
                      "2019-03-04T13:25:00,-3,100\n");
    // 1500000 has seven digits before the point, more than the six kept, so it changes to the
    // exponent form, and 1234567.8 is rounded to 1.23457e+06.
    QTest::newRow("six significant digits")
        << QStringList { "Time", "a", "b", "c", "d" }
        << QVector<LogValue> { row(0, { 0.000012, 1500000, 1234567.8, 3.14159265 }) }
        << QByteArray("Time,a,b,c,d\n2019-03-04T13:05:00,1.2e-05,1.5e+06,1.23457e+06,3.14159\n");
    // Rows are neither cut nor padded to the titles: three values stay under one value title, and
    // a row without values still has the comma after its time.
    QTest::newRow("more values than titles, and none")
        << QStringList { "Time", "T" } << QVector<LogValue> { row(0, { 1, 2, 3 }), row(1, {}) }
        << QByteArray("Time,T\n2019-03-04T13:05:00,1,2,3\n2019-03-04T13:06:00,\n");
    QTest::newRow("missing readings as empty fields")
        << QStringList { "Timestamp", "T", "RH", "NO2" }
        << QVector<LogValue> { row(0, { none, 40, none }), row(1, { none, none, none }) }
        << QByteArray("Timestamp,T,RH,NO2\n2019-03-04T13:05:00,,40,\n2019-03-04T13:06:00,,,\n");
    // Comma, quote, line feed and carriage return each force quotes, and inner quotes are doubled.
    // Apostrophes, semicolons and spaces do not.
    QTest::newRow("titles that need quotes")
        << QStringList { "Time", "PM2,5", "say \"hi\"", "two\nlines", "cr\rhere", "plain 'text' ; ok" }
        << QVector<LogValue>()
        << QByteArray("Time,\"PM2,5\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\rhere\",plain 'text' ; ok\n");
    // A leading =, +, -, @ or tab in a title gets an apostrophe in front. The sign inside "a=b"
    // does not count, and negative numbers in the rows stay numbers.
    QTest::newRow("text that a spreadsheet would run, numbers kept")
        << QStringList { "Time", "=HYPERLINK(\"x\")", "+1", "-T", "@SUM(A1)", "\tx", "a=b" }
        << QVector<LogValue> { row(0, { -3, -0.5 }) }
        << QByteArray("Time,\"'=HYPERLINK(\"\"x\"\")\",'+1,'-T,'@SUM(A1),'\tx,a=b\n"
                      "2019-03-04T13:05:00,-3,-0.5\n");
    // Even without titles the header line is written, as a bare line end.
    QTest::newRow("nothing at all") << QStringList() << QVector<LogValue>() << QByteArray("\n");
}

void TestUtils::writesLogCsv()
{
    QFETCH(QStringList, titles);
    QFETCH(QVector<LogValue>, rows);
    QFETCH(QByteArray, expected);
    // The row's tag is the file name, which keeps the rows apart; a tag with a slash would point
    // into a directory that does not exist.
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
    // The old content is much longer than the new, so any part of it left behind would show in the
    // comparison.
    old.write(QByteArray(1000, 'x'));
    old.close();
    QString error;
    QVERIFY(Utils::writeLogCsv(fileName, { "Time", "T" }, { row(0, { 1 }) }, error));
    QCOMPARE(TestFiles::readAll(fileName), QByteArray("Time,T\n2019-03-04T13:05:00,1\n"));
}

void TestUtils::writesLocalTimeAcrossClockChange()
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    const QDateTime change(QDate(2019, 3, 31), QTime(1, 0), Qt::UTC);
    // The change is at 02:00 local time. One minute before it reads 01:59, the change itself
    // 03:00, and the last row, a millisecond before, 01:59:59. The rows go back and forth across
    // the change, so one offset for the whole file would fail.
    const QVector<LogValue> rows { { { 1 }, change.addSecs(-60) },
                                   { { 2 }, change },
                                   { { 3 }, change.addMSecs(-1) } };
    const QString fileName = dir.filePath("clock-change.csv");
    QString error;
    const bool written = Utils::writeLogCsv(fileName, { "Time", "T" }, rows, error);
    // Put back before the checks, or a failure here would leave the later tests in this zone.
    qputenv("TZ", zone);
    QVERIFY(written);
    QCOMPARE(TestFiles::readAll(fileName),
             QByteArray("Time,T\n2019-03-31T01:59:00,1\n2019-03-31T03:00:00,2\n2019-03-31T01:59:59,3\n"));
}

void TestUtils::reportsUnwritableFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("missing directory") << dir.filePath("missing/log.csv");
    QTest::newRow("a directory") << dir.path();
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

void TestUtils::failedWriteKeepsWhatWasThere_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("existing file") << QByteArray("Time,T\n2019-03-04T13:05:00,1\n");
    QTest::newRow("new file") << QByteArray();
}

// A file size limit fails the writes as a full disk does, with the system's reason.
void TestUtils::failedWriteKeepsWhatWasThere()
{
    QFETCH(QByteArray, before);
    // A folder of its own, so the listing at the end shows just what this write left.
    QTemporaryDir folder;
    const QString fileName = folder.filePath("measurements.csv");
    if (!before.isEmpty())
        QVERIFY(TestFiles::writeFile(fileName, before));
    // Each row is 32 bytes, so the rows make about 160000 bytes, far over the limit of 4096.
    const QVector<LogValue> rows(5000, row(0, { 1.5, 2.5, 3.5 }));
    QString error;
    rlimit limit {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit saved = limit;
    // The hard limit stays as it was, so the soft one can be raised again without privileges.
    limit.rlim_cur = 4096;
    // By default this signal ends the process when the limit is hit. Ignored, it lets the write
    // fail with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool written = Utils::writeLogCsv(fileName, { "Time", "a", "b", "c" }, rows, error);
    // Limit and handler are restored before the checks, so a failing check cannot leave them in
    // force for the test's own output or the tests that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!written);
    QCOMPARE(error, QString::fromLocal8Bit(strerror(EFBIG)));
    QCOMPARE(QFile::exists(fileName), !before.isEmpty());
    if (!before.isEmpty())
        QCOMPARE(TestFiles::readAll(fileName), before);
    // An unfinished copy left beside the target would appear here as an extra name.
    const QStringList left = QDir(folder.path()).entryList(QDir::Files);
    QCOMPARE(left, before.isEmpty() ? QStringList() : QStringList { "measurements.csv" });
}

QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
