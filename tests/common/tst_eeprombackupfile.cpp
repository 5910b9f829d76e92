// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/eeprombackupfile.h"
#include "support/testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Fills the image with a pattern that doesn't simply repeat every 256 bytes, so shifted or swapped
// blocks show up. i * 7 alone would give bytes 0 and 256 the same value; i / 251 adds 1 to the
// latter, making them 0 and 1.
QByteArray sampleImage()
{
    QByteArray image(EepromBackupFile::imageSize, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7 + i / 251);
    return image;
}

} // namespace

class TestEepromBackupFile : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip();
    void incompleteFileIsRefused_data();
    void incompleteFileIsRefused();
    void writeReplacesOnlyWhenComplete();
};

void TestEepromBackupFile::roundTrip()
{
    const QByteArray content = EepromBackupFile::content(sampleImage());
    QCOMPARE(content.size(), EepromBackupFile::fileSize);
    // The file opens with the image length as four bytes, highest first: 00010000 is 65536.
    QCOMPARE(content.left(4), QByteArray::fromHex("00010000"));
    QCOMPARE(EepromBackupFile::image(content), sampleImage());
}

void TestEepromBackupFile::incompleteFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray whole = EepromBackupFile::content(sampleImage());
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << whole.left(whole.size() - 1);
    QTest::newRow("one byte more") << whole + 'x';
    // The header claims 65535 bytes while the whole image follows.
    QTest::newRow("length says less") << QByteArray::fromHex("0000ffff") + sampleImage();
    QTest::newRow("length says more") << QByteArray::fromHex("00010001") + sampleImage();
    // QDataStream writes this length for a null QByteArray.
    QTest::newRow("null array marker") << QByteArray::fromHex("ffffffff") + sampleImage();
    // The padding brings the file to its full size with a header that says 32768, so checking the
    // file size alone wouldn't refuse it.
    QTest::newRow("half an image") << EepromBackupFile::content(sampleImage().left(32768)) + QByteArray(32768, 'x');
}

void TestEepromBackupFile::incompleteFileIsRefused()
{
    QFETCH(QByteArray, content);
    QVERIFY(EepromBackupFile::image(content).isEmpty());
}

void TestEepromBackupFile::writeReplacesOnlyWhenComplete()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("device.dat"));
    QString error;
    QVERIFY(EepromBackupFile::write(path, sampleImage(), &error));
    QCOMPARE(EepromBackupFile::image(TestFiles::readAll(path)), sampleImage());

    // The folder "gone" is never made, so the write can't succeed; the error must name the path.
    const QString missingFolder = folder.filePath(QStringLiteral("gone/device.dat"));
    QVERIFY(!EepromBackupFile::write(missingFolder, sampleImage(), &error));
    QVERIFY2(error.contains(missingFolder), qPrintable(error));
    QVERIFY(!QFile::exists(missingFolder));
}

QTEST_GUILESS_MAIN(TestEepromBackupFile)
#include "tst_eeprombackupfile.moc"
