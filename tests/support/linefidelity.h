// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class LocalStorage;

// What a store draws for a range against every value it holds there.
class LineFidelity
{
public:
    // In every column, each line's lowest and highest point equal those of all its values in the
    // column's span; fails the running test otherwise.
    static void expectFaithful(LocalStorage &storage, qint64 deviceId, qint64 from, qint64 to, int columns);
};
