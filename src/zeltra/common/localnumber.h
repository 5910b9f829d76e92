// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Numbers as the window shows them: with the decimal separator of the language (QLocale()), never
// with group separators, which would make 4.300 read as 4.3. Files, JSON and the device keep the point.
class LocalNumber
{
public:
    // Six significant digits.
    static QString text(double value);
    // A decimal number the device sent, digit for digit with the language's separator; other text as it is.
    static QString shown(const QString &deviceText);
    // What the operator typed, for the device: a number in the language's form or with a point; other
    // text as it is, for the checks to refuse.
    static QString toDevice(const QString &typed);
};
