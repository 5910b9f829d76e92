// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/utils.h"
#include "serial/dataparser.h"

#include <QRegExp>
#include <QtTest>

#include <functional>
#include <random>

namespace
{

using Recogniser = std::function<bool(const QString &)>;

// Most operations take a reply as complete only once this has arrived. It brings its own line
// break, so it is added straight after the last line of a reply.
const QString prompt = QStringLiteral("\r\n$ ");

// The echo and the reset notice come in front, as in a real restart, and the caller chooses what
// stands between the start of the self test and its result. That is the place where a reply can
// become very long.
QString selfTestBanner(const QString &between)
{
    return QStringLiteral("reboot --really\r\nReseting device in 5 seconds\r\nPerforming selftest...\r\n")
        + between
        + QStringLiteral("All tests passed.\r\n\r\nKeldane Zeltra ZT-200\r\nCompiled on Mar  4 2019\r\n"
                         "Copyright (c) Keldane\r\n");
}

// Every parse operation, reduced to whether it recognised the reply.
QMap<QString, Recogniser> allRecognisers()
{
    // These are only starting values. Each lambda captures by value and, being mutable, writes to
    // its own copy, so it can be called after this function has returned. Capturing by reference
    // would leave it writing to variables that are gone.
    QString text;
    QMap<QString, QString> map;
    QDateTime time;
    int count = 0;
    QStringList titles;
    QVector<double> values;
    QByteArray bytes;
    // Incomplete and ChecksumMismatch both count as not recognised here; logTitles() and
    // logValue() tell them apart.
    auto parsed = [](LogParseResult result) { return result == LogParseResult::Parsed; };
    // The keys are the operation names used in the rows of recognisers_data(). Three operations
    // are asked for something fixed, namely the value "co2", log entry 5 and EEPROM block 3, so a
    // reply meant to be recognised has to carry the same.
    return {
        { "model", [=](const QString &r) mutable { return DataParser::parseModel(r, text); } },
        { "value", [=](const QString &r) mutable { return DataParser::parseValue("co2", r, text); } },
        { "unknownParameter", DataParser::parseUnknownParameter },
        { "setValue", [=](const QString &r) mutable { return DataParser::parseSetValue(r, text); } },
        { "measurements", [=](const QString &r) mutable { return DataParser::parseMeasurements(r, map); } },
        { "date", [=](const QString &r) mutable { return DataParser::parseDate(r, time); } },
        { "dateUpdated", [=](const QString &r) mutable { return DataParser::parseDateUpdated(r, time); } },
        { "logCount", [=](const QString &r) mutable { return DataParser::parseLogCount(r, count); } },
        { "noLogOption", DataParser::parseNoLogOption },
        { "logErased", DataParser::parseLogErased },
        { "logTitles",
          [=](const QString &r) mutable { return parsed(DataParser::parseLogTitles(r, titles)); } },
        { "logValue",
          [=](const QString &r) mutable { return parsed(DataParser::parseLogValue(r, 5, time, values)); } },
        { "writeToEeprom", DataParser::parseWriteToEeprom },
        { "factoryReset", DataParser::parseFactoryReset },
        { "resetting", DataParser::parseResetting },
        { "selfTest", DataParser::parseSelfTest },
        { "eepromBlock",
          [=](const QString &r) mutable { return DataParser::parseEepromBlock(r, 3, bytes); } },
        { "eepromBlockWritten", DataParser::parseEepromBlockWritten },
        { "bootPrompt", DataParser::parseBootPrompt },
        { "firmwareBlockAccepted", DataParser::parseFirmwareBlockAccepted },
        { "firmwareBlockFailed", DataParser::parseFirmwareBlockFailed },
        { "firmwareDone", DataParser::parseFirmwareDone },
    };
}

// The checksum on the line has two digits, so a small one needs its leading zero: 5 becomes "05".
QString hex(quint8 value)
{
    return QString::number(value, 16).rightJustified(2, QLatin1Char('0'));
}

// The CRC as the device computes it, over the bytes it puts on the line.
QString wireCrc(const QByteArray &wire)
{
    // It takes bytes and not a QString because the result depends on how letters are coded, and
    // the device uses one byte for each.
    return hex(
        Utils::crc8(reinterpret_cast<const std::uint8_t *>(wire.constData()), std::size_t(wire.size())));
}

// Builds text from the device's letter codes, one character per code: 0x84 stays the character
// with that number and does not become "ä". Written as a literal it would be hard to see which
// form is meant.
QString characters(std::initializer_list<ushort> codes)
{
    QString text;
    for (ushort code : codes)
        text.append(QChar(code));
    return text;
}

// The index goes only into the echoed command; the caller writes the entry number into the line,
// so the two can be made to differ. Prompts at both ends let replies be joined to imitate a
// command that was sent again.
QString logReply(int index, const QString &line)
{
    return QStringLiteral("\r\n$ log --read=%1\r\n").arg(index) + line + prompt;
}

} // namespace

