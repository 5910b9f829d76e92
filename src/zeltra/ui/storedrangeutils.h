// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QPair>

class LocalStorage;

// The time range a view of stored measurements opens on when the operator has chosen none.
class StoredRangeUtils
{
public:
    // The last 24 hours of the device's stored polls, up to its newest; the last 24 hours up to now
    // when it has none.
    static QPair<QDateTime, QDateTime> lastDay(LocalStorage *storage, qint64 deviceId);
};
