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

// A letter and the one character that stands for it in device text; replaced() swaps them in
// either direction.
struct LetterCode {
    QChar letter;
    QChar code;
};

// Code page 437 positions of the letters, in the order the replacements are made.
constexpr QStringView resetNotice = u"Reseting device in 5 seconds";

// Code page 437 positions of the letters, in the order the replacements are made.
const LetterCode letterCodes[] = {
    { QChar(0xE4), QChar(0x84) }, { QChar(0xF6), QChar(0x94) }, { QChar(0xC4), QChar(0x8E) },
    { QChar(0xD6), QChar(0x99) }, { QChar(0xE5), QChar(0x86) }, { QChar(0xC5), QChar(0x8F) },
};

bool match(const QString &reply, const QString &pattern)
{
    QRegExp regExp;
    return DataParser::matchReply(reply, pattern, 0, regExp);
}

// Writes value only on a match, so a failed try leaves the caller's text as it was.
bool captureOne(const QString &reply, const QString &pattern, QString &value)
{
    QRegExp regExp;
    if (!DataParser::matchReply(reply, pattern, 1, regExp))
        return false;
    value = regExp.cap(1);
    return true;
}

// Reads the six captures as year, month, day, hour, minute and second in UTC. A number too large
// for an int fails the parse and leaves dateTime untouched.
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

// The log patterns capture the CRC as any two word characters, so text such as "zz" gets this far
// and is turned down here.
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

// The engine's case rule (lower case), without a library call for the ASCII the shell speaks.
char16_t folded(QChar c)
{
    const char16_t code = c.unicode();
    if (code < 0x80)
        return code >= u'A' && code <= u'Z' ? char16_t(code + 0x20) : code;
    return c.toLower().unicode();
}

bool startsWithFolded(QStringView text, int at, QStringView landmark)
{
    if (at < 0 || at + landmark.size() > text.size())
        return false;
    for (int i = 0; i < int(landmark.size()); ++i) {
        if (folded(text[at + i]) != folded(landmark[i]))
            return false;
    }
    return true;
}

// Case-blind search; -1 when the landmark does not start at or after from.
int indexOfFolded(QStringView text, QStringView landmark, int from)
{
    if (landmark.isEmpty())
        return from <= text.size() ? from : -1;
    const char16_t first = folded(landmark[0]);
    for (int at = from; at + landmark.size() <= text.size(); ++at) {
        if (folded(text[at]) == first && startsWithFolded(text, at, landmark))
            return at;
    }
    return -1;
}

// The last match starting at or before from.
int lastIndexOfFolded(QStringView text, QStringView landmark, int from)
{
    if (landmark.isEmpty())
        return std::min(from, int(text.size()));
    const char16_t first = folded(landmark[0]);
    for (int at = std::min(from, int(text.size() - landmark.size())); at >= 0; --at) {
        if (folded(text[at]) == first && startsWithFolded(text, at, landmark))
            return at;
    }
    return -1;
}

// Where an answer's text ends: the last line break that the next prompt's dollar sign follows.
// Every greedy pattern ending in the prompt ends its capture there.
int answerEnd(const QString &reply)
{
    const int dollar = reply.lastIndexOf(QLatin1Char('$'));
    return dollar < 2 ? -1 : reply.lastIndexOf(QLatin1String("\r\n"), dollar - 2);
}

bool isSpaceAt(const QString &text, int at)
{
    return at < text.size() && text.at(at).isSpace();
}

// The line of "show: meas=" that starts at from, with or without its quotes, as the greedy pattern
// takes it: the longest run without quotes that a line end and the next prompt follow.
bool measurementLine(const QString &reply, int from, int end, QStringView &line)
{
    const auto lineFrom = [&](int start) {
        int quote = reply.indexOf(QLatin1Char('"'), start);
        if (quote < 0)
            quote = reply.size();
        if (quote < reply.size() && quote + 1 <= end && QStringView(reply).mid(quote + 1, 2) == u"\r\n") {
            line = QStringView(reply).mid(start, quote - start);
            return true;
        }
        // A negative start would search from the end.
        const int limit = std::min(quote - 2, end);
        const int lineEnd = limit < start ? -1 : reply.lastIndexOf(QLatin1String("\r\n"), limit);
        if (lineEnd < start)
            return false;
        line = QStringView(reply).mid(start, lineEnd - start);
        return true;
    };
    return (from < reply.size() && reply.at(from) == QLatin1Char('"') && lineFrom(from + 1))
        || lineFrom(from);
}