// Needed for a column of this type in the log tests, and it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(LogParseResult)

class TestDataParser : public QObject
{
    Q_OBJECT
private slots:
    void matchReply_data();
    void matchReply();
    void recognisers_data();
    void recognisers();
    void captures_data();
    void captures();
    void measurements_data();
    void measurements();
    void dates_data();
    void dates();
    void logCount_data();
    void logCount();
    void logTitles_data();
    void logTitles();
    void logValue_data();
    void logValue();
    void eepromBlock_data();
    void eepromBlock();
    void deviceText_data();
    void deviceText();
    void hostileInput_data();
    void hostileInput();
};

void TestDataParser::matchReply_data()
{
    // The capture column tells null from empty: a null QString means that the capture is not
    // looked at.
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("minCaptures");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<QString>("capture");
    QTest::newRow("whole reply") << "Model: x"
                                 << "model: (.*)" << 1 << true << "x";
    // The line break at the end is not covered by the pattern, so the match has to span the whole
    // reply. The row before shows that case does not matter, as "model" matches "Model".
    QTest::newRow("only part of the reply") << "Model: x\r\n"
                                            << "model: (x)" << 1 << false << QString();
    // The text does match, but it yields one capture where two are asked for. The result is false,
    // yet the expression still holds "b".
    QTest::newRow("fewer captures than asked") << "ab"
                                               << "a(b)" << 2 << false << "b";
    QTest::newRow("no captures needed") << "ab"
                                        << "ab" << 0 << true << QString();
}

void TestDataParser::matchReply()
{
    QFETCH(QString, reply);
    QFETCH(QString, pattern);
    QFETCH(int, minCaptures);
    QFETCH(bool, matches);
    QFETCH(QString, capture);
    QRegExp regExp;
    QCOMPARE(DataParser::matchReply(reply, pattern, minCaptures, regExp), matches);
    // With isEmpty() a row could no longer ask for a capture that is there but empty.
    if (!capture.isNull())
        QCOMPARE(regExp.cap(1), capture);
}

