// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The EEPROM backup file: the image's 32-bit big-endian length, then the image of 1024 blocks
// of 64 bytes. Only a complete file of this device family yields an image.
class EepromBackupFile
{
public:
    static constexpr int imageSize = 65536;
    static constexpr int fileSize = 4 + imageSize;

    // The image held by a file's content, or an empty array when it is not a complete backup.
    static QByteArray image(const QByteArray &fileContent);
    static QByteArray content(const QByteArray &image);
    // Through an OutputFile, so an earlier backup is never left half replaced. On failure,
    // errorText names the file and the system's reason.
    static bool write(const QString &path, const QByteArray &image, QString *errorText);
};
