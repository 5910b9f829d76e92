// SPDX-License-Identifier: GPL-3.0-or-later
#include "transcript.h"

// Writes the line's traffic to a text file, with times counted from the startNs given to open().
// Until a file is open, record() does nothing, so callers need not check.
bool Transcript::open(const QString &path, qint64 startNs)
{
    start = startNs;
    file.setFileName(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void Transcript::record(Direction direction, const QByteArray &bytes, qint64 nowNs)
{
    if (!file.isOpen())
        return;
    // Nanoseconds become milliseconds with three decimals: 1234567 ns after the start gives
    // "1.235".
    QByteArray line = QByteArray::number(double(nowNs - start) / 1e6, 'f', 3);
    line += direction == In ? " in " : " out ";
    line += escape(bytes);
    line += '\n';
    file.write(line);
    // Flushed per record, so the file is current even if the process is killed.
    file.flush();
}

QByteArray Transcript::escape(const QByteArray &bytes)
{
    QByteArray text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and print as wrong hex.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\\')
            text += "\\\\";
        else if (byte < 0x20 || byte >= 0x7f)
            text += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            text += c;
    }
    return text;
}