void TestDataParser::recognisers_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("recognised");

    // Both texts stop before the line break, so that a row can add the prompt, a bare line break
    // or nothing.
    const QString eeprom
        = "write --really\r\nWriting current configuration to non-volatile memory... 512 bytes written!";
    const QString factory
        = "\r\ninitconf --really\r\nLoading default configuration... OK!\r\n"
          "Write the default configuration to non-volatile memory by using the 'write' command.";
    QTest::newRow("unknown parameter") << "unknownParameter"
                                       << "\r\nshow foo\r\nshow: Unknown parameter!\r\n"
                                       << true;
    QTest::newRow("no log option") << "noLogOption"
                                   << "log --count\r\nNo LOG option installed!" + prompt << true;
    // All the words are there, but without the prompt the device may still be sending. Taking the
    // reply now would leave the prompt to be read as part of the next answer.
    QTest::newRow("no log option, no prompt yet") << "noLogOption"
                                                  << "log --count\r\nNo LOG option installed!\r\n"
                                                  << false;
    QTest::newRow("log erased") << "logErased"
                                << "log --erase\r\nLog erased!" + prompt << true;
    QTest::newRow("log erased, no prompt yet") << "logErased"
                                               << "log --erase\r\nLog erased!" << false;
    QTest::newRow("eeprom written") << "writeToEeprom" << eeprom + prompt << true;
    // The parser ignores case, so the same reply in capitals has to pass.
    QTest::newRow("eeprom written, capitals") << "writeToEeprom" << eeprom.toUpper() + prompt << true;
    QTest::newRow("eeprom written, no prompt yet") << "writeToEeprom" << eeprom + "\r\n" << false;
    QTest::newRow("factory reset") << "factoryReset" << factory + prompt << true;
    // 60 characters reach just past the first message: 21 for the echo and its line breaks, 36 for
    // the message up to "OK!", 2 for the line break and the "W" of the next line. The "OK!" alone
    // must not count as the whole reply.
    QTest::newRow("factory reset, half") << "factoryReset" << factory.left(60) << false;
    QTest::newRow("reset notice") << "resetting"
                                  << "reboot --really\r\nReseting device in 5 seconds\r\n"
                                  << true;
    // The device writes "Reseting" with one t, and only that spelling is recognised. Correcting it
    // in the parser would break the recognition.
    QTest::newRow("reset notice, other spelling") << "resetting"
                                                  << "Resetting device in 5 seconds" << false;
    QTest::newRow("banner") << "selfTest" << selfTestBanner("Checking sensors... OK\r\n") << true;
    QTest::newRow("banner, capitals") << "selfTest" << selfTestBanner("\r\n").toUpper() << true;
    // Puts 65536 characters between the start of the self test and its result; the banner must
    // still be found.
    QTest::newRow("banner, long") << "selfTest" << selfTestBanner(QString("\r\n").repeated(32768)) << true;
    // Nothing stands between the parts but what the pattern insists on, so a stricter pattern
    // would fail here first.
    QTest::newRow("banner, tightest")
        << "selfTest"
        << "Performing selftest...All tests passed.Keldane Zeltra\r\nCompiled on \r\nCopyright " << true;
    QTest::newRow("banner without copyright")
        << "selfTest" << selfTestBanner("\r\n").section("Copyright", 0, 0) << false;
    // In the tightest banner above, dots follow "selftest"; here the result comes straight after
    // the word, and that is refused.
    QTest::newRow("banner, nothing after selftest")
        << "selfTest"
        << "Performing selftestAll tests passed.\r\nKeldane Zeltra\r\nCompiled on x\r\nCopyright y" << false;
    // A restart sends this notice well before the banner, so taking one for the other would end
    // the wait too early.
    QTest::newRow("reset notice is not the banner") << "selfTest"
                                                    << "reboot --really\r\nReseting device in 5 seconds\r\n"
                                                    << false;
    QTest::newRow("block written") << "eepromBlockWritten"
                                   << "x\r\nPlease input 64 bytes\r\n\r\nDone\r\n"
                                   << true;
    QTest::newRow("block written, no done yet") << "eepromBlockWritten"
                                                << "x\r\nPlease input 64 bytes\r\n"
                                                << false;
    QTest::newRow("boot prompt") << "bootPrompt"
                                 << "\r\nBOOT" << true;
    QTest::newRow("boot prompt, more after it") << "bootPrompt"
                                                << "\r\nBOOT\r\n"
                                                << true;
    // The prompt may come after other text, so it is searched for and not expected at the start.
    QTest::newRow("boot prompt after the reset notice")
        << "bootPrompt" << "Reseting device in 5 seconds\r\n\r\nKeldane loader 1.3\r\nBOOT" << true;
    // The echoed command contains the letters "boot" inside another word. Taking them for the
    // prompt would start a transfer before the boot loader is there.
    QTest::newRow("echo of reboot") << "bootPrompt" << "reboot --really\r\n" << false;
    QTest::newRow("half a prompt") << "bootPrompt" << "\r\nBOO" << false;
    QTest::newRow("asterisk") << "firmwareBlockAccepted"
                              << "*" << true;
    // The asterisk has to be the entire reply; the exclamation mark below follows the same rule.
    QTest::newRow("two asterisks") << "firmwareBlockAccepted"
                                   << "**" << false;
    QTest::newRow("asterisk and line break") << "firmwareBlockAccepted"
                                             << "*\r\n"
                                             << false;
    QTest::newRow("exclamation mark") << "firmwareBlockFailed"
                                      << "!" << true;
    QTest::newRow("exclamation mark twice") << "firmwareBlockFailed"
                                            << "!!" << false;
    QTest::newRow("full stop") << "firmwareDone"
                               << "." << true;
    // The full stop is different: it has to come first, but anything may follow it, since the
    // device goes straight on with its start-up text.
    QTest::newRow("full stop and more") << "firmwareDone"
                                        << ".\r\nBooting" << true;
    QTest::newRow("full stop later") << "firmwareDone"
                                     << "*." << false;

    // The least text each pattern accepts: every quick check in front of a pattern must let it by.
    const std::pair<const char *, QString> tightest[] = {
        { "model", "Model: \r\nSerial:" },
        { "value", "show:\tco2=\r\n$" },
        { "unknownParameter", "show: Unknown parameter!" },
        { "setValue", "set: =\r\n$" },
        { "measurements", "show: meas=a=\r\n$" },
        { "date", "1-1-1t1:1:1\r\n$" },
        { "dateUpdated", "Date updated to 1-1-1T1:1:1\r\n" },
        { "logCount", "\r\ncount=1\r\n$" },
        { "noLogOption", "No LOG option installed!\r\n$" },
        { "logErased", "Log\terased!\r\n$" },
        { "logTitles", "$\tlog --read=0\r\n00000=#00" },
        { "logValue", "log\t--read=5\r\n5=#00" },
        { "writeToEeprom", "Writing current configuration to non-volatile memory... 1 bytes written!\r\n$" },
        { "factoryReset",
          "Loading default configuration... OK!\r\nWrite the default configuration to "
          "non-volatile memory by usingcommand" },
        { "resetting", "Reseting device in 5 seconds" },
        { "eepromBlock", "eeprom --read_block 3\r\n\r\nDone\r\n" },
        { "eepromBlockWritten", "\r\nPlease input 64 bytes\r\n\r\nDone\r\n" },
        { "bootPrompt", "boot" },
    };
    // Makes three rows of each entry: as it stands, in capitals, and without its last character.
    // The last one must fail, which proves that the entry is no longer than needed at its end. The
    // "#00" of the two log entries is the checksum of no text at all.
    for (const auto &[operation, reply] : tightest) {
        QTest::addRow("%s, tightest", operation) << QString(operation) << reply << true;
        QTest::addRow("%s, tightest, capitals", operation) << QString(operation) << reply.toUpper() << true;
        QTest::addRow("%s, tightest, last character missing", operation)
            << QString(operation) << reply.chopped(1) << false;
    }
    // All the words are there in the wrong order: the serial has to come after the model.
    QTest::newRow("model, serial before model") << "model"
                                                << "\r\nSerial: Model: x" << false;
    QTest::newRow("value, no space after show") << "value"
                                                << "show:co2=1\r\n$" << false;
    // The prompt counts only behind the date; one in front belongs to the command before.
    QTest::newRow("date, prompt before the date") << "date"
                                                  << "\r\n$1-1-1T1:1:1" << false;
}

