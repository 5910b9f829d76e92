// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchfolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool running(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// A folder of that name that another user made in the shared temporary folder is not used.
bool ownFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    ::mkdir(name.constData(), 0700);
    struct stat status {};
    return ::lstat(name.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid();
}

} // namespace

BenchFolder::BenchFolder()
{
    const QDir runs(QDir::temp().filePath(QStringLiteral("zeltra-bench-%1").arg(::getuid())));
    if (!ownFolder(runs.path()))
        return;
    const QString own = QString::number(::getpid());
    const QStringList names = runs.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool number = false;
        const int pid = name.toInt(&number);
        // A folder with this run's pid is an earlier run's that was killed.
        if (number && pid > 0 && (name == own || !running(pid_t(pid))))
            QDir(runs.filePath(name)).removeRecursively();
    }
    if (!runs.mkdir(own))
        return;
    folder = runs.filePath(own);
    qputenv("TMPDIR", QFile::encodeName(folder));
}

BenchFolder::~BenchFolder()
{
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}
