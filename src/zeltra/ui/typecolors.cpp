// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/typecolors.h"

#include <QHash>

#include <cstdlib>

namespace
{

QHash<QString, QColor> &table()
{
    static QHash<QString, QColor> colors {
        { QStringLiteral("A0"), QColor(178, 97, 191) }, { QStringLiteral("A1"), QColor(0, 135, 69) },
        { QStringLiteral("A2"), QColor(255, 150, 0) },  { QStringLiteral("A3"), QColor(150, 191, 227) },
        { QStringLiteral("A4"), QColor(186, 232, 0) },  { QStringLiteral("A5"), QColor(214, 26, 0) },
        { QStringLiteral("A6"), QColor(255, 232, 0) },  { QStringLiteral("A7"), QColor(39, 73, 16) },
        { QStringLiteral("W0"), QColor(5, 112, 189) },  { QStringLiteral("W1"), QColor(51, 255, 153) },
        { QStringLiteral("W2"), QColor(12, 255, 214) }, { QStringLiteral("W3"), QColor(171, 195, 209) },
        { QStringLiteral("W4"), QColor(0, 148, 255) },  { QStringLiteral("W5"), QColor(51, 0, 255) },
        { QStringLiteral("P0"), QColor(39, 0, 132) },   { QStringLiteral("P1"), QColor(120, 104, 132) },
    };
    return colors;
}

// Mixing each random colour with the previous one keeps the generated colours pastel.
QColor generated()
{
    static QColor mix(Qt::white);
    const int first = std::rand();
    const int second = std::rand();
    const int third = std::rand();
    mix = QColor((third % 255 + mix.red()) / 2, (second % 255 + mix.green()) / 2,
                 (first % 255 + mix.blue()) / 2);
    return mix;
}

}

QColor TypeColors::colorOf(const QString &name)
{
    QHash<QString, QColor> &colors = table();
    auto it = colors.find(name);
    if (it == colors.end())
        it = colors.insert(name, generated());
    return it.value();
}
