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
    // Answers with a wrong CRC before the one that passed.
    int checksumRepeats = 0;
};

Q_DECLARE_TYPEINFO(LogValue, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(LogValue)
Q_DECLARE_METATYPE(QVector<LogValue>)
