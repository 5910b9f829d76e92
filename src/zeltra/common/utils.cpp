// SPDX-License-Identifier: GPL-3.0-or-later
#include "utils.h"

#include "common/csvwriter.h"

#include <QByteArray>

#include <array>

namespace
{

// Computes the device's CRC-8 checksums, finds characters its shell cannot take, and writes whole
// buffers and CSV logs. The table is built at compile time with one entry per byte value, and crc8
// folds the data through it byte by byte. The writeLogCsv that takes a file name makes a writer
// and hands it to the other, which does the work.
constexpr std::array<std::uint8_t, 256> makeCrcTable()
{
    std::array<std::uint8_t, 256> table {};
    for (int i = 0; i < 256; ++i) {
        std::uint8_t crc = static_cast<std::uint8_t>(i);
        // Entry 1, for example: seven shifts bring it to 0x80, and the eighth pushes that bit out
        // and leaves 0x31.
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x31 : (crc << 1));
        table[static_cast<std::size_t>(i)] = crc;
    }
    return table;
}

constexpr auto crcTable = makeCrcTable();

} // namespace

std::uint8_t Utils::crc8(const std::uint8_t *data, std::size_t length)
{
    std::uint8_t crc = 0;
    // With length 0 the result is 0 and data is not read.
    for (std::size_t i = 0; i < length; ++i)
        crc = crcTable[data[i] ^ crc];
    return crc;
}

QString Utils::foreignToDevice(const QString &text)
{
    QVector<uint> found;
    // By UCS-4 code, so that a character beyond U+FFFF counts once and not as two surrogates.
    for (const uint c : text.toUcs4()) {
        const bool foreign = c > 0xff || (c >= 0x80 && c < 0xa0);
        if (foreign && !found.contains(c))
            found.append(c);
    }
    QStringList named;
    for (const uint c : qAsConst(found))
        named.append(QStringLiteral("%1 (U+%2)")
                         .arg(QString::fromUcs4(&c, 1), QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    return named.join(QStringLiteral(", "));
}

std::uint8_t Utils::checksum(const QString &text)
{
    // Characters beyond U+00FF have no Latin-1 byte and are replaced, so texts that differ in
    // nothing else can share a checksum.
    const QByteArray bytes = text.toLatin1();
    return crc8(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                static_cast<std::size_t>(bytes.size()));
}

bool Utils::writeAll(QIODevice &device, const char *data, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const qint64 written = device.write(data + done, size - done);
        // Zero counts as failure too: done would not advance and the loop would not end.
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool Utils::writeLogCsv(const QString &fileName, const QStringList &titles, const QVector<LogValue> &rows,
                        QString &error)
{
    CsvWriter writer(fileName);
    return writeLogCsv(writer, titles, rows, error);
}

bool Utils::writeLogCsv(CsvWriter &writer, const QStringList &titles, const QVector<LogValue> &rows,
                        QString &error)
{
    if (!writer.open()) {
        error = writer.errorString();
        return false;
    }
    writer.writeTitles(titles);
    for (const LogValue &row : rows)
        writer.writeRow(row.time, row.values);
    if (!writer.commit()) {
        error = writer.errorString();
        return false;
    }
    return true;
}
