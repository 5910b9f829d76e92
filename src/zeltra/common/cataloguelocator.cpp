// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/cataloguelocator.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace
{

const QString workingFolderName = QStringLiteral("settings.xml");
const QString dataFolderName = QStringLiteral("zelto-tool/settings.xml");

} // namespace

QString CatalogueLocator::locate(const QString &explicitFile)
{
    if (!explicitFile.isEmpty())
        return QFileInfo(explicitFile).absoluteFilePath();
    const QFileInfo local(workingFolderName);
    if (local.isFile())
        return local.absoluteFilePath();
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, dataFolderName);
}

QStringList CatalogueLocator::searchedPlaces()
{
    QStringList places{QFileInfo(workingFolderName).absoluteFilePath()};
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &folder : folders)
        places.append(QDir(folder).filePath(dataFolderName));
    return places;
}
