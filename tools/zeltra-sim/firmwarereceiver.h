// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The boot loader's side of a firmware transfer: 16-byte pieces, "*" for each,
// "." after the last, "!" for a refused one.
class FirmwareReceiver
{
public:
    static constexpr int pieceSize = 16;

    // expectedSize < 0: unknown, a piece shorter than 16 bytes ends the image.
    FirmwareReceiver(qint64 expectedSize, int refusedPiece);

    void start();
    // Takes bytes from the line and returns the answers due.
    QByteArray feed(const QByteArray &bytes);
    // With the size unknown, a partial piece followed by silence is the last one.
    bool waitsForShortPiece() const;
    QByteArray endShortPiece();
    bool isFinished() const { return finished; }
    const QByteArray &image() const { return received; }

private:
    QByteArray accept(const QByteArray &piece);

    qint64 expectedSize;
    int refusedPiece;
    QByteArray buffer;
    QByteArray received;
    int pieces = 0;
    bool finished = false;
};