bool splitMeasurements(QStringView line, QMap<QString, QString> &values)
{
    values.clear();
    for (int from = 0;;) {
        int stop = int(line.indexOf(QLatin1Char(';'), from));
        if (stop < 0)
            stop = int(line.size());
        const QStringView part = line.mid(from, stop - from);
        const int equals = int(part.indexOf(QLatin1Char('=')));
        if (equals < 0) {
            values.clear();
            return false;
        }
        int valueEnd = int(part.indexOf(QLatin1Char('='), equals + 1));
        if (valueEnd < 0)
            valueEnd = int(part.size());
        values.insert(part.left(equals).toString(), part.mid(equals + 1, valueEnd - equals - 1).toString());
        if (stop == line.size())
            return true;
        from = stop + 1;
    }
}

// Literal text and the least number of characters the pattern needs after it, for example 1 for \s
// or \d+.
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
        const int at = indexOfFolded(reply, landmark.text, from);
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
        // Negating as unsigned also works for the lowest int, whose positive counterpart does not
        // fit an int.
        unsigned magnitude = number < 0 ? 0u - unsigned(number) : unsigned(number);
        // Digits come out lowest first and are copied backwards below: -40 is stored as '0', '4',
        // '-' and written as "-40". The body runs at least once, so 0 yields "0".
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

    // Points into this object, so the NumberedText must outlive the search; the parsers keep it in
    // a local variable.
    QStringView view() const { return QStringView(text, size); }

private:
    void append(QStringView part)
    {
        for (QChar c : part)
            text[size++] = char16_t(c.unicode());
    }

    // Prefix, number and suffix must fit in here together. The longest use, "--read=" with an int
    // and a line break, takes at most 7 + 11 + 2 = 20 characters.
    char16_t text[48];
    int size = 0;
};

// A cheap test to run before a regular expression: false rules a match out, true only makes one
// possible.
bool containsInOrder(const QString &reply, std::initializer_list<Landmark> landmarks)
{
    return afterLandmarks(reply, landmarks) >= 0;
}

// The landmarks, then the line break and the dollar sign of the next prompt.
bool containsBeforePrompt(const QString &reply, std::initializer_list<Landmark> landmarks)
{
    // The prompt is searched for behind the last landmark, so the dollar sign in front of the
    // echoed command does not count as the next prompt.
    const int from = afterLandmarks(reply, landmarks);
    return from >= 0 && afterLandmarks(reply, { { u"\r\n", 0 }, { u"$", 0 } }, from) >= 0;
}

// A reply may hold an earlier answer to the same question in front of the one asked for last.
// The captures would then span both answers and never parse, so only the text from the last echo
// of the command on is read.
QString newestAnswer(const QString &reply, const QString &echoPattern)
{
    const int at = reply.lastIndexOf(QRegExp(echoPattern, Qt::CaseInsensitive));
    // At 0 the reply already starts with the newest echo; at -1 there is none, and the whole reply
    // is left for the pattern to judge.
    return at > 0 ? reply.mid(at) : reply;
}

QChar replacedLetter(QChar c, bool toDevice)
{
    if (c.unicode() < 0x80)
        return c;
    for (const LetterCode &entry : letterCodes) {
        if (c == (toDevice ? entry.letter : entry.code))
            return toDevice ? entry.code : entry.letter;
    }
    return c;
}

