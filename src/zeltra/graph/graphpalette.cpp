// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/graphpalette.h"

#include <algorithm>
#include <cmath>

namespace
{

// Holds the graph's fixed colours and measures how well two colours stand apart. contrastRatio
// passes both through luminance, which undoes the sRGB curve of each channel before weighting and
// adding them, as the weights apply to linear light.
double luminance(const QColor &color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

}

QColor GraphPalette::background()
{
    return Qt::white;
}

QColor GraphPalette::foreground()
{
    return QColor(0x33, 0x33, 0x33);
}

QColor GraphPalette::grid()
{
    return QColor(0xe3, 0xe3, 0xe3);
}

// Okabe and Ito's colours, the pale ones darkened, and dark ones of Tol's for the rest.
const QVector<QColor> &GraphPalette::lines()
{
    static const QVector<QColor> colors { QColor(0x00, 0x72, 0xb2), QColor(0xd5, 0x5e, 0x00),
                                          QColor(0x00, 0x9e, 0x73), QColor(0xaa, 0x44, 0x99),
                                          QColor(0x8c, 0x6d, 0x00), QColor(0x33, 0x22, 0x88),
                                          QColor(0x88, 0x22, 0x55), QColor(0x66, 0x66, 0x66) };
    return colors;
}

double GraphPalette::contrastRatio(const QColor &first, const QColor &second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    // The lighter colour goes on top, so the order of the arguments does not matter: equal colours
    // give 1, black and white 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
