// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Brings the polls of an earlier version (one row per poll in measurement_metadata, one per value in
// measurement_value) into the poll table: the earlier tables are first renamed aside, so that the
// compatibility views can take their names, then moved whole and dropped.
class ServerUpgrade
{
public:
    static const QString earlierPolls;
    static const QString earlierValues;

    // Renames the earlier tables aside and drops what was made around them; nothing on a newer schema.
    static QStringList setAside();
    // Moves every poll set aside with its values, then drops the tables set aside; the server's triggers
    // summarise what arrives.
    static QStringList moveAll();
};