void TestDataParser::recognisers()
{
    QFETCH(QString, operation);
    QFETCH(QString, reply);
    QFETCH(bool, recognised);
    // An operation name missing from the map gives an empty std::function, and calling that
    // throws, so a misspelt row does not pass unnoticed.
    QCOMPARE(allRecognisers().value(operation)(reply), recognised);
}

void TestDataParser::captures_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("value");

    // Stands for "not recognised" in the value column and is also what the output holds
    // beforehand, so a refused reply has to leave the output alone.
    const QString untouched = QStringLiteral("untouched");
    QTest::newRow("model") << "model" << QString() << "\r\nshow unit\r\nModel: ZT-200\r\nSerial: 123" + prompt
                           << "ZT-200";
    QTest::newRow("model, capitals") << "model" << QString() << "\r\nMODEL: ZT-200\r\nSERIAL: 123"
                                     << "ZT-200";
    // Without the line of the serial the model could still be cut short, so the parser waits for
    // it.
    QTest::newRow("model, no serial yet") << "model" << QString() << "\r\nModel: ZT-200\r\n" << untouched;
    QTest::newRow("value") << "value"
                           << "swver"
                           << "\r\nshow swver\r\nshow: swver=1.2.3" + prompt << "1.2.3";
    QTest::newRow("value, no prompt yet") << "value"
                                          << "swver"
                                          << "\r\nshow swver\r\nshow: swver=1.2.3\r\n"
                                          << untouched;
    QTest::newRow("value, other name") << "value"
                                       << "swver"
                                       << "show: hwver=2" + prompt << untouched;
    // Parameter names go into a pattern but have to be taken literally. Unescaped, "a+b" would
    // mean one or more a and then b: it would miss this reply and match the "aab" further down.
    QTest::newRow("name with plus") << "value"
                                    << "a+b"
                                    << "show: a+b=5" + prompt << "5";
    QTest::newRow("name with parentheses") << "value"
                                           << "x(1)"
                                           << "show: x(1)=6" + prompt << "6";
    QTest::newRow("name with full stop") << "value"
                                         << "pm2.5"
                                         << "show: pm2.5=7" + prompt << "7";
    // Here an unescaped full stop would match the x and hand over the value of another parameter.
    QTest::newRow("full stop is no wildcard") << "value"
                                              << "pm2.5"
                                              << "show: pm2x5=7" + prompt << untouched;
    QTest::newRow("plus is no repetition") << "value"
                                           << "a+b"
                                           << "show: aab=5" + prompt << untouched;
    // Both answers are complete, and the later one counts. After a command was sent again, the
    // first value may be out of date.
    QTest::newRow("value, an earlier answer in front")
        << "value"
        << "swver"
        << "show: swver=1" + prompt + "show swver\r\nshow: swver=2" + prompt << "2";
    // The first answer broke off after "1" with no line break. The value must be "2", not the "1"
    // with the rest of the text behind it.
    QTest::newRow("value, an earlier answer cut short") << "value"
                                                        << "swver"
                                                        << "show: swver=1show: swver=2" + prompt << "2";
    // The echo asks for 60 and the device answers 30: the value comes from the line with "set:",
    // which tells what was really stored.
    QTest::newRow("set echo") << "setValue" << QString() << "\r\nset interval=60\r\nset: interval=30" + prompt
                              << "30";
    QTest::newRow("set, no prompt yet") << "setValue" << QString() << "\r\nset: interval=30\r\n" << untouched;
}

