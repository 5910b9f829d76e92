// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder made the working directory of a test case, where the program looks for its
// catalogue "settings.xml"; the standard locations are switched to their test mode. The earlier
// working directory is current again when the folder goes.
class WorkFolder
{
public:
    WorkFolder() = default;
    ~WorkFolder();
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;

    // Enters the folder and writes catalogue into it.
    bool enter(const QByteArray &catalogue);
    // Enters the folder with a copy of the sample catalogue shipped with the program.
    bool enterWithSampleCatalogue();

    QString filePath(const QString &name) const { return folder.filePath(name); }

private:
    bool enterFolder();

    QTemporaryDir folder;
    QString previous;
};
