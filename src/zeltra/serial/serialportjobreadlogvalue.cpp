// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobreadlogvalue.h"

#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

// Reads one log record by index and lets the parser's verdict steer the job: a parsed record is
// emitted and ends it, a damaged one is asked for again at once, an incomplete one waits for more
// text.
SerialPortJobReadLogValue::SerialPortJobReadLogValue(SerialPortInterface *port, int index, QObject *parent)
    : SerialPortJob(port, JobReadLogValue, parent)
    , index(index)
{
}

void SerialPortJobReadLogValue::sendCommand()
{
    port->write(QStringLiteral("\r\nlog --read=%1\r\n").arg(index));
}

void SerialPortJobReadLogValue::processReply(const QString &reply)
{
    QStringList titles;
    QDateTime time;
    QVector<double> values;
    const LogParseResult result = index == 0 ? DataParser::parseLogTitles(reply, titles)
                                             : DataParser::parseLogValue(reply, index, time, values);
    switch (result) {
    case LogParseResult::Parsed:
        stop();
        if (index == 0)
            emit logTitlesRead(titles);
        else
            emit logValueRead(index, values, time, checksumRepeats);
        emit finished();
        break;
    case LogParseResult::ChecksumMismatch:
        // Left in front of the repeated answer, the damaged one would be matched again.
        clearReceivedText();
        ++checksumRepeats;
        restart();
        break;
    case LogParseResult::Incomplete:
        break;
    }
}