void TestDataParser::captures()
{
    QFETCH(QString, operation);
    QFETCH(QString, name);
    QFETCH(QString, reply);
    QFETCH(QString, value);
    QString output = QStringLiteral("untouched");
    // Anything other than "model" and "value" goes to parseSetValue(), and the name is used for
    // "value" alone.
    const bool recognised = operation == "model" ? DataParser::parseModel(reply, output)
        : operation == "value"                   ? DataParser::parseValue(name, reply, output)
                                                 : DataParser::parseSetValue(reply, output);
    QCOMPARE(output, value);
    // Result and output are checked together: a new value without true, or true without a new
    // value, fails.
    QCOMPARE(recognised, value != "untouched");
}

void TestDataParser::measurements_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("quoted") << "\"co2=400;t=21.5\"" << true << QStringList { "co2", "400", "t", "21.5" };
    QTest::newRow("unquoted") << "co2=400;t=21.5" << true << QStringList { "co2", "400", "t", "21.5" };
    QTest::newRow("missing value") << "co2=N;t=21.5" << true << QStringList { "co2", "N", "t", "21.5" };
    // The readings go into a map, so a second "a" replaces the first.
    QTest::newRow("repeated name keeps last") << "a=1;a=2" << true << QStringList { "a", "2" };
    // The part is cut at each equals sign and only the first two pieces are used: "a=1=2" gives a
    // = 1.
    QTest::newRow("pieces after the second") << "a=1=2" << true << QStringList { "a", "1" };
    QTest::newRow("empty") << "\"\"" << false << QStringList();
    // The semicolon leaves an empty last part without an equals sign, and one bad part makes the
    // whole line invalid, the good reading in front of it included.
    QTest::newRow("trailing semicolon") << "co2=400;" << false << QStringList();
    QTest::newRow("part without equals") << "co2=400;t" << false << QStringList();
    // Two answers stand in one reply, and only the readings of the last one may be taken.
    QTest::newRow("an earlier answer without its prompt")
        << "co2=1\r\nshow meas\r\nshow: meas=\"co2=2\"" << true << QStringList { "co2", "2" };
    QTest::newRow("an earlier answer cut short")
        << "co2=1show: meas=co2=2" << true << QStringList { "co2", "2" };
}

void TestDataParser::measurements()
{
    QFETCH(QString, line);
    QFETCH(bool, recognised);
    QFETCH(QStringList, expected);
    const QString reply = "\r\nshow meas\r\nshow: meas=" + line;

    QMap<QString, QString> values { { "old", "1" } };
    // Without the prompt the reply is unfinished: the map must keep its old entry.
    QVERIFY(!DataParser::parseMeasurements(reply + "\r\n", values));
    QCOMPARE(values.size(), 1);

    // Now the line is complete and the old entry must be gone, also in the rows that are not
    // recognised, where the expected map is empty. A caller cannot keep earlier readings in a map
    // that it passes in.
    QCOMPARE(DataParser::parseMeasurements(reply + prompt, values), recognised);
    QMap<QString, QString> expectedValues;
    // The list holds names and values in turn. Comparing i + 1 with the size leaves an empty list
    // alone, where size() - 1 would be -1.
    for (int i = 0; i + 1 < expected.size(); i += 2)
        expectedValues.insert(expected.at(i), expected.at(i + 1));
    QCOMPARE(values, expectedValues);
}

