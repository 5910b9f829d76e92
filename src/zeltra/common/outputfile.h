// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>

// A file a program writes as careful command-line tools do. A regular file or a new name is written
// beside itself and renamed over the target at commit, keeping the old file's mode, owner and group,
// so that a failure at any point leaves it as it was. A symbolic link is followed and its target
// replaced, the link kept. A device, a FIFO, a terminal or an open descriptor (/dev/stdout,
// /dev/fd/N) is written straight to. Where the owner or group cannot be kept on a new file, the
// file is written in place instead, as the shell's redirection would.
class OutputFile
{
public:
    explicit OutputFile(const QString &fileName);
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    bool open();
    QIODevice *device();
    // Whole or not at all: the file replaced, or the content sent.
    bool commit();
    // Drops what was written where it can: a replaced file stays as it was.
    void cancel();
    // The system's reason for the last failure.
    QString errorString() const;
    QString fileName() const { return name; }
    // Opened, written whole and committed in one; errorText is the reason of a failure.
    static bool write(const QString &fileName, const QByteArray &content, QString *errorText);

private:
    enum class Way { Replace, Straight, Descriptor };

    bool resolve(QString *target, Way *way, int *descriptor);
    bool openReplacing(const QString &target);
    bool keepOwnerAndMode(const QString &target);
    bool failed(int errorNumber);

    QString name;
    QSaveFile replacing;
    QFile straight;
    QIODevice *current = nullptr;
    QString error;
};
