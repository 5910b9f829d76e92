// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmwarereceiver.h"

#include "serial/serialportjobtransmitfirmwareblock.h"

#include <algorithm>

namespace
{

// What the device family holds; bounds what a runaway sender can make us hold.
constexpr int maxImage = SerialPortJobTransmitFirmwareBlock::maxImageSize;
const QByteArray done = QByteArrayLiteral(".\r\n");

} // namespace

FirmwareReceiver::FirmwareReceiver(qint64 expectedSize, int refusedPiece)
    : expectedSize(expectedSize)
    , refusedPiece(refusedPiece)
{
}

// Clears the progress of an earlier transfer but keeps expectedSize and refusedPiece, so the
// object can take another image under the same terms.
void FirmwareReceiver::start()
{
    buffer.clear();
    received.clear();
    pieces = 0;
    finished = false;
    refused = false;
}

QByteArray FirmwareReceiver::feed(const QByteArray &bytes)
{
    QByteArray answers;
    if (finished)
        return answers;
    buffer += bytes;
    while (!finished) {
        // With a known size the last piece is just what is left: 40 bytes arrive as 16, 16 and 8.
        // With an unknown size only full pieces are taken here, and a shorter rest waits in buffer
        // for endOnSilence().
        const qint64 left = expectedSize < 0 ? qint64(pieceSize) : expectedSize - received.size();
        const int need = int(std::min<qint64>(pieceSize, left));
        if (buffer.size() < need)
            break;
        const QByteArray piece = buffer.left(need);
        buffer.remove(0, need);
        answers += accept(piece);
    }
    return answers;
}

bool FirmwareReceiver::waitsForEnd() const
{
    return !finished && expectedSize < 0 && (pieces > 0 || !buffer.isEmpty());
}

QByteArray FirmwareReceiver::endOnSilence()
{
    if (!waitsForEnd())
        return QByteArray();
    const QByteArray piece = buffer;
    buffer.clear();
    // An image that is a multiple of 16 bytes long leaves no rest, so there is nothing to accept.
    const QByteArray answer = piece.isEmpty() ? done : accept(piece);
    finished = true;
    // accept() answers "*" to a short piece when the size is unknown; the end of the image turns
    // that into the final answer.
    return answer == "!" ? answer : done;
}

QByteArray FirmwareReceiver::accept(const QByteArray &piece)
{
    // pieces counts those accepted so far, so refusedPiece counts from 0 and a negative one never
    // matches.
    if (pieces == refusedPiece || received.size() + piece.size() > maxImage) {
        finished = true;
        refused = true;
        return QByteArrayLiteral("!");
    }
    received += piece;
    ++pieces;
    if (expectedSize >= 0 && received.size() >= expectedSize) {
        finished = true;
        return done;
    }
    return QByteArrayLiteral("*");
}
