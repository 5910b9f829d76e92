// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>

// The colour of each measurement name, the same everywhere for the whole run.
class TypeColors
{
public:
    static QColor colorOf(const QString &name);
};
