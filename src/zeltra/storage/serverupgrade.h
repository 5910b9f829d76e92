// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Brings the polls of an earlier version (one row per poll in measurement_metadata, one per value in
// measurement_value) into the poll table: the earlier tables are first renamed aside, so that the
// compatibility views can take their names, then moved one device and month at a time, each batch a
// transaction of its own that removes what it moved, so that an upgrade stopped anywhere goes on from
// where it was and stations store into the poll table meanwhile.
class ServerUpgrade
{
public:
    static const QString earlierPolls;
    static const QString earlierValues;

    // Renames the earlier tables aside and drops what was made around them; nothing on a newer schema.
    static QStringList setAside();
    // The rows set aside that a view of the same name showed before, for the views while the upgrade
    // runs; empty for a view that has none.
    static QString earlierRows(const QString &view);
    // The first device and month left at or after the device and time (ms) given: the device's id and
    // serial, the month's start and end in ms and its name.
    static QString nextBatch();
    // How many device and months are left.
    static QString batchesLeft();
    // Moves the polls of a device from one time to another (ms), the device's id given again for its
    // layouts: how many polls it took from the earlier tables, how many of them found their layout, and how
    // many the poll table did not hold already.
    static QString moveBatch();
};
