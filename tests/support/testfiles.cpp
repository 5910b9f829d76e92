// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/testfiles.h"

#include <QFile>
#include <QProcess>

#include <sys/stat.h>
#include <sys/sysmacros.h>

// Reads and writes whole files, runs statements through the sqlite3 program and creates device
// nodes, reporting failure as an empty array or false.
QByteArray TestFiles::readAll(const QString &fileName)
{
    QFile file(fileName);
    return !fileName.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestFiles::writeFile(const QString &fileName, const QByteArray &content)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray TestFiles::sqlite(const QString &fileName, const QString &statement)
{
    QProcess client;
    client.start(QStringLiteral("sqlite3"), { fileName, statement });
    // waitForFinished() is also false when sqlite3 could not be started, so a machine without it
    // gives an empty result.
    if (!client.waitForFinished(30000) || client.exitStatus() != QProcess::NormalExit
        || client.exitCode() != 0)
        return QByteArray();
    return client.readAllStandardOutput().trimmed();
}

bool TestFiles::makeDevice(const QString &path, unsigned minor)
{
    // The process umask still clears bits from 0666.
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}
