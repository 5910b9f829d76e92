// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/timeaxisutils.h"

#include <QtTest>

class TestTimeAxisUtils : public QObject
{
    Q_OBJECT

private slots:
    void labelFormatFollowsRange_data();
    void labelFormatFollowsRange();
    void tickCountFitsLabels_data();
    void tickCountFitsLabels();
};

void TestTimeAxisUtils::labelFormatFollowsRange_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("format");
    const qint64 hour = 3600;
    const qint64 day = 24 * hour;
    QTest::newRow("an hour") << "en_GB" << hour << "HH:mm";
    QTest::newRow("a day") << "en_GB" << day << "HH:mm";
    QTest::newRow("a day and a minute") << "en_GB" << day + 60 << "dd/MM/yyyy HH:mm";
    QTest::newRow("a week") << "en_GB" << 7 * day << "dd/MM/yyyy HH:mm";
    QTest::newRow("a month") << "en_GB" << 31 * day << "dd/MM/yyyy";
    QTest::newRow("a year") << "en_GB" << 365 * day << "dd/MM/yyyy";
    QTest::newRow("reversed day") << "en_GB" << -day << "HH:mm";
    QTest::newRow("US day") << "en_US" << day << "h:mm AP";
    QTest::newRow("US week") << "en_US" << 2 * day << "M/d/yy h:mm AP";
    QTest::newRow("C day, seconds dropped") << "C" << 12 * hour << "HH:mm";
    QTest::newRow("German week") << "de_DE" << 3 * day << "dd.MM.yy HH:mm";
}

void TestTimeAxisUtils::labelFormatFollowsRange()
{
    QFETCH(QString, locale);
    QFETCH(qint64, seconds);
    QFETCH(QString, format);
    const QDateTime from(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);
    QCOMPARE(TimeAxisUtils::labelFormat(from, from.addSecs(seconds), QLocale(locale)), format);
}

void TestTimeAxisUtils::tickCountFitsLabels_data()
{
    QTest::addColumn<qreal>("axisWidth");
    QTest::addColumn<qreal>("labelWidth");
    QTest::addColumn<int>("ticks");
    QTest::newRow("four labels and a half") << 450.0 << 90.0 << 5;
    QTest::newRow("exactly five") << 500.0 << 90.0 << 6;
    QTest::newRow("wide label, both ends still") << 100.0 << 300.0 << 2;
    QTest::newRow("very wide axis, capped") << 5000.0 << 40.0 << 12;
    QTest::newRow("no width yet") << 0.0 << 90.0 << 2;
}

void TestTimeAxisUtils::tickCountFitsLabels()
{
    QFETCH(qreal, axisWidth);
    QFETCH(qreal, labelWidth);
    QFETCH(int, ticks);
    QCOMPARE(TimeAxisUtils::tickCount(axisWidth, labelWidth, 10.0), ticks);
}

QTEST_APPLESS_MAIN(TestTimeAxisUtils)
#include "tst_timeaxisutils.moc"