// One pass, and none at all over text without letters to replace: it runs on every chunk read.
QString replaced(QString text, bool toDevice)
{
    const auto first = std::find_if(text.cbegin(), text.cend(),
                                    [toDevice](QChar c) { return replacedLetter(c, toDevice) != c; });
    if (first == text.cend())
        return text;
    // Counted before the write access detaches the text.
    const int from = int(first - text.cbegin());
    for (QChar *c = text.data() + from, *end = text.data() + text.size(); c != end; ++c)
        *c = replacedLetter(*c, toDevice);
    return text;
}

} // namespace

bool DataParser::matchReply(const QString &reply, const QString &pattern, int minCaptures, QRegExp &regExp)
{
    regExp.setCaseSensitivity(Qt::CaseInsensitive);
    regExp.setPattern(pattern);
    return regExp.exactMatch(reply) && regExp.captureCount() >= minCaptures;
}

// The Serial line behind the model shows that the model text is complete, so there is no wait for
// the next prompt.
bool DataParser::parseModel(const QString &reply, QString &model)
{
    return containsInOrder(reply, { { u"Model: ", 0 }, { u"\r\nSerial:", 0 } })
        && captureOne(reply, QStringLiteral(".*Model: (.*)\r\nSerial:.*"), model);
}

// The newest answer, case-blind: the last echo of the name that a line end and the prompt follow.
// An earlier answer in front of it, whole or cut short, would otherwise end up in the value.
bool DataParser::parseValue(const QString &name, const QString &reply, QString &value)
{
    const int end = answerEnd(reply);
    int found = -1;
    for (int at = indexOfFolded(reply, u"show:", 0); at >= 0 && end >= 0;
         at = indexOfFolded(reply, u"show:", at + 1)) {
        const int nameAt = at + 6;
        const int valueAt = nameAt + name.size() + 1;
        if (valueAt > end)
            break;
        if (isSpaceAt(reply, at + 5) && startsWithFolded(reply, nameAt, name)
            && reply.at(valueAt - 1) == QLatin1Char('='))
            found = valueAt;
    }
    if (found < 0)
        return false;
    value = reply.mid(found, end - found);
    return true;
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

// Accepts any name in front of the equals sign and does not report it; the caller has to know
// which value it set.
bool DataParser::parseSetValue(const QString &reply, QString &value)
{
    return containsBeforePrompt(reply, { { u"set:", 1 }, { u"=", 0 } })
        && captureOne(reply, QStringLiteral(".*set\\:\\s.*=(.*)") + promptSuffix, value);
}

bool DataParser::parseMeasurements(const QString &reply, QMap<QString, QString> &values)
{
    constexpr QStringView echo = u"show: meas=";
    const int end = answerEnd(reply);
    if (end < 0)
        return false;
    QStringView line;
    for (int at = lastIndexOfFolded(reply, echo, end); at >= 0; at = lastIndexOfFolded(reply, echo, at - 1)) {
        if (measurementLine(reply, at + int(echo.size()), end, line))
            return splitMeasurements(line, values);
    }
    return false;
}

bool DataParser::parseDate(const QString &reply, QDateTime &dateTime)
{
    // Only the separators are landmarks; each asks for one character after it, the least that \d+
    // can take.
    return containsBeforePrompt(reply, { { u"-", 1 }, { u"-", 1 }, { u"T", 1 }, { u":", 1 }, { u":", 1 } })
        && parseDateTime(reply, QStringLiteral(".*(\\d+)-(\\d+)-(\\d+)T(\\d+):(\\d+):(\\d+)") + promptSuffix,
                         dateTime);
}

// Unlike parseDate, this is satisfied with the line break after the seconds and does not wait for
// the prompt.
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
    // The pattern lets through digits that do not fit an int; the conversion then fails and count
    // keeps its old value.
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

// Entry 0 of the log holds the column titles, separated by commas. The text between "00000=" and
// "#" is covered by the two hex digits after it, and titles changes only when they agree.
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
    // The device may pad the number: 00007 is read in base 10 as 7. A failed conversion yields 0,
    // so without the test of ok it would pass for entry 0.
    if (regExp.cap(1).toInt(&ok, 10) != index || !ok)
        return LogParseResult::Incomplete;

    const QString data = regExp.cap(2);
    const QStringList pieces = data.split(QLatin1Char(','), Qt::KeepEmptyParts);
    values.clear();
    // Splitting yields at least one piece even for empty text, so first() is always valid here.
    time = QDateTime::fromString(pieces.first(), Qt::ISODate);
    // Labels the time as UTC without shifting it: 03:04:05 stays 03:04:05.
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
    // time and values are filled in by now, so after a mismatch they hold the damaged entry and
    // must not be used.
    return deviceChecksum(data) == crc ? LogParseResult::Parsed : LogParseResult::ChecksumMismatch;
}

