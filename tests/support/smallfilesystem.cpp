// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/smallfilesystem.h"

#include <QFile>

#include <sys/mount.h>

// Mounts a tmpfs of the given size over a temporary folder. fill() and makeReadOnly() then act on
// files in that folder, and the destructor detaches the mount only if the constructor made one.
SmallFileSystem::SmallFileSystem(int kibibytes)
{
    const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k";
    mounted = folder.isValid()
        && ::mount("tmpfs", QFile::encodeName(folder.path()).constData(), "tmpfs", 0, options.constData())
            == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    // MNT_DETACH works even while a file is open; the folder member removes its directory only
    // afterwards.
    if (mounted)
        ::umount2(QFile::encodeName(folder.path()).constData(), MNT_DETACH);
}

bool SmallFileSystem::fill()
{
    QFile filler(filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(512, 'x');
    while (filler.write(block) > 0) { }
    return filler.error() != QFileDevice::NoError;
}

bool SmallFileSystem::makeReadOnly()
{
    return mounted
        && ::mount("tmpfs", QFile::encodeName(folder.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                   nullptr)
        == 0;
}
