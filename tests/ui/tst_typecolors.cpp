// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/typecolors.h"

#include <QtTest>

#include <cstdlib>

class TestTypeColors : public QObject
{
    Q_OBJECT

private slots:
    void fixedColours_data();
    void fixedColours();
    void generatedColoursMixAndStay();
};

void TestTypeColors::fixedColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("A0") << "A0" << QColor(178, 97, 191);
    QTest::newRow("A7") << "A7" << QColor(39, 73, 16);
    QTest::newRow("W3") << "W3" << QColor(171, 195, 209);
    QTest::newRow("P1") << "P1" << QColor(120, 104, 132);
}

void TestTypeColors::fixedColours()
{
    QFETCH(QString, name);
    QFETCH(QColor, colour);
    std::srand(1);
    QCOMPARE(TypeColors::colorOf(name), colour);
    // A fixed colour takes nothing from the generator.
    const int next = std::rand();
    std::srand(1);
    QCOMPARE(next, std::rand());
}

void TestTypeColors::generatedColoursMixAndStay()
{
    std::srand(42);
    const int r1 = std::rand(), r2 = std::rand(), r3 = std::rand();
    const int r4 = std::rand(), r5 = std::rand(), r6 = std::rand();
    const QColor first((r3 % 255 + 255) / 2, (r2 % 255 + 255) / 2, (r1 % 255 + 255) / 2);
    const QColor second((r6 % 255 + first.red()) / 2, (r5 % 255 + first.green()) / 2,
                        (r4 % 255 + first.blue()) / 2);

    std::srand(42);
    QCOMPARE(TypeColors::colorOf("Z1"), first);
    QCOMPARE(TypeColors::colorOf("Z2"), second);
    QCOMPARE(TypeColors::colorOf("Z1"), first);
    QCOMPARE(TypeColors::colorOf("Z1").alpha(), 255);
}

QTEST_GUILESS_MAIN(TestTypeColors)
#include "tst_typecolors.moc"
