// SPDX-License-Identifier: GPL-3.0-or-later
// Writes zelto-cli's bash completion, at build time.
#include "cli/bashcompletion.h"

#include <QFile>

#include <cstdio>

// Writes the bash completion script to the one file named on the command line, replacing its
// content, and reports wrong usage with 2 and a failed write with 1.
int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    // The write is buffered, so an error such as a full disk may appear only at the flush; without
    // that test the program could still return 0.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(BashCompletion::script().toUtf8()) < 0 || !file.flush()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
