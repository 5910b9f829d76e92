// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/cataloguelocator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace
{

const QString workingFolderName = QStringLiteral("settings.xml");
const QString dataFolderName = QStringLiteral("zelto-tool/settings.xml");
// The catalogue loader's root element.
const QString catalogueRootElement = QStringLiteral("ZeltraConfig");

// settings.xml is a common name: the working folder may hold another program's. Its root element,
// when that is not a catalogue's; empty for a catalogue, even a broken one, which the loader refuses
// with its reason.
QString foreignRootElement(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader reader(&file);
    if (!reader.readNextStartElement())
        return QString();
    const QString root = reader.name().toString();
    return root.compare(catalogueRootElement, Qt::CaseInsensitive) == 0 ? QString() : root;
}

} // namespace

QString CatalogueLocator::locate(const QString &explicitFile)
{
    if (!explicitFile.isEmpty())
        return QFileInfo(explicitFile).absoluteFilePath();
    const QFileInfo local(workingFolderName);
    if (local.isFile()) {
        const QString root = foreignRootElement(local.filePath());
        if (root.isEmpty())
            return local.absoluteFilePath();
        qWarning().noquote() << QCoreApplication::translate(
                                    "CatalogueLocator",
                                    "Passing over %1: it is not a device catalogue (its root element is %2).")
                                    .arg(local.absoluteFilePath(), root);
    }
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, dataFolderName);
}

QStringList CatalogueLocator::searchedPlaces()
{
    QStringList places { QFileInfo(workingFolderName).absoluteFilePath() };
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &folder : folders)
        places.append(QDir(folder).filePath(dataFolderName));
    return places;
}
