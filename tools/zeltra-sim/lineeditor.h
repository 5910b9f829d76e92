// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The shell's input line: echo, backspace, CR LF as one line end, and a bounded length.
class LineEditor
{
public:
    static constexpr int maxLength = 256;

    // Appends the echo to echo; true when byte ended a line.
    bool feed(char byte, QByteArray &echo);
    // The finished line; overflowed tells that characters past maxLength were dropped.
    QByteArray takeLine(bool &overflowed);
    // True when byte is the LF of a CR LF whose CR already ended the line: the caller drops it.
    bool takesLineFeed(char byte);
    void reset();

private:
    QByteArray buffer;
    bool overflow = false;
    bool afterCarriageReturn = false;
};
