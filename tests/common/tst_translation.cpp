// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/translation.h"

#include <QLocale>
#include <QtTest>

// The window's numbers follow the language its texts are in.
class tst_Translation : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void numbersFollowLanguage_data();
    void numbersFollowLanguage();
};

void tst_Translation::cleanup()
{
    // The default locale belongs to the whole process, so it is put back after each row; otherwise
    // the next test would start with this row's formats.
    QLocale::setDefault(QLocale::c());
}

void tst_Translation::numbersFollowLanguage_data()
{
    QTest::addColumn<QLocale>("own");
    QTest::addColumn<QLocale>("texts");
    QTest::addColumn<QLocale>("numbers");
    const QLocale austrian(QLocale::German, QLocale::Austria);
    QTest::newRow("German texts, English formats")
        << QLocale(QLocale::English) << QLocale(QLocale::German) << QLocale(QLocale::German);
    QTest::newRow("English texts, German formats")
        << QLocale(QLocale::German) << QLocale(QLocale::English) << QLocale(QLocale::English);
    // The user's country is kept where the language is the same.
    QTest::newRow("German texts, Austrian formats") << austrian << QLocale(QLocale::German) << austrian;
    // The C locale reports a language of its own, not English, yet with English texts its number
    // format is kept.
    QTest::newRow("English texts, C formats") << QLocale::c() << QLocale(QLocale::English) << QLocale::c();
}

void tst_Translation::numbersFollowLanguage()
{
    QFETCH(QLocale, own);
    QFETCH(QLocale, texts);
    QFETCH(QLocale, numbers);
    // The user's own formats have to be the default before the call, since useLanguage is handed
    // the texts' language alone.
    QLocale::setDefault(own);
    Translation::useLanguage(texts);
    // A default-constructed QLocale is the current default, so this reads what the call set or
    // left.
    QCOMPARE(QLocale(), numbers);
}

QTEST_GUILESS_MAIN(tst_Translation)
#include "tst_translation.moc"
