// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

// Command-line options. Every fault and realism option is off by default, but for the flash's pace.
struct SimOptions {
    QString linkPath;
    QString portFile;
    QString dumpDir;
    QString transcriptPath;
    quint32 seed = 1;
    // The process that started it, whose end ends it too; 0 for none.
    qint64 parentPid = 0;

    bool chunked = false;
    bool byteAtATime = false;
    int baud = 0;
    int latencyMs = 0;
    double badChecksumRate = 0;
    double dropRate = 0;
    double noiseRate = 0;
    int badEntry = -1;
    int floatDecimals = 2;
    int refusePiece = -1;
    qint64 firmwareSize = -1;
    // How fast the boot loader writes a received image into flash before it confirms it, in bytes a
    // second; 0 for at once. The family's own pace is the default.
    int flashRate = 2 << 20;
    // How long the boot loader takes over each piece before it answers it, so that a transfer lasts as
    // long whatever the machine's speed.
    int piecePaceMs = 0;
    bool noLog = false;
    bool silent = false;
    bool drift = false;
    int silentAfter = -1;
    int flood = 0;
    // Empty: every answer is flooded.
    QString floodOnly;
    QStringList without;

    int resetDelayMs = 5000;
    int bootWindowMs = 1000;
    int logEntries = 24;
    int inventNames = 0;
    int measurementState = 1;
    QString health = QStringLiteral("98%");
    QString model = QStringLiteral("ZT-500");
    // Empty for a random one.
    QString serial;

    // --help or --version: the text for the standard output is the error's.
    bool helpRequested = false;

    // Returns false with a message for the user on a bad option or a request for help.
    bool parse(const QStringList &arguments, QString &error);

private:
    void readTexts(const QCommandLineParser &parser);
    bool readNumbers(const QCommandLineParser &parser, QString &error);
};
