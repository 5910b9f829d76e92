// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/zeltocli.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

QTemporaryDir *home = nullptr;

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    // The preferences and the database the command line would look for are in a folder of the run's own.
    home = new QTemporaryDir;
    qputenv("HOME", QFile::encodeName(home->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home->filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home->filePath(QStringLiteral("cache"))));
    // Local times without an offset in a zone with summer time.
    qputenv("TZ", "Europe/Berlin");
    // --verbose turns on every part's debug lines.
    qInstallMessageHandler(dropMessage);
    return 0;
}

// The bytes are zelto-cli's arguments, one a line or between zero bytes, checked as the command line
// checks them before it starts a command; nothing is made in the home folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QStringList arguments { QStringLiteral("zelto-cli") };
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size));
    int start = 0;
    for (int i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes.at(i) == '\n' || bytes.at(i) == '\0') {
            arguments.append(QString::fromLocal8Bit(bytes.constData() + start, i - start));
            start = i + 1;
        }
    }
    const int status = ZeltoCli().check(arguments);
    if (status < 0 || status > 3) {
        std::fprintf(stderr, "exit status %d\n", status);
        std::abort();
    }
    if (!QDir(home->path()).isEmpty()) {
        std::fprintf(
            stderr, "the check made %s\n",
            qUtf8Printable(QDir(home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ')));
        std::abort();
    }
    return 0;
}