bool DataParser::parseWriteToEeprom(const QString &reply)
{
    // The 3 after "memory..." covers the shortest text the pattern allows there: a space, one
    // digit and a space.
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
    // The dots after "selftest" are not escaped, so they stand for any three characters, just as
    // the landmark above asks for three.
    return match(
        reply,
        QStringLiteral(".*Performing selftest...((.|\r\n)*)All tests passed.((.|\r\n)*)Keldane Zeltra.*\r\n"
                       "Compiled on .*\r\nCopyright .*"));
}

// The newest dump of the block, case-blind, up to the last "Done".
bool DataParser::parseEepromBlock(const QString &reply, quint16 blockIndex, QByteArray &data)
{
    const int done = lastIndexOfFolded(reply, u"\r\nDone\r\n", reply.size());
    const NumberedText blockEcho(u"", blockIndex, u"\r\n");
    int found = -1;
    for (int at = indexOfFolded(reply, u"eeprom", 0); at >= 0 && done >= 0;
         at = indexOfFolded(reply, u"eeprom", at + 1)) {
        const int indexAt = at + 20;
        const int dumpAt = indexAt + int(blockEcho.view().size());
        if (dumpAt > done)
            break;
        if (isSpaceAt(reply, at + 6) && startsWithFolded(reply, at + 7, u"--read_block")
            && isSpaceAt(reply, at + 19)
            && QStringView(reply).mid(indexAt, blockEcho.view().size()) == blockEcho.view())
            found = dumpAt;
    }
    if (found < 0)
        return false;
    const QStringView dump = QStringView(reply).mid(found, done - found);
    const QStringView pairs = dump.left(dump.size() & ~1);
    if (!std::all_of(pairs.cbegin(), pairs.cend(), isHexDigit)) {
        data.clear();
        return false;
    }
    data.append(QByteArray::fromHex(pairs.toLatin1()));
    return true;
}

// "Done" has to follow the request for input, so the request alone does not count as a finished
// write.
bool DataParser::parseEepromBlockWritten(const QString &reply)
{
    return containsInOrder(reply, { { u"\r\nPlease input 64 bytes\r\n\r\nDone\r\n", 0 } })
        && match(reply, QStringLiteral(".*\r\nPlease input 64 bytes\r\n\r\nDone\r\n.*"));
}

bool DataParser::parseBootPrompt(const QString &reply)
{
    // Whatever follows in the same read (a line end, noise) must not hide it; "reboot" is no prompt.
    static const QRegularExpression prompt(QStringLiteral("\\bBOOT\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return reply.contains(prompt);
}

// The reply must be this one character, so two marks collected together are not recognised; each
// block needs a reply that starts empty.
bool DataParser::parseFirmwareBlockAccepted(const QString &reply)
{
    return reply.size() == 1 && match(reply, QStringLiteral("\\*"));
}

bool DataParser::parseFirmwareBlockFailed(const QString &reply)
{
    return reply.size() == 1 && match(reply, QStringLiteral("!"));
}

// Only the first character counts here, so the dot may already have more text behind it.
bool DataParser::parseFirmwareDone(const QString &reply)
{
    return reply.startsWith(QLatin1Char('.')) && match(reply, QStringLiteral("\\..*"));
}

// Undoes fromDeviceText for the letters in the table and leaves other characters alone.
// deviceChecksum depends on this to get back the characters the device summed.
QString DataParser::toDeviceText(const QString &text)
{
    return replaced(text, true);
}

QString DataParser::fromDeviceText(const QString &text)
{
    return replaced(text, false);
}
