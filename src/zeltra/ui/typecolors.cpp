// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/typecolors.h"

#include "graph/graphpalette.h"

// The device's own names keep their colour from run to run; each is its position in the palette.
TypeColors::TypeColors()
    : indexes {
        { QStringLiteral("A0"), 0 }, { QStringLiteral("A1"), 1 }, { QStringLiteral("A2"), 2 },
        { QStringLiteral("A3"), 3 }, { QStringLiteral("A4"), 4 }, { QStringLiteral("A5"), 5 },
        { QStringLiteral("A6"), 6 }, { QStringLiteral("A7"), 7 }, { QStringLiteral("W0"), 1 },
        { QStringLiteral("W1"), 2 }, { QStringLiteral("W2"), 3 }, { QStringLiteral("W3"), 4 },
        { QStringLiteral("W4"), 5 }, { QStringLiteral("W5"), 6 }, { QStringLiteral("P0"), 7 },
        { QStringLiteral("P1"), 0 },
    }
{
}

QColor TypeColors::colorOf(const QString &name)
{
    auto it = indexes.find(name);
    if (it == indexes.end())
        it = indexes.insert(name, nextGenerated++);
    const QVector<QColor> &palette = GraphPalette::lines();
    return palette.at(it.value() % palette.size());
}
