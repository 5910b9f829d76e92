// SPDX-License-Identifier: GPL-3.0-or-later
#include "serialline.h"

#include "pseudoterminal.h"

#include <algorithm>

namespace
{

// Gaps between chunks, long enough for the reader to see them as separate arrivals.
constexpr qint64 chunkGapNs = 300000;
constexpr qint64 byteGapNs = 100000;
// Cut at a random place, a reply's pieces still split its lines and join a line's end to the next
// one's start, at the cost of one gap a reply instead of one every few bytes.
constexpr int piecesPerReply = 2;
// Start, eight data bits, stop.
constexpr qint64 bitsPerByte = 10;

} // namespace

// byteNs is the time one byte takes on the wire: at 115200 baud 10 * 1000000000 / 115200 = 86805
// ns. A baud of 0 or less makes it 0, which turns pacing off.
SerialLine::SerialLine(PseudoTerminal *terminal, Timing timing, quint32 seed, QObject *parent)
    : QObject(parent)
    , terminal(terminal)
    , timing(timing)
    , byteNs(timing.baud > 0 ? bitsPerByte * 1000000000 / timing.baud : 0)
    , random(seed)
{
    connect(terminal, &PseudoTerminal::received, this, &SerialLine::onTerminalReceived);
    connect(&timer, &PreciseTimer::timeout, this, &SerialLine::pump);
}

void SerialLine::send(const QByteArray &bytes, int delayMs)
{
    if (bytes.isEmpty())
        return;
    const qint64 now = PreciseTimer::now();
    const qint64 due = now + qint64(delayMs) * 1000000;
    const int pieces = timing.delivery == Delivery::Chunked ? piecesPerReply : 1;
    // Bytes due while earlier ones still wait (an echo and its answer) leave with them, as one reply.
    if (!output.empty() && due <= std::max(output.back().notBefore, now)) {
        output.back().bytes += bytes;
        output.back().piecesLeft = pieces;
        return;
    }
    const qint64 previous = output.empty() ? now : output.back().notBefore;
    // A segment that gets here is due later than the one before it, so notBefore rises along the
    // queue and looking at the front is enough.
    output.push_back({ bytes, std::max(previous, due), pieces });
    // A receiver may call send() from within pump(); the loop already running then picks the
    // segment up instead of being entered again.
    if (!pumping)
        pump();
}

void SerialLine::onTerminalReceived(const QByteArray &bytes)
{
    const qint64 now = PreciseTimer::now();
    if (transcript)
        transcript->record(Transcript::In, bytes, now);
    if (byteNs == 0) {
        emit received(bytes);
        return;
    }
    // The first byte needs a full byte time from now, or from the end of the previous byte if that
    // is later. With input already waiting, the due time is set.
    if (input.isEmpty())
        inputNextDue = std::max(now, inputFreeAt) + byteNs;
    input += bytes;
    if (!pumping)
        pump();
}

void SerialLine::pump()
{
    pumping = true;
    // Delivered input can queue an answer, so both directions are tried until neither moves.
    for (;;) {
        const qint64 now = PreciseTimer::now();
        const bool delivered = deliverInput(now);
        const bool written = writeOutput(now);
        if (!delivered && !written)
            break;
    }
    pumping = false;
    const qint64 wake = nextWake();
    if (wake > 0)
        timer.startAt(wake);
    else
        timer.stop();
}

bool SerialLine::deliverInput(qint64 now)
{
    if (input.isEmpty() || now < inputNextDue)
        return false;
    // Catches up after a late wake-up: 200000 ns past the due time at 86805 ns a byte gives 1 + 2
    // = 3 bytes, if that many wait. The next due time is counted from the schedule, not from now,
    // so lateness does not add up.
    const int count = int(std::min<qint64>(input.size(), 1 + (now - inputNextDue) / byteNs));
    const QByteArray bytes = input.left(count);
    input.remove(0, count);
    inputFreeAt = inputNextDue + (count - 1) * byteNs;
    inputNextDue = inputFreeAt + byteNs;
    emit received(bytes);
    return true;
}

bool SerialLine::writeOutput(qint64 now)
{
    if (output.empty())
        return false;
    Segment &segment = output.front();
    const qint64 start = std::max(segment.notBefore, outputFreeAt);
    int count = 0;
    if (byteNs > 0) {
        // A byte counts once its whole time has passed since start: after 200000 ns two are done
        // at 86805 ns each, and the remainder counts towards the third.
        count = int(std::min<qint64>(segment.bytes.size(), now < start ? 0 : (now - start) / byteNs));
        if (count == 0)
            return false;
        outputFreeAt = start + count * byteNs;
    } else {
        if (now < start)
            return false;
        count = chunkSize(segment);
        if (timing.delivery != Delivery::Whole)
            outputFreeAt = now + (timing.delivery == Delivery::Chunked ? chunkGapNs : byteGapNs);
    }
    emitOutput(segment.bytes.left(count), now);
    segment.bytes.remove(0, count);
    if (segment.bytes.isEmpty())
        output.pop_front();
    return true;
}

// Returns the earlier of the next input and output times, or 0 when nothing waits, which makes
// pump() stop the timer.
qint64 SerialLine::nextWake() const
{
    qint64 wake = 0;
    if (!input.isEmpty())
        wake = inputNextDue;
    if (!output.empty()) {
        const qint64 start = std::max(output.front().notBefore, outputFreeAt);
        const qint64 due = byteNs > 0 ? start + byteNs : start;
        wake = wake == 0 ? due : std::min(wake, due);
    }
    return wake;
}

int SerialLine::chunkSize(Segment &segment)
{
    const int available = segment.bytes.size();
    switch (timing.delivery) {
    case Delivery::ByteAtATime:
        return 1;
    case Delivery::Chunked:
        // The last piece takes all that is left. A single byte cannot be cut, and the range below
        // would be empty for it.
        if (segment.piecesLeft <= 1 || available <= 1)
            return available;
        --segment.piecesLeft;
        // Leaves at least one byte on each side of the cut: 10 bytes may go as 3 and 7, never as 0
        // and 10.
        return std::uniform_int_distribution<int>(1, available - 1)(random);
    case Delivery::Whole:
        break;
    }
    return available;
}

void SerialLine::emitOutput(const QByteArray &bytes, qint64 now)
{
    if (transcript)
        transcript->record(Transcript::Out, bytes, now);
    terminal->write(bytes);
}
