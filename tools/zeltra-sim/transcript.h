// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Every byte that crosses the line, one line per read or write:
// "<milliseconds> in|out <text>", with \r, \n, \\ and \xHH escapes.
class Transcript
{
public:
    enum Direction { In, Out };

    bool open(const QString &path, qint64 startNs);
    void record(Direction direction, const QByteArray &bytes, qint64 nowNs);

    static QByteArray escape(const QByteArray &bytes);

private:
    QFile file;
    qint64 start = 0;
};
