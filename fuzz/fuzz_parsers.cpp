// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/dataparser.h"
#include "serial/serialport.h"
#include "serial/serialportjob.h"

#include <cstddef>
#include <cstdint>

// Bytes from the line, decoded as the transport decodes them, against every reply parser.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A job gives up on longer text before any parser sees it.
    if (size > std::size_t(SerialPortJob::maxReplyLength))
        return 0;
    // The raw bytes are not copied, which is enough because the fuzzer's buffer stays valid during
    // this call.
    const QString reply = SerialPort::fromDeviceBytes(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size)));

    // These outputs are shared by the calls below, so a parser may be handed what an earlier one
    // left in them. No result is compared; a run fails only by crashing or tripping a sanitizer.
    QString text;
    QMap<QString, QString> values;
    QDateTime time;
    int count = 0;
    QStringList titles;
    QVector<double> numbers;

    DataParser::parseModel(reply, text);
    // Several of these names hold characters special to regular expressions, such as the dot, the
    // plus and the lone bracket, and the last one is empty.
    for (const char *name : { "swver", "meas", "pm2.5", "a+b", "x(1)", "[", "\\", "" })
        DataParser::parseValue(QString::fromLatin1(name), reply, text);
    DataParser::parseUnknownParameter(reply);
    DataParser::parseSetValue(reply, text);
    DataParser::parseMeasurements(reply, values);
    DataParser::parseDate(reply, time);
    DataParser::parseDateUpdated(reply, time);
    DataParser::parseLogCount(reply, count);
    DataParser::parseNoLogOption(reply);
    DataParser::parseLogErased(reply);
    DataParser::parseLogTitles(reply, titles);
    // Besides ordinary indexes, the largest one of five digits and a negative one.
    for (int index : { 0, 1, 7, 99999, -1 })
        DataParser::parseLogValue(reply, index, time, numbers);
    DataParser::parseWriteToEeprom(reply);
    DataParser::parseFactoryReset(reply);
    DataParser::parseResetting(reply);
    DataParser::parseSelfTest(reply);
    // 0 and 65535 are the ends of the quint16 range.
    for (quint16 block : { 0, 3, 65535 }) {
        QByteArray bytes;
        DataParser::parseEepromBlock(reply, block, bytes);
    }
    DataParser::parseEepromBlockWritten(reply);
    DataParser::parseBootPrompt(reply);
    DataParser::parseFirmwareBlockAccepted(reply);
    DataParser::parseFirmwareBlockFailed(reply);
    DataParser::parseFirmwareDone(reply);
    // The opposite direction gets the same arbitrary text.
    SerialPort::toDeviceBytes(reply);
    return 0;
}
