// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// How the window shows a point in time: local time, seconds and four-digit year, in every
// language, so that times read alike beside the device's log and the exported files.
class DisplayTime
{
public:
    static QString format();
    // Empty for an invalid time.
    static QString text(const QDateTime &time);
};
