// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/localnumber.h"

#include <QLocale>
#include <QtTest>

// The window's numbers in the language's form, and back to the device's.
class tst_LocalNumber : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name after each data row, also after one that failed.
    void cleanup();
    void convertsBothWays_data();
    void convertsBothWays();
};

void tst_LocalNumber::cleanup()
{
    // The default locale is shared by the whole process; without the reset, a German row would
    // leave its decimal comma to whatever runs next.
    QLocale::setDefault(QLocale::c());
}

void tst_LocalNumber::convertsBothWays_data()
{
    // Each row holds three separate checks: value gives text, deviceText survives the way to the
    // window and back, and typed gives sent.
    QTest::addColumn<QLocale::Language>("language");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("deviceText");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    // "1,50" must become "1.50" and not "1.5": the digits are kept and only the separator changes.
    QTest::newRow("German fraction") << QLocale::German << 0.04 << "0,04"
                                     << "1.50"
                                     << "1,50"
                                     << "1.50";
    // No group separators: 4.300 would read as four point three.
    QTest::newRow("German thousands") << QLocale::German << 4300.0 << "4300"
                                      << "4300"
                                      << "4300"
                                      << "4300";
    // A point typed under a German locale is passed on as it is, not taken for a group separator,
    // which would make -125 of it.
    QTest::newRow("German point typed") << QLocale::German << -12.5 << "-12,5"
                                        << "-12.5"
                                        << "-12.5"
                                        << "-12.5";
    // Text that is no number, such as "Hill 7.1", must come back with its point intact. "1.500,5"
    // mixes both separators and goes out unchanged.
    QTest::newRow("German text") << QLocale::German << 1.5e-7 << "1,5e-07"
                                 << "Hill 7.1"
                                 << "1.500,5"
                                 << "1.500,5";
    QTest::newRow("English") << QLocale::English << 4300.25 << "4300.25"
                             << "0.5"
                             << "0.5"
                             << "0.5";
    // A comma is no decimal separator in English: left for the checks to refuse.
    QTest::newRow("English comma typed") << QLocale::English << 0.04 << "0.04"
                                         << "1.5"
                                         << "1,5"
                                         << "1,5";
}

void tst_LocalNumber::convertsBothWays()
{
    QFETCH(QLocale::Language, language);
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(QString, deviceText);
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    // Has to come before the calls below: they are given no locale, so the default is what tells
    // them the language.
    QLocale::setDefault(QLocale(language));
    QCOMPARE(LocalNumber::text(value), text);
    // The shown form is not compared itself; what counts is that nothing is lost on the way back,
    // such as the last zero of "1.50".
    const QString shown = LocalNumber::shown(deviceText);
    QCOMPARE(LocalNumber::toDevice(shown), deviceText);
    QCOMPARE(LocalNumber::toDevice(typed), sent);
}

QTEST_GUILESS_MAIN(tst_LocalNumber)
#include "tst_localnumber.moc"
