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
    // With the size unknown, silence after the bytes received so far ends the image.
    bool waitsForEnd() const;
    // A partial piece, which only the last one can be.
    bool holdsShortPiece() const { return !buffer.isEmpty(); }
    QByteArray endOnSilence();
    bool isFinished() const { return finished; }
    // Finished with the whole image taken, not refused.
    bool isComplete() const { return finished && !refused; }
    const QByteArray &image() const { return received; }

private:
    QByteArray accept(const QByteArray &piece);

    qint64 expectedSize;
    int refusedPiece;
    QByteArray buffer;
    QByteArray received;
    int pieces = 0;
    bool finished = false;
    bool refused = false;
};