void TestDataParser::dates_data()
{
    QTest::addColumn<bool>("updated");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime clock(QDate(2026, 12, 18), QTime(14, 5, 9), Qt::UTC);
    QTest::newRow("clock") << false << "\r\ndate\r\n2026-12-18T14:05:09" + prompt << clock;
    QTest::newRow("clock, lower case t") << false << "\r\ndate\r\n2026-12-18t14:05:09" + prompt << clock;
    QTest::newRow("clock, no prompt yet") << false << "\r\ndate\r\n2026-12-18T14:05:09\r\n" << QDateTime();
    // An invalid QDateTime stands for "not recognised". The digits have the right form, but the
    // year does not fit an int, so the conversion has to be checked as well as the pattern.
    QTest::newRow("clock, year too big") << false << "\r\n99999999999-12-18T14:05:09" + prompt << QDateTime();
    QTest::newRow("updated") << true
                             << "\r\ndate 2026-12-18T14:05:09\r\nDate updated to 2026-12-18T14:05:09\r\n"
                             << clock;
    // This reply is finished by the end of its line and not by the prompt. Without that line break
    // the seconds could still be growing, "0" on the way to "09".
    QTest::newRow("updated, line not ended")
        << true << "\r\ndate 2026-12-18T14:05:09\r\nDate updated to 2026-12-18T14:05:09" << QDateTime();
}

void TestDataParser::dates()
{
    QFETCH(bool, updated);
    QFETCH(QString, reply);
    QFETCH(QDateTime, expected);
    // A valid time that no row uses, so an output that was left alone can be told from one that
    // was set.
    const QDateTime before(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    QDateTime dateTime = before;
    const bool recognised
        = updated ? DataParser::parseDateUpdated(reply, dateTime) : DataParser::parseDate(reply, dateTime);
    QCOMPARE(recognised, expected.isValid());
    QCOMPARE(dateTime, recognised ? expected : before);
    // Comparing two QDateTime values compares the moment, whatever time zone they are kept in, so
    // the zone needs a check of its own.
    QCOMPARE(dateTime.timeSpec(), Qt::UTC);
}

void TestDataParser::logCount_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("count");
    QTest::newRow("count") << "\r\nlog --count\r\ncount=42" + prompt << 42;
    QTest::newRow("no prompt yet") << "\r\nlog --count\r\ncount=42\r\n" << -1;
    // Eleven digits do not fit an int; the reply is refused rather than giving a wrapped count.
    QTest::newRow("too big") << "\r\nlog --count\r\ncount=99999999999" + prompt << -1;
}

void TestDataParser::logCount()
{
    QFETCH(QString, reply);
    QFETCH(int, count);
    int output = -1;
    QCOMPARE(DataParser::parseLogCount(reply, output), count >= 0);
    QCOMPARE(output, count);
}

void TestDataParser::logTitles_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<LogParseResult>("result");
    QTest::addColumn<QStringList>("titles");

    // Ends where the title line begins, so a row adds just the titles and their checksum. The echo
    // behind the "$ " is the one that counts: the row without a prompt is Incomplete.
    const QString head = QStringLiteral("\r\nlog --read=0\r\n$ log --read=0\r\n00000=");
    // These are the bytes on the line, with one byte for each of the two special letters. The
    // variable letters below holds the same titles as the parser receives them, already turned
    // into ordinary text.
    const QByteArray wire = "Time,CO2,L\x84mp\x94tila";
    const QString letters = QString::fromUtf8("Time,CO2,Lämpötila");
    QTest::newRow("titles") << head + "Time,CO2,Temp#" + wireCrc("Time,CO2,Temp") + prompt
                            << LogParseResult::Parsed << QStringList { "Time", "CO2", "Temp" };
    // Dropping the empty title would move the later titles one column away from their values. No
    // prompt is needed here, as the checksum already marks the end of the line.
    QTest::newRow("empty title kept") << head + "Time,,Temp#" + wireCrc("Time,,Temp")
                                      << LogParseResult::Parsed << QStringList { "Time", "", "Temp" };
    // To agree with the device, the parser has to turn the letters back into its codes before it
    // computes the checksum. Over UTF-8, where "ä" takes two bytes, the result would be another
    // one.
    QTest::newRow("checked over the device's letter codes")
        << head + letters + "#" + wireCrc(wire) + prompt << LogParseResult::Parsed
        << QStringList { "Time", "CO2", QString::fromUtf8("Lämpötila") };
    // The first answer has a wrong checksum and the second a right one: the earlier damage must
    // not spoil the later answer.
    QTest::newRow("newest answer after a resend")
        << head + "Time,CO2#00" + prompt + " log --read=0\r\n00000=Time,CO2#" + wireCrc("Time,CO2") + prompt
        << LogParseResult::Parsed << QStringList { "Time", "CO2" };
    // The 00 serves as the wrong checksum, so the text must not be changed to one whose checksum
    // really is 00.
    QTest::newRow("checksum wrong") << head + "Time,CO2#00" << LogParseResult::ChecksumMismatch
                                    << QStringList();
    // Two characters that are no hexadecimal digits make no checksum at all, so this is Incomplete
    // and not a mismatch.
    QTest::newRow("checksum not hexadecimal")
        << head + "Time,CO2#zz" << LogParseResult::Incomplete << QStringList();
    QTest::newRow("checksum not there yet")
        << head + "Time,CO2#" << LogParseResult::Incomplete << QStringList();
    QTest::newRow("echo without prompt")
        << "log --read=0\r\n00000=Time#" + wireCrc("Time") << LogParseResult::Incomplete << QStringList();
}

