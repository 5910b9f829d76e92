// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Measurement databases as earlier versions of the tool left them.
class EarlierDatabase
{
public:
    // The four tables, and nothing else.
    static QStringList tableStatements();
    // SQLite refuses writes to a file whose header asks for a newer writer, even for root.
    static bool makeReadOnly(const QString &path);
};
