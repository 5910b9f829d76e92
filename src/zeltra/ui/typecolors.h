// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>

// The colour of each measurement name from the graph's palette, the same everywhere for the whole run; other
// names take the palette's colours in the order they are first asked for.
class TypeColors
{
public:
    static QColor colorOf(const QString &name);
};
