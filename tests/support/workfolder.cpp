// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace
{

// Puts the process into a temporary folder, in which this relative name is then resolved, and
// takes it back out on destruction.
const QString catalogueName = QStringLiteral("settings.xml");

} // namespace

WorkFolder::~WorkFolder()
{
    // Runs before the member folder is destroyed, so the directory is left before it is removed;
    // previous is empty if it was never entered.
    if (!previous.isEmpty())
        QDir::setCurrent(previous);
}

bool WorkFolder::enter(const QByteArray &catalogue)
{
    if (!enterFolder())
        return false;
    QFile file(catalogueName);
    return file.open(QIODevice::WriteOnly) && file.write(catalogue) == catalogue.size();
}

bool WorkFolder::enterWithSampleCatalogue()
{
    return enterFolder() && QFile::copy(ZELTRA_SAMPLE_CATALOGUE, catalogueName);
}

bool WorkFolder::enterFolder()
{
    QStandardPaths::setTestModeEnabled(true);
    if (!folder.isValid())
        return false;
    previous = QDir::currentPath();
    return QDir::setCurrent(folder.path());
}
