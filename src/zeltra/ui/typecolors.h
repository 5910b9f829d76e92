#pragma once

#include <QColor>
#include <QString>

// The colour of each measurement name, the same everywhere for the whole run.
class TypeColors
{
public:
    static QColor colorOf(const QString &name);
};
