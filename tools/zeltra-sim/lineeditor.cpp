// SPDX-License-Identifier: GPL-3.0-or-later
#include "lineeditor.h"

// Builds an input line from single bytes and produces the echo for each. When feed() returns true,
// the caller fetches the text with takeLine(), which also empties the buffer; otherwise the next
// line would be appended to it. Other control bytes below 0x20 are ignored without an echo.
bool LineEditor::feed(char byte, QByteArray &echo)
{
    if (takesLineFeed(byte))
        return false;
    const auto code = static_cast<unsigned char>(byte);
    if (byte == '\r' || byte == '\n') {
        afterCarriageReturn = byte == '\r';
        echo += "\r\n";
        return true;
    }
    if (byte == '\b' || code == 0x7f) {
        if (!buffer.isEmpty()) {
            buffer.chop(1);
            echo += "\b \b";
        }
        return false;
    }
    if (code < 0x20)
        return false;
    if (buffer.size() >= maxLength) {
        overflow = true;
        return false;
    }
    buffer += byte;
    echo += byte;
    return false;
}

QByteArray LineEditor::takeLine(bool &overflowed)
{
    overflowed = overflow;
    overflow = false;
    QByteArray line;
    line.swap(buffer);
    return line;
}

bool LineEditor::takesLineFeed(char byte)
{
    const bool pair = afterCarriageReturn && byte == '\n';
    // Cleared by whatever byte follows the CR, so only an LF directly after it is swallowed.
    afterCarriageReturn = false;
    return pair;
}

void LineEditor::reset()
{
    buffer.clear();
    overflow = false;
    afterCarriageReturn = false;
}
