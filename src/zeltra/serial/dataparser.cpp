// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/dataparser.h"

#include "common/utils.h"

#include <QRegExp>
#include <QRegularExpression>
#include <QStringView>

#include <algorithm>
#include <initializer_list>

namespace
{

// The device's next prompt line: an answer is complete only once it has arrived.
const QString promptSuffix = QStringLiteral("\r\n.*\\$.*");

struct LetterCode {
    QChar letter;
    QChar code;
};

// Code page 437 positions of the letters, in the order the replacements are made.
constexpr QStringView resetNotice = u"Reseting device in 5 seconds";

const LetterCode letterCodes[] = {
    { QChar(0xE4), QChar(0x84) }, { QChar(0xF6), QChar(0x94) }, { QChar(0xC4), QChar(0x8E) },
    { QChar(0xD6), QChar(0x99) }, { QChar(0xE5), QChar(0x86) }, { QChar(0xC5), QChar(0x8F) },
};

bool match(const QString &reply, const QString &pattern)
{
    QRegExp regExp;
    return DataParser::matchReply(reply, pattern, 0, regExp);
}

bool captureOne(const QString &reply, const QString &pattern, QString &value)
{
    QRegExp regExp;
    if (!DataParser::matchReply(reply, pattern, 1, regExp))
        return false;
    value = regExp.cap(1);
    return true;
}

bool parseDateTime(const QString &reply, const QString &pattern, QDateTime &dateTime)
{
    QRegExp regExp;
    if (!DataParser::matchReply(reply, pattern, 6, regExp))
        return false;
    int fields[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        fields[i] = regExp.cap(i + 1).toInt(&ok, 10);
        if (!ok)
            return false;
    }
    QTime time;
    time.setHMS(fields[3], fields[4], fields[5], 0);
    QDate date;
    date.setDate(fields[0], fields[1], fields[2]);
    dateTime = QDateTime(date, time, Qt::UTC);
    return true;
}

bool readHex(const QString &text, uint &number)
{
    bool ok = false;
    number = text.toUInt(&ok, 16);
    return ok;
}

// The device computes the CRC over its own bytes, before the letter codes became letters.
uint deviceChecksum(const QString &text)
{
    return Utils::checksum(DataParser::toDeviceText(text));
}

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

struct Landmark {
    QStringView text;
    int charsAfter;
};

// Where the text after the last landmark begins, each landmark found at least charsAfter
// characters after the one before; -1 when one is missing. The patterns hold every landmark as
// literal text, so a reply without them cannot match, and the costly match is not tried.
int afterLandmarks(const QString &reply, std::initializer_list<Landmark> landmarks, int from = 0)
{
    for (const Landmark &landmark : landmarks) {
        const int at = reply.indexOf(landmark.text, from, Qt::CaseInsensitive);
        if (at < 0)
            return -1;
        from = at + int(landmark.text.size()) + landmark.charsAfter;
    }
    return from;
}

// A landmark that holds a number, built without an allocation: the parsers run on every chunk.
class NumberedText
{
public:
    NumberedText(QStringView prefix, int number, QStringView suffix)
    {
        append(prefix);
        char16_t digits[12];
        int count = 0;
        unsigned magnitude = number < 0 ? 0u - unsigned(number) : unsigned(number);
        do {
            digits[count++] = char16_t(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (number < 0)
            digits[count++] = u'-';
        while (count > 0)
            text[size++] = digits[--count];
        append(suffix);
    }

    QStringView view() const { return QStringView(text, size); }

private:
    void append(QStringView part)
    {
        for (QChar c : part)
            text[size++] = char16_t(c.unicode());
    }

    char16_t text[48];
    int size = 0;
};

bool containsInOrder(const QString &reply, std::initializer_list<Landmark> landmarks)
{
    return afterLandmarks(reply, landmarks) >= 0;
}

// The landmarks, then the line break and the dollar sign of the next prompt.
bool containsBeforePrompt(const QString &reply, std::initializer_list<Landmark> landmarks)
{
    const int from = afterLandmarks(reply, landmarks);
    return from >= 0 && afterLandmarks(reply, { { u"\r\n", 0 }, { u"$", 0 } }, from) >= 0;
}

// A reply may hold an earlier answer to the same question in front of the one asked for last.
// The captures would then span both answers and never parse, so only the text from the last echo
// of the command on is read.
QString newestAnswer(const QString &reply, const QString &echoPattern)
{
    const int at = reply.lastIndexOf(QRegExp(echoPattern, Qt::CaseInsensitive));
    return at > 0 ? reply.mid(at) : reply;
}

QString replaced(QString text, bool toDevice)
{
    for (const LetterCode &entry : letterCodes) {
        if (toDevice)
            text.replace(entry.letter, entry.code);
        else
            text.replace(entry.code, entry.letter);
    }
    return text;
}

} // namespace

bool DataParser::matchReply(const QString &reply, const QString &pattern, int minCaptures, QRegExp &regExp)
{
    regExp.setCaseSensitivity(Qt::CaseInsensitive);
    regExp.setPattern(pattern);
    if (!regExp.exactMatch(reply))
        return false;
    if (regExp.indexIn(reply, 0) > 0)
        return true;
    return regExp.captureCount() >= minCaptures;
}

bool DataParser::parseModel(const QString &reply, QString &model)
{
    return containsInOrder(reply, { { u"Model: ", 0 }, { u"\r\nSerial:", 0 } })
        && captureOne(reply, QStringLiteral(".*Model: (.*)\r\nSerial:.*"), model);
}

bool DataParser::parseValue(const QString &name, const QString &reply, QString &value)
{
    // The text search is checked against the engine's case rules for Latin-1 text only.
    const bool latin1 = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() <= 0xff; });
    return containsBeforePrompt(
               reply, { { u"show:", 1 }, { latin1 ? QStringView(name) : QStringView(), 0 }, { u"=", 0 } })
        && captureOne(
               reply,
               QString(QStringLiteral(".*show\\:\\s%1=(.*)") + promptSuffix).arg(QRegExp::escape(name)),
               value);
}

