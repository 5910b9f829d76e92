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
    // A file of minute polls from 2024 on of one device and two types, written by the sqlite3 client;
    // values with a quarter, which both clients print alike.
    static bool writeMinutePolls(const QString &path, int polls);
    // The statements that make a server's schema as the version given (1 to 3) left it, on an empty
    // database of a cluster whose roles zeltra_writer and zeltra_reader exist.
    static QStringList serverSchema(int version);
};