void TestDataParser::logTitles()
{
    QFETCH(QString, reply);
    QFETCH(LogParseResult, result);
    QFETCH(QStringList, titles);
    QStringList output { "untouched" };
    QCOMPARE(DataParser::parseLogTitles(reply, output), result);
    QCOMPARE(output, result == LogParseResult::Parsed ? titles : QStringList { "untouched" });
}

void TestDataParser::logValue_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("index");
    QTest::addColumn<LogParseResult>("result");
    QTest::addColumn<QVector<double>>("values");

    // The time comes first and is handed over apart, so two values remain of the three fields.
    const QString entry = QStringLiteral("2019-03-04T13:05:00,21.5,40");
    const QString crc = wireCrc(entry.toLatin1());
    const QVector<double> values { 21.5, 40 };
    QTest::newRow("entry") << logReply(7, "00007=" + entry + "#" + crc) << 7 << LogParseResult::Parsed
                           << values;
    // The echo and the line agree on 7, but 8 was asked for. A late answer to an earlier command
    // must not be stored under another number.
    QTest::newRow("asked for another entry")
        << logReply(7, "00007=" + entry + "#" + crc) << 8 << LogParseResult::Incomplete << QVector<double>();
    // The reverse case: the echo fits the request, but the line carries another entry, so both
    // numbers are compared.
    QTest::newRow("entry number differs")
        << logReply(5, "00007=" + entry + "#" + crc) << 5 << LogParseResult::Incomplete << QVector<double>();
    QTest::newRow("checksum wrong") << logReply(5, "00005=" + entry + "#00") << 5
                                    << LogParseResult::ChecksumMismatch << QVector<double>();
    QTest::newRow("checksum beyond f")
        << logReply(5, "00005=" + entry + "#gz") << 5 << LogParseResult::Incomplete << QVector<double>();
    QTest::newRow("newest answer after a resend")
        << logReply(5, "00005=" + entry + "#00") + logReply(5, "00005=" + entry + "#" + crc) << 5
        << LogParseResult::Parsed << values;
    // The damaged first answer is followed by the echo of a new command. ChecksumMismatch here
    // would be about the old answer and could have the command sent again while its reply is still
    // arriving.
    QTest::newRow("resent, new answer not there yet")
        << logReply(5, "00005=" + entry + "#00") + "\r\n$ log --read=5\r\n00005=2019" << 5
        << LogParseResult::Incomplete << QVector<double>();
    // The line does not have the form of an entry, and that decides before the checksum is looked
    // at: 00 gives Incomplete and not a mismatch.
    QTest::newRow("empty value") << logReply(5, "00005=2019-03-04T13:05:00,,40#00") << 5
                                 << LogParseResult::Incomplete << QVector<double>();
}

void TestDataParser::logValue()
{
    QFETCH(QString, reply);
    QFETCH(int, index);
    QFETCH(LogParseResult, result);
    QFETCH(QVector<double>, values);
    QDateTime time;
    QVector<double> output;
    QCOMPARE(DataParser::parseLogValue(reply, index, time, output), result);
    // Only a parsed entry makes a promise about its outputs, so they are not compared in the other
    // cases.
    if (result != LogParseResult::Parsed)
        return;
    QCOMPARE(output, values);
    QCOMPARE(time, QDateTime(QDate(2019, 3, 4), QTime(13, 5), Qt::UTC));
}

