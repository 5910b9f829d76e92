// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/outputfile.h"

#include "common/utils.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// As the kernel's own limit on the links one name may pass through.
constexpr int maxLinks = 40;
// Buffered, a short write at a size limit or on a full disk would come out only at the close, where
// QSaveFile no longer heeds it.
constexpr QIODevice::OpenMode writeMode = QIODevice::WriteOnly | QIODevice::Unbuffered;

} // namespace

OutputFile::OutputFile(const QString &fileName)
    : name(fileName)
{
}

bool OutputFile::open()
{
    QString target;
    Way way = Way::Replace;
    int descriptor = -1;
    if (!resolve(&target, &way, &descriptor))
        return false;
    if (way == Way::Replace)
        return openReplacing(target);
    straight.setFileName(target);
    const bool opened = way == Way::Descriptor
        ? straight.open(descriptor, writeMode, QFileDevice::DontCloseHandle)
        : straight.open(writeMode);
    if (!opened) {
        error = straight.errorString();
        return false;
    }
    current = &straight;
    return true;
}

// Link by link, so that a name standing for an open descriptor is known before it is followed to
// where that descriptor leads.
bool OutputFile::resolve(QString *target, Way *way, int *descriptor)
{
    const QString ownDescriptors = QStringLiteral("/proc/%1/fd").arg(::getpid());
    QString path = name;
    for (int link = 0; link <= maxLinks; ++link) {
        const QFileInfo info(path);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        bool isNumber = false;
        *descriptor = info.fileName().toInt(&isNumber);
        if (folder == ownDescriptors && isNumber) {
            const int flags = ::fcntl(*descriptor, F_GETFL);
            if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY)
                return failed(EBADF);
            *way = Way::Descriptor;
            return true;
        }
        *target = path;
        if (folder.startsWith(QLatin1String("/proc/"))) {
            *way = Way::Straight;
            return true;
        }
        if (!info.isSymLink()) {
            struct stat status = {};
            if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
                *way = Way::Replace;
            else if (S_ISDIR(status.st_mode))
                return failed(EISDIR);
            else
                *way = Way::Straight;
            return true;
        }
        path = info.symLinkTarget();
    }
    return failed(ELOOP);
}

bool OutputFile::openReplacing(const QString &target)
{
    replacing.setFileName(target);
    if (!replacing.open(writeMode)) {
        error = replacing.errorString();
        return false;
    }
    current = &replacing;
    return keepOwnerAndMode(target);
}

bool OutputFile::keepOwnerAndMode(const QString &target)
{
    struct stat old = {};
    struct stat made = {};
    if (::stat(QFile::encodeName(target).constData(), &old) != 0)
        return true;
    const int handle = replacing.handle();
    if (::fstat(handle, &made) != 0)
        return failed(errno);
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid)
        && ::fchown(handle, old.st_uid, old.st_gid) != 0) {
        replacing.cancelWriting();
        replacing.commit();
        straight.setFileName(target);
        current = nullptr;
        if (!straight.open(writeMode)) {
            error = straight.errorString();
            return false;
        }
        current = &straight;
        return true;
    }
    // After the owner: a change of owner clears the set-user-ID bits.
    if (::fchmod(handle, old.st_mode & 07777) != 0)
        return failed(errno);
    return true;
}

QIODevice *OutputFile::device()
{
    return current;
}

bool OutputFile::commit()
{
    if (current == &replacing) {
        if (replacing.commit())
            return true;
        error = replacing.errorString();
        return false;
    }
    if (current != &straight)
        return false;
    QString reason = straight.error() == QFileDevice::NoError ? QString() : straight.errorString();
    if (reason.isEmpty() && !straight.flush())
        reason = straight.errorString();
    straight.close();
    if (reason.isEmpty() && straight.error() != QFileDevice::NoError)
        reason = straight.errorString();
    error = reason;
    return reason.isEmpty();
}

void OutputFile::cancel()
{
    if (current == &replacing) {
        replacing.cancelWriting();
        replacing.commit();
    } else if (current == &straight) {
        straight.close();
    }
    current = nullptr;
}

QString OutputFile::errorString() const
{
    return error.isEmpty() && current ? current->errorString() : error;
}

bool OutputFile::write(const QString &fileName, const QByteArray &content, QString *errorText)
{
    OutputFile file(fileName);
    if (file.open() && Utils::writeAll(*file.device(), content.constData(), content.size()) && file.commit())
        return true;
    if (errorText)
        *errorText = file.errorString();
    file.cancel();
    return false;
}

bool OutputFile::failed(int errorNumber)
{
    error = qt_error_string(errorNumber);
    return false;
}