bool DataParser::parseUnknownCommand(const QString &reply)
{
    return containsBeforePrompt(reply, { { u"Unknown command!", 0 } });
}

bool DataParser::parseUnknownParameter(const QString &reply)
{
    return containsInOrder(reply, { { u"show: Unknown parameter!", 0 } })
        && match(reply, QStringLiteral(".*show: Unknown parameter!.*"));
}

bool DataParser::parseSetValue(const QString &reply, QString &value)
{
    return containsBeforePrompt(reply, { { u"set:", 1 }, { u"=", 0 } })
        && captureOne(reply, QStringLiteral(".*set\\:\\s.*=(.*)") + promptSuffix, value);
}

bool DataParser::parseMeasurements(const QString &reply, QMap<QString, QString> &values)
{
    if (!containsBeforePrompt(reply, { { u"show: meas=", 0 } }))
        return false;
    QRegExp regExp;
    if (!matchReply(reply, QStringLiteral(".*show: meas=\"?([^\"]*)\"?") + promptSuffix, 1, regExp))
        return false;
    values.clear();
    const QStringList parts = regExp.cap(1).split(QLatin1Char(';'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (const QString &part : parts) {
        const QStringList pieces = part.split(QLatin1Char('='), Qt::KeepEmptyParts);
        if (pieces.size() < 2) {
            values.clear();
            return false;
        }
        values.insert(pieces.at(0), pieces.at(1));
    }
    return true;
}

bool DataParser::parseDate(const QString &reply, QDateTime &dateTime)
{
    return containsBeforePrompt(reply, { { u"-", 1 }, { u"-", 1 }, { u"T", 1 }, { u":", 1 }, { u":", 1 } })
        && parseDateTime(reply, QStringLiteral(".*(\\d+)-(\\d+)-(\\d+)T(\\d+):(\\d+):(\\d+)") + promptSuffix,
                         dateTime);
}

bool DataParser::parseDateUpdated(const QString &reply, QDateTime &dateTime)
{
    return containsInOrder(reply,
                           { { u"Date updated to ", 1 },
                             { u"-", 1 },
                             { u"-", 1 },
                             { u"T", 1 },
                             { u":", 1 },
                             { u":", 1 },
                             { u"\r\n", 0 } })
        && parseDateTime(reply,
                         QStringLiteral(".*Date updated to (\\d+)-(\\d+)-(\\d+)T(\\d+):(\\d+):(\\d+)\r\n.*"),
                         dateTime);
}

bool DataParser::parseLogCount(const QString &reply, int &count)
{
    if (!containsBeforePrompt(reply, { { u"\r\ncount=", 1 } }))
        return false;
    QRegExp regExp;
    if (!matchReply(reply, QStringLiteral(".*\r\ncount=(\\d+)") + promptSuffix, 1, regExp))
        return false;
    bool ok = false;
    const int number = regExp.cap(1).toInt(&ok, 10);
    if (ok)
        count = number;
    return ok;
}

bool DataParser::parseNoLogOption(const QString &reply)
{
    return containsBeforePrompt(reply, { { u"No LOG option installed!", 0 } })
        && match(reply, QStringLiteral(".*No LOG option installed!") + promptSuffix);
}

bool DataParser::parseLogErased(const QString &reply)
{
    return containsBeforePrompt(reply, { { u"Log", 1 }, { u"erased!", 0 } })
        && match(reply, QStringLiteral(".*Log\\serased\\!") + promptSuffix);
}

LogParseResult DataParser::parseLogTitles(const QString &reply, QStringList &titles)
{
    if (!containsInOrder(reply, { { u"$", 1 }, { u"log --read=0\r\n00000=", 0 }, { u"#", 2 } }))
        return LogParseResult::Incomplete;
    const QString echo = QStringLiteral("\\$\\s+log --read=0\r\n");
    QRegExp regExp;
    if (!matchReply(newestAnswer(reply, echo),
                    QStringLiteral(".*") + echo + QStringLiteral("00000=(.*)#(\\w\\w).*"), 2, regExp))
        return LogParseResult::Incomplete;
    uint crc = 0;
    if (!readHex(regExp.cap(2), crc))
        return LogParseResult::Incomplete;
    const QString data = regExp.cap(1);
    if (deviceChecksum(data) != crc)
        return LogParseResult::ChecksumMismatch;
    titles = data.split(QLatin1Char(','), Qt::KeepEmptyParts);
    return LogParseResult::Parsed;
}

LogParseResult DataParser::parseLogValue(const QString &reply, int index, QDateTime &time,
                                         QVector<double> &values)
{
    const NumberedText entryEcho(u"--read=", index, u"\r\n");
    if (!containsInOrder(reply, { { u"log", 1 }, { entryEcho.view(), 1 }, { u"=", 0 }, { u"#", 2 } }))
        return LogParseResult::Incomplete;
    const QString echo = QStringLiteral("log\\s--read=%1\r\n").arg(index);
    QRegExp regExp;
    if (!matchReply(newestAnswer(reply, echo),
                    QStringLiteral(".*") + echo + QStringLiteral("(\\d+)=(.*)#(\\w\\w).*"), 3, regExp))
        return LogParseResult::Incomplete;
    bool ok = false;
    if (regExp.cap(1).toInt(&ok, 10) != index || !ok)
        return LogParseResult::Incomplete;

    const QString data = regExp.cap(2);
    const QStringList pieces = data.split(QLatin1Char(','), Qt::KeepEmptyParts);
    values.clear();
    time = QDateTime::fromString(pieces.first(), Qt::ISODate);
    time.setTimeSpec(Qt::UTC);
    values.reserve(pieces.size() - 1);
    for (int i = 1; i < pieces.size(); ++i) {
        const double value = pieces.at(i).toDouble(&ok);
        if (!ok) {
            values.clear();
            return LogParseResult::Incomplete;
        }
        values.append(value);
    }

    uint crc = 0;
    if (!readHex(regExp.cap(3), crc))
        return LogParseResult::Incomplete;
    return deviceChecksum(data) == crc ? LogParseResult::Parsed : LogParseResult::ChecksumMismatch;
}

bool DataParser::parseWriteToEeprom(const QString &reply)
{
    return containsBeforePrompt(reply,
                                { { u"Writing", 1 },
                                  { u"configuration", 1 },
                                  { u"non-volatile", 1 },
                                  { u"memory...", 3 },
                                  { u"bytes", 1 },
                                  { u"written!", 0 } })
        && match(reply,
                 QStringLiteral(".*Writing\\scurrent\\sconfiguration\\sto\\snon-volatile\\smemory\\.\\.\\."
                                "\\s\\d+\\sbytes\\"
                                "swritten!")
                     + promptSuffix);
}

bool DataParser::parseFactoryReset(const QString &reply)
{
    return containsInOrder(reply,
                           { { u"Loading default configuration... OK!\r\nWrite the default configuration to "
                               u"non-volatile memory by using",
                               0 },
                             { u"command", 0 } })
        && match(reply,
                 QStringLiteral(
                     ".*Loading default configuration\\.\\.\\. OK!\r\nWrite the default configuration to "
                     "non-volatile memory by using.*command.*"));
}

bool DataParser::parseResetting(const QString &reply)
{
    return containsInOrder(reply, { { resetNotice, 0 } })
        && match(reply, QStringLiteral(".*Reseting device in 5 seconds.*"));
}

int DataParser::resetNoticeEnd(const QString &reply)
{
    const int at = reply.indexOf(resetNotice, 0, Qt::CaseInsensitive);
    return at < 0 ? -1 : at + int(resetNotice.size());
}

bool DataParser::parseSelfTest(const QString &reply)
{
    // The alternations of this pattern make the engine slow on long replies, and the reply
    // grows with every chunk of the banner: try it only once every landmark is there.
    if (!containsInOrder(reply,
                         { { u"Performing selftest", 3 },
                           { u"All tests passed", 1 },
                           { u"Keldane Zeltra", 0 },
                           { u"\r\nCompiled on ", 0 },
                           { u"\r\nCopyright ", 0 } }))
        return false;
    return match(
        reply,
        QStringLiteral(".*Performing selftest...((.|\r\n)*)All tests passed.((.|\r\n)*)Keldane Zeltra.*\r\n"
                       "Compiled on .*\r\nCopyright .*"));
}

bool DataParser::parseEepromBlock(const QString &reply, quint16 blockIndex, QByteArray &data)
{
    const NumberedText blockEcho(u"", blockIndex, u"\r\n");
    if (!containsInOrder(
            reply,
            { { u"eeprom", 1 }, { u"--read_block", 1 }, { blockEcho.view(), 0 }, { u"\r\nDone\r\n", 0 } }))
        return false;
    QRegExp regExp;
    if (!matchReply(reply,
                    QStringLiteral(".*eeprom\\s--read_block\\s%1\r\n(.*)\r\nDone\r\n.*").arg(blockIndex), 1,
                    regExp))
        return false;
    const QString dump = regExp.cap(1);
    const QString pairs = dump.left(dump.size() & ~1);
    if (!std::all_of(pairs.cbegin(), pairs.cend(), isHexDigit)) {
        data.clear();
        return false;
    }
    data.append(QByteArray::fromHex(pairs.toLatin1()));
    return true;
}

bool DataParser::parseEepromBlockWritten(const QString &reply)
{
    return containsInOrder(reply, { { u"\r\nPlease input 64 bytes\r\n\r\nDone\r\n", 0 } })
        && match(reply, QStringLiteral(".*\r\nPlease input 64 bytes\r\n\r\nDone\r\n.*"));
}

bool DataParser::parseBootPrompt(const QString &reply)
{
    // Whatever follows in the same read (a line end, noise) must not hide it; "reboot" is no prompt.
    static const QRegularExpression prompt(QStringLiteral("\\bBOOT\\b"), QRegularExpression::CaseInsensitiveOption);
    return reply.contains(prompt);
}

bool DataParser::parseFirmwareBlockAccepted(const QString &reply)
{
    return reply.size() == 1 && match(reply, QStringLiteral("\\*"));
}

bool DataParser::parseFirmwareBlockFailed(const QString &reply)
{
    return reply.size() == 1 && match(reply, QStringLiteral("!"));
}

bool DataParser::parseFirmwareDone(const QString &reply)
{
    return reply.startsWith(QLatin1Char('.')) && match(reply, QStringLiteral("\\..*"));
}

QString DataParser::toDeviceText(const QString &text)
{
    return replaced(text, true);
}

QString DataParser::fromDeviceText(const QString &text)
{
    return replaced(text, false);
}
