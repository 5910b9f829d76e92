// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/typecolors.h"

#include "graph/graphpalette.h"

#include <QtTest>

// Checks how names map to graph colours: a device's own names have a fixed palette index, while
// other names take the palette's colours in order of first use.
class TestTypeColors : public QObject
{
    Q_OBJECT

private slots:
    void deviceNamesKeepTheirColour_data();
    void deviceNamesKeepTheirColour();
    void otherNamesTakeThePaletteInTurn();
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
    QCOMPARE(TypeColors::colorOf(name), GraphPalette::lines().at(index));
}

// Expects that no other name has asked for a colour yet, because turns are kept for the whole
// process; the test above uses device names only.
void TestTypeColors::otherNamesTakeThePaletteInTurn()
{
    const QVector<QColor> &palette = GraphPalette::lines();
    QCOMPARE(TypeColors::colorOf("Z1"), palette.at(0));
    QCOMPARE(TypeColors::colorOf("Z2"), palette.at(1));
    QCOMPARE(TypeColors::colorOf("Z1"), palette.at(0));
    // A device's own name takes no turn.
    TypeColors::colorOf("A3");
    QCOMPARE(TypeColors::colorOf("Z3"), palette.at(2));
    // Z1 to Z3 took the first three colours; this uses up the rest, so Z9 wraps round to index 0.
    for (int i = 3; i < palette.size(); ++i)
        TypeColors::colorOf(QStringLiteral("Y%1").arg(i));
    QCOMPARE(TypeColors::colorOf("Z9"), palette.at(0));
}

QTEST_GUILESS_MAIN(TestTypeColors)
#include "tst_typecolors.moc"
