// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/eeprombackupfile.h"

#include "common/outputfile.h"

#include <QCoreApplication>
#include <QDataStream>

// Converts between an EEPROM image and its file form, using QDataStream's own layout for a byte
// array. content() and image() are each other's inverse for an image of imageSize bytes, and
// write() saves what content() builds.
QByteArray EepromBackupFile::image(const QByteArray &fileContent)
{
    if (fileContent.size() != fileSize)
        return QByteArray();
    QDataStream stream(fileContent);
    QByteArray result;
    stream >> result;
    // The file size alone proves little: a stored length below 65536 reads without error but gives
    // a shorter array.
    return stream.status() == QDataStream::Ok && result.size() == imageSize ? result : QByteArray();
}

QByteArray EepromBackupFile::content(const QByteArray &image)
{
    QByteArray result;
    QDataStream stream(&result, QIODevice::WriteOnly);
    stream << image;
    return result;
}

bool EepromBackupFile::write(const QString &path, const QByteArray &image, QString *errorText)
{
    QString reason;
    if (OutputFile::write(path, content(image), &reason))
        return true;
    if (errorText)
        *errorText = QCoreApplication::translate("EepromBackupFile", "Unable to write eeprom backup to %1: %2")
                         .arg(path, reason);
    return false;
}