void TestDataParser::eepromBlock_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<QByteArray>("data");

    const QString head = QStringLiteral("\r\neeprom --read_block 3\r\n");
    // New bytes are added behind what the output holds, hence the "old" in front, so blocks can be
    // collected in one array. Of "0aFF1" the pairs 0a and FF are used, and the last digit has no
    // partner.
    QTest::newRow("odd digit ignored") << head + "0aFF1\r\nDone\r\n" << true << QByteArray("old\x0a\xff");
    QTest::newRow("empty dump") << head + "\r\nDone\r\n" << true << QByteArray("old");
    // A bad digit empties the output, and the bytes collected earlier go with it, whereas an
    // unfinished reply further down leaves "old" in place. A caller that wants to keep earlier
    // blocks has to hold them elsewhere.
    QTest::newRow("letter beyond f") << head + "0aFg\r\nDone\r\n" << false << QByteArray();
    // Number conversions commonly accept a sign and would read "+f" as 15, so the digits have to
    // be checked one by one.
    QTest::newRow("sign in a pair") << head + "+f\r\nDone\r\n" << false << QByteArray();
    QTest::newRow("no done yet") << head + "0aFF\r\n" << false << QByteArray("old");
    QTest::newRow("other block") << "\r\neeprom --read_block 4\r\n0aFF\r\nDone\r\n"
                                 << false << QByteArray("old");
    // The number ends in 3 but is not 3; it has to be compared as a whole.
    QTest::newRow("block 13 is not block 3") << "\r\neeprom --read_block 13\r\n0aFF\r\nDone\r\n"
                                             << false << QByteArray("old");
    // The 0a of the broken dump must not be mixed into the repeated one, so only ff is added.
    QTest::newRow("an earlier dump cut short") << head + "0a" + head + "FF\r\nDone\r\n"
                                               << true << QByteArray("old\xff");
}

void TestDataParser::eepromBlock()
{
    QFETCH(QString, reply);
    QFETCH(bool, recognised);
    QFETCH(QByteArray, data);
    QByteArray output("old");
    QCOMPARE(DataParser::parseEepromBlock(reply, 3, output), recognised);
    QCOMPARE(output, data);
}

void TestDataParser::deviceText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("device");
    // The device has one code for each of six letters: 0x8F is Å and 0x94 is ö, while r is the
    // same on both sides.
    QTest::newRow("Å r ö") << QString::fromUtf8("Årö") << characters({ 0x8F, 'r', 0x94 });
    QTest::newRow("all six") << QString::fromUtf8("äöÄÖåÅ")
                             << characters({ 0x84, 0x94, 0x8E, 0x99, 0x86, 0x8F });
    // The é and the ü are not among the six, and together with the prompt sign and line breaks
    // they pass through unchanged.
    QTest::newRow("others untouched") << QString::fromUtf8("é$\r\nü") << QString::fromUtf8("é$\r\nü");
}

void TestDataParser::deviceText()
{
    QFETCH(QString, text);
    QFETCH(QString, device);
    QCOMPARE(DataParser::toDeviceText(text), device);
    // Both directions are checked with the same row, so the two functions stay the inverse of each
    // other for these texts.
    QCOMPARE(DataParser::fromDeviceText(device), text);
}

void TestDataParser::hostileInput_data()
{
    QTest::addColumn<QString>("reply");
    // The fixed seed gives the same text in each run and on each platform, so a failure can be
    // repeated. Another seed could by chance begin with a full stop, which is a valid firmwareDone
    // reply, and the test would then fail without a fault in the parser.
    std::mt19937 random(7);
    QString garbage(65536, Qt::Uninitialized);
    for (QChar &c : garbage)
        c = QChar(ushort(random() % 256));
    QTest::newRow("random bytes") << garbage;
    QTest::newRow("line breaks") << QString("\r\n").repeated(32768);
    // The three characters repeated 21845 times make 65535, about as long as the two rows before.
    QTest::newRow("prompts") << QString("\r\n$").repeated(21845);
    QTest::newRow("almost a banner")
        << selfTestBanner(QString("\r\n").repeated(32768)).replace("Copyright", "C").replace("Reseting", "R");
    // Each "#" is followed by the next prompt instead of a checksum, so a search has 2500 places
    // to begin and none where it can end.
    QTest::newRow("almost log lines") << QString("$ log --read=0\r\n00000=#").repeated(2500);
    // The frame is that of a complete reply, prompt included, so it gets as far as the splitting,
    // where the parts turn out to have no equals sign.
    QTest::newRow("almost measurements") << "show: meas=" + QString("a;").repeated(32768) + prompt;
}

// Nothing here is a reply; the point is that no operation crashes, hangs or reads past the text.
void TestDataParser::hostileInput()
{
    QFETCH(QString, reply);
    // Goes over the whole map, so an operation added to allRecognisers() is tried here without a
    // change to this test; the key names the one that failed.
    const auto recognisers = allRecognisers();
    for (auto it = recognisers.cbegin(); it != recognisers.cend(); ++it)
        QVERIFY2(!it.value()(reply), qPrintable(it.key()));
}

QTEST_GUILESS_MAIN(TestDataParser)
#include "tst_dataparser.moc"
