// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/typecolors.h"

#include "graph/graphpalette.h"

#include <QtTest>

// Checks which palette colour TypeColors gives a name. Some names are tied to a fixed index, while
// others, such as Z1, take the next index in the order they are first asked for. Expected colours
// are read from GraphPalette::lines() by index, so new shades in the palette leave the tests
// passing.
class TestTypeColors : public QObject
{
    Q_OBJECT

private slots:
    void deviceNamesKeepTheirColour_data();
    void deviceNamesKeepTheirColour();
    void otherNamesTakeThePaletteInTurn();
    void ownersKeepTheirOwnTurns();
};

void TestTypeColors::deviceNamesKeepTheirColour_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::newRow("A0") << "A0" << 0;
    QTest::newRow("A7") << "A7" << 7;
    QTest::newRow("W3") << "W3" << 4;
    QTest::newRow("P1") << "P1" << 0;
}

void TestTypeColors::deviceNamesKeepTheirColour()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(TypeColors().colorOf(name), GraphPalette::lines().at(index));
}

void TestTypeColors::otherNamesTakeThePaletteInTurn()
{
    const QVector<QColor> &palette = GraphPalette::lines();
    TypeColors colors;
    QCOMPARE(colors.colorOf("Z1"), palette.at(0));
    QCOMPARE(colors.colorOf("Z2"), palette.at(1));
    // A name asked for again keeps its first colour and uses up no turn.
    QCOMPARE(colors.colorOf("Z1"), palette.at(0));
    // A device's own name takes no turn.
    colors.colorOf("A3");
    QCOMPARE(colors.colorOf("Z3"), palette.at(2));
    // Uses up the turns from 3 to the end of the palette, so that Z9 must wrap round: with 8
    // colours, Y3 to Y7 take indexes 3 to 7.
    for (int i = 3; i < palette.size(); ++i)
        colors.colorOf(QStringLiteral("Y%1").arg(i));
    QCOMPARE(colors.colorOf("Z9"), palette.at(0));
}

// Two graphs open one after the other start their own names from the palette's first colour.
void TestTypeColors::ownersKeepTheirOwnTurns()
{
    const QVector<QColor> &palette = GraphPalette::lines();
    TypeColors first;
    QCOMPARE(first.colorOf("Z1"), palette.at(0));
    QCOMPARE(first.colorOf("Z2"), palette.at(1));
    TypeColors second;
    QCOMPARE(second.colorOf("Z2"), palette.at(0));
    QCOMPARE(first.colorOf("Z3"), palette.at(2));
}

QTEST_GUILESS_MAIN(TestTypeColors)
#include "tst_typecolors.moc"
