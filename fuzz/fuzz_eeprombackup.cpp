// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/eeprombackupfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The first byte says whether the rest is a whole file or the start of one cut or padded with
// zeros to the backup's size, so that a short input still reaches the length field's checks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    QByteArray content(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    if (data[0] & 1)
        content = content.leftJustified(EepromBackupFile::fileSize, '\0', true);

    const QByteArray image = EepromBackupFile::image(content);
    // An image is all or nothing, and reading is the exact reverse of writing.
    if (!image.isEmpty()
        && (image.size() != EepromBackupFile::imageSize || EepromBackupFile::content(image) != content))
        std::abort();
    return 0;
}
