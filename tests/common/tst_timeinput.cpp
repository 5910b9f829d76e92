// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/timeinput.h"

#include <QtTest>

#include <ctime>

// Checks how typed texts and date and time fields become UTC instants, in a process pinned to one
// zone with both clock changes. The zone is set once, before the first table is built. Each table
// then feeds one check, which runs the TimeInput conversion and compares the instant and, for
// texts, the message too. Most rows sit on or near local times that do not exist or occur twice,
// where the chosen end decides which instant is meant.
class TestTimeInput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readsAsTheHelpSays_data();
    void readsAsTheHelpSays();
    void fieldsFollowTheSameRules_data();
    void fieldsFollowTheSameRules();
};

namespace
{

// The year is fixed because the clock changes fall on other dates in other years; a row in another
// year would need its own helper.
QDateTime utc(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
}

} // namespace

// A zone with both transitions: on 2026-03-29 02:00 goes to 03:00, on 2026-10-25 03:00 goes back to 02:00.
void TestTimeInput::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    // The C library keeps the zone it has already parsed, so the new TZ has to be announced before
    // the first conversion.
    tzset();
}

void TestTimeInput::readsAsTheHelpSays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("last");
    QTest::addColumn<QDateTime>("expected");
    QTest::addColumn<QString>("problem");
    QTest::newRow("winter") << "2026-01-15T12:00:00" << false << utc(1, 15, 11, 0) << QString();
    QTest::newRow("summer") << "2026-07-01T12:00:00" << true << utc(7, 1, 10, 0) << QString();
    QTest::newRow("before the spring gap") << "2026-03-29T01:59:00" << false << utc(3, 29, 0, 59) << QString();
    QTest::newRow("after the spring gap") << "2026-03-29T03:00:00" << false << utc(3, 29, 1, 0) << QString();
    QTest::newRow("in the spring gap")
        << "2026-03-29T02:30:00" << false << QDateTime()
        << "2026-03-29T02:30:00 does not exist in the time zone Europe/Berlin: the clocks skip it; give the "
           "time with its offset, such as 2026-03-29T02:30:00+01:00";
    // 02:30 comes first at +02:00, which is 00:30 UTC, and again an hour later at +01:00, which is
    // 01:30 UTC.
    QTest::newRow("twice in autumn, first end") << "2026-10-25T02:30:00" << false << utc(10, 25, 0, 30) << QString();
    QTest::newRow("twice in autumn, last end") << "2026-10-25T02:30:00" << true << utc(10, 25, 1, 30) << QString();
    QTest::newRow("offset in the gap") << "2026-03-29T02:30:00+01:00" << false << utc(3, 29, 1, 30) << QString();
    QTest::newRow("offset in the doubled hour") << "2026-10-25T02:30:00+02:00" << true << utc(10, 25, 0, 30)
                                                << QString();
    QTest::newRow("UTC") << "2026-03-29T02:30:00Z" << false << utc(3, 29, 2, 30) << QString();
    QTest::newRow("negative offset") << "2026-01-15T07:00:00-05:00" << false << utc(1, 15, 12, 0) << QString();
    // A date without a time means local midnight: 00:00 at +01:00 is 23:00 UTC of the day before.
    QTest::newRow("date alone") << "2026-01-15" << false << utc(1, 14, 23, 0) << QString();
    // Text that is no time at all gives an invalid result without a message, unlike the gap, which
    // is explained.
    QTest::newRow("no time") << "yesterday" << false << QDateTime() << QString();
}

void TestTimeInput::readsAsTheHelpSays()
{
    QFETCH(QString, text);
    QFETCH(bool, last);
    QFETCH(QDateTime, expected);
    QFETCH(QString, problem);
    QString said;
    const QDateTime read = TimeInput::fromText(text, last ? TimeInput::End::Last : TimeInput::End::First, &said);
    QCOMPARE(read.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(read, expected);
        // Two QDateTimes are equal when they name the same instant, so the UTC form needs its own
        // check.
        QCOMPARE(read.timeSpec(), Qt::UTC);
    }
    QCOMPARE(said, problem);
}

void TestTimeInput::fieldsFollowTheSameRules_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDateTime>("first");
    QTest::addColumn<QDateTime>("last");
    QTest::newRow("spring gap") << QTime(2, 30) << QDate(2026, 3, 29) << QDateTime() << QDateTime();
    QTest::newRow("autumn hour") << QTime(2, 0) << QDate(2026, 10, 25) << utc(10, 25, 0, 0) << utc(10, 25, 1, 0);
    // 03:00 is the first time after the doubled hour, so both ends agree on 02:00 UTC.
    QTest::newRow("plain") << QTime(3, 0) << QDate(2026, 10, 25) << utc(10, 25, 2, 0) << utc(10, 25, 2, 0);
}

void TestTimeInput::fieldsFollowTheSameRules()
{
    QFETCH(QTime, time);
    QFETCH(QDate, date);
    QFETCH(QDateTime, first);
    QFETCH(QDateTime, last);
    QCOMPARE(TimeInput::fromLocal(date, time, TimeInput::End::First), first);
    QCOMPARE(TimeInput::fromLocal(date, time, TimeInput::End::Last), last);
}

QTEST_GUILESS_MAIN(TestTimeInput)
#include "tst_timeinput.moc"
