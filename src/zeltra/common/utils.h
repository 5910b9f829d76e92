// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/logvalue.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstddef>
#include <cstdint>

class CsvWriter;

class Utils
{
public:
    // CRC-8, polynomial 0x31, MSB first, init 0x00, no reflection, no final XOR.
    static std::uint8_t crc8(const std::uint8_t *data, std::size_t length);
    // CRC-8 of the text's Latin-1 bytes.
    static std::uint8_t checksum(const QString &text);
    // The characters of text that the device's shell cannot take, each once and named with its code
    // ("€ (U+20AC), 日 (U+65E5)"); empty when it can take them all. The line is Latin-1 bytes, whose
    // C1 codes stand for the device's own letters, and control characters are refused on their own.
    static QString foreignToDevice(const QString &text);
    // A title line, then one line per row: its local ISO time, then its values. A NaN value
    // is written as an empty field, for a row without a reading in that column.
    // Writes again after a short write, which says nothing, until the device takes all or gives its
    // reason in errorString().
    static bool writeAll(QIODevice &device, const char *data, qint64 size);
    static bool writeLogCsv(const QString &fileName, const QStringList &titles, const QVector<LogValue> &rows,
                            QString &error);
    // The same with a writer of the caller's, which may write to a stream or in UTC.
    static bool writeLogCsv(CsvWriter &writer, const QStringList &titles, const QVector<LogValue> &rows,
                            QString &error);
};
