// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "precisetimer.h"
#include "transcript.h"

#include <QByteArray>
#include <QObject>

#include <deque>
#include <random>

class PseudoTerminal;

// The wire between the tool and the device: paces both directions at a baud rate,
// or cuts the device's output into chunks, and holds answers back by a latency.
class SerialLine : public QObject
{
    Q_OBJECT
public:
    enum class Delivery { Whole, Chunked, ByteAtATime };

    struct Timing {
        int baud = 0; // 0: no pacing
        Delivery delivery = Delivery::Whole;
    };

    SerialLine(PseudoTerminal *terminal, Timing timing, quint32 seed, QObject *parent = nullptr);

    void setTranscript(Transcript *transcript) { this->transcript = transcript; }
    // Bytes leave in order; delayMs holds these (and so all later ones) back.
    void send(const QByteArray &bytes, int delayMs = 0);

signals:
    void received(QByteArray bytes);

private:
    struct Segment {
        QByteArray bytes;
        qint64 notBefore;
        // Of a chunked reply, the pieces it still leaves in.
        int piecesLeft;
    };

    void onTerminalReceived(const QByteArray &bytes);
    void pump();
    bool deliverInput(qint64 now);
    bool writeOutput(qint64 now);
    qint64 nextWake() const;
    int chunkSize(Segment &segment);
    void emitOutput(const QByteArray &bytes, qint64 now);

    PseudoTerminal *terminal;
    Transcript *transcript = nullptr;
    Timing timing;
    qint64 byteNs = 0;
    std::mt19937 random;
    PreciseTimer timer;
    bool pumping = false;

    QByteArray input;
    qint64 inputNextDue = 0;
    qint64 inputFreeAt = 0;

    std::deque<Segment> output;
    qint64 outputFreeAt = 0;
};
