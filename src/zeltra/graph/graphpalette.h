// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QVector>

// The chart's colours: lines that stand out from the background by at least the contrast asked of graphics,
// and stay apart for the common kinds of colour blindness.
class GraphPalette
{
public:
    static QColor background();
    static QColor foreground();
    static QColor grid();
    static const QVector<QColor> &lines();
    // The contrast ratio of two colours by their relative luminance, 1 (none) to 21.
    static double contrastRatio(const QColor &first, const QColor &second);
};
