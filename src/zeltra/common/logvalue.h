// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QVector>

// One entry of the device log; entries travel beside a list of column titles.
struct LogValue
{
    QVector<double> values;
    QDateTime time;
};

Q_DECLARE_TYPEINFO(LogValue, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(LogValue)
Q_DECLARE_METATYPE(QVector<LogValue>)
