// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Whole files a test prepares or reads back.
class TestFiles
{
public:
    // Empty when the file cannot be read; no name stays quiet, as from a cancelled file dialog.
    static QByteArray readAll(const QString &fileName);
    static bool writeFile(const QString &fileName, const QByteArray &content);
    // What the sqlite3 program prints for a statement on the file, trimmed; empty when it fails.
    static QByteArray sqlite(const QString &fileName, const QString &statement);
    // A memory device of the kernel's at path, never the machine's own: 3 null, 7 full. Root only.
    static bool makeDevice(const QString &path, unsigned minor);
};
