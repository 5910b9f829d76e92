// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QHash>
#include <QString>

// The colour of each measurement name from the graph's palette, the same for as long as its owner lives; other
// names take the palette's colours in the order they are first asked for.
class TypeColors
{
public:
    TypeColors();

    QColor colorOf(const QString &name);

private:
    QHash<QString, int> indexes;
    int nextGenerated = 0;
};
