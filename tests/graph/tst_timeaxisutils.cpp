// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/timeaxisutils.h"

#include <QtTest>

class TestTimeAxisUtils : public QObject
{
    Q_OBJECT

private slots:
    void labelFormatFollowsRange_data();
    void labelFormatFollowsRange();
    void zoomedLabelsKeepTheDate_data();
    void zoomedLabelsKeepTheDate();
    void ticksFallOnRoundTimes_data();
    void ticksFallOnRoundTimes();
};

void TestTimeAxisUtils::labelFormatFollowsRange_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("format");
    const qint64 hour = 3600;
    const qint64 day = 24 * hour;
    QTest::newRow("an hour") << "en_GB" << hour << "HH:mm";
    // Exactly a day still shows the time alone; the next row, a minute longer, adds the date.
    QTest::newRow("a day") << "en_GB" << day << "HH:mm";
    QTest::newRow("a day and a minute") << "en_GB" << day + 60 << "dd/MM/yyyy HH:mm";
    QTest::newRow("a week") << "en_GB" << 7 * day << "dd/MM/yyyy HH:mm";
    QTest::newRow("a month") << "en_GB" << 31 * day << "dd/MM/yyyy";
    QTest::newRow("a year") << "en_GB" << 365 * day << "dd/MM/yyyy";
    // The end lies before the start here, and the length of the span decides, not its sign.
    QTest::newRow("reversed day") << "en_GB" << -day << "HH:mm";
    QTest::newRow("US day") << "en_US" << day << "h:mm AP";
    QTest::newRow("US week") << "en_US" << 2 * day << "M/d/yy h:mm AP";
    // The C locale's own short time has seconds, which a label leaves out.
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

void TestTimeAxisUtils::zoomedLabelsKeepTheDate_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QStringList>("labels");
    const qint64 hour = 3600;
    QTest::newRow("an hour") << QDateTime(QDate(2026, 12, 31), QTime(10, 0)) << hour
                             << QStringList { "31/12/2026 10:00", "10:30", "11:00" };
    QTest::newRow("over midnight") << QDateTime(QDate(2026, 12, 31), QTime(23, 0)) << 2 * hour
                                   << QStringList { "31/12/2026 23:00", "23:30", "01/01/2027 00:00", "00:30", "01:00" };
    QTest::newRow("a week, dated anyway") << QDateTime(QDate(2026, 12, 28), QTime(0, 0)) << 2 * 24 * hour
                                          << QStringList { "28/12/2026 00:00", "29/12/2026 00:00", "30/12/2026 00:00" };
}

void TestTimeAxisUtils::zoomedLabelsKeepTheDate()
{
    QFETCH(QDateTime, from);
    QFETCH(qint64, seconds);
    QFETCH(QStringList, labels);
    const qint64 start = from.toMSecsSinceEpoch();
    const qint64 end = from.addSecs(seconds).toMSecsSinceEpoch();
    const qint64 step = seconds > 24 * 3600 ? 24 * 3600 * 1000LL : 1800 * 1000LL;
    QVector<qint64> ticks;
    for (qint64 tick = start; tick <= end; tick += step)
        ticks.append(tick);
    QCOMPARE(TimeAxisUtils::labels(ticks, start, end, QLocale("en_GB")), labels);
}

void TestTimeAxisUtils::ticksFallOnRoundTimes_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<QStringList>("ticks");
    // Local time, and on no round minute, so the start itself is never an expected tick.
    const QDateTime odd(QDate(2024, 3, 1), QTime(4, 56, 17));
    const qint64 hour = 3600;
    const qint64 day = 24 * hour;
    // 1200 / 90 leaves room for 13 labels; steps of 5 minutes make 12.
    QTest::newRow("an hour on a wide axis")
        << odd << hour << 1200.0 << QStringList { "05:00", "05:05", "05:10", "05:15", "05:20", "05:25",
                                                  "05:30", "05:35", "05:40", "05:45", "05:50", "05:55" };
    QTest::newRow("an hour on a narrow axis") << odd << hour << 300.0 << QStringList { "05:00", "05:30" };
    // Room for 10 labels: every 3 hours makes 8, every 2 hours would make 12.
    QTest::newRow("a day") << odd << day << 900.0 << QStringList { "06:00", "09:00", "12:00", "15:00",
                                                                   "18:00", "21:00", "00:00", "03:00" };
    QTest::newRow("a day, narrow") << odd << day << 250.0 << QStringList { "12:00", "00:00" };
    QTest::newRow("a week") << odd << 7 * day << 700.0
                            << QStringList { "02 00:00", "03 00:00", "04 00:00", "05 00:00",
                                             "06 00:00", "07 00:00", "08 00:00" };
    // Every fifth day after the 1st, starting over with the month: the 31st is left out because
    // the 1st of April follows.
    QTest::newRow("a month") << odd << 31 * day << 600.0
                             << QStringList { "06 00:00", "11 00:00", "16 00:00",
                                              "21 00:00", "26 00:00", "01 00:00" };
    // Room for 6 labels, so every second month. The 1st of March 2024 is missing because its
    // midnight is before the start; that of 2025 is inside.
    QTest::newRow("a year") << odd << 365 * day << 600.0
                            << QStringList { "05-01", "07-01", "09-01", "11-01", "01-01", "03-01" };
    QTest::newRow("a year, narrow") << odd << 365 * day << 200.0 << QStringList { "07-01", "01-01" };
    QTest::newRow("no width yet") << odd << day << 0.0 << QStringList {};
}

void TestTimeAxisUtils::ticksFallOnRoundTimes()
{
    QFETCH(QDateTime, from);
    QFETCH(qint64, seconds);
    QFETCH(qreal, width);
    QFETCH(QStringList, ticks);
    // Labels 90 pixels wide, the gap included.
    const QVector<qint64> made = TimeAxisUtils::ticks(from.toMSecsSinceEpoch(),
                                                      from.addSecs(seconds).toMSecsSinceEpoch(), width, 90.0);
    // Follows the rows' spans: up to a day, up to five weeks, and longer. The month row has 31
    // days and so shows day and time.
    const QString format = seconds <= 3600 * 24 ? "HH:mm"
        : seconds <= 3600 * 24 * 7 * 5          ? "dd HH:mm"
                                                : "MM-dd";
    QStringList texts;
    for (qint64 tick : made) {
        QVERIFY(tick >= from.toMSecsSinceEpoch() && tick <= from.addSecs(seconds).toMSecsSinceEpoch());
        texts << QDateTime::fromMSecsSinceEpoch(tick).toString(format);
    }
    // Without a width the texts are not compared; the limit below still allows one tick at most,
    // as max(0, 90) / 90 = 1.
    if (width > 0)
        QCOMPARE(texts, ticks);
    QVERIFY(made.size() * 90.0 <= std::max(width, 90.0));
}

// Only static functions are called, so no application object is made.
QTEST_APPLESS_MAIN(TestTimeAxisUtils)
#include "tst_timeaxisutils.moc"
