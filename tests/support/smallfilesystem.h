// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

// A file system of its own, a few kibibytes large, to fill up or make read-only. Mounting needs root: a
// test skips when isMounted() is false.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(int kibibytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return mounted; }
    QString filePath(const QString &name) const { return folder.filePath(name); }
    // Takes every free byte, so that the next write fails with "No space left on device".
    bool fill();
    // Mounted again read-only: every write fails with "Read-only file system", root's too.
    bool makeReadOnly();

private:
    QTemporaryDir folder;
    bool mounted = false;
};
