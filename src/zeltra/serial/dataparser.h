// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// Turns reply text into values, lists and yes or no answers. A false or Incomplete result may only
// mean that the rest has not arrived, so the same parser can be asked again as the reply grows.
// The two log parsers also tell a damaged answer from an unfinished one, and use toDeviceText to
// check its CRC.
class QRegExp;

enum class LogParseResult {
    Parsed = 0,
    // Not all there yet, or not in the expected form.
    Incomplete = 1,
    // The line matched as a whole, but its CRC disagrees with its text.
    ChecksumMismatch = 2,
};

// Stateless recognisers of the device shell's replies. Each takes the whole
// reply collected so far; its outputs are meaningful only on success.
class DataParser
{
public:
    static bool matchReply(const QString &reply, const QString &pattern, int minCaptures, QRegExp &regExp);
    static bool parseModel(const QString &reply, QString &model);
    static bool parseValue(const QString &name, const QString &reply, QString &value);
    static bool parseUnknownParameter(const QString &reply);
    // The shell does not have the command: asking again gets the same answer.
    static bool parseUnknownCommand(const QString &reply);
    static bool parseSetValue(const QString &reply, QString &value);
    static bool parseMeasurements(const QString &reply, QMap<QString, QString> &values);
    static bool parseDate(const QString &reply, QDateTime &dateTime);
    static bool parseDateUpdated(const QString &reply, QDateTime &dateTime);
    static bool parseLogCount(const QString &reply, int &count);
    static bool parseNoLogOption(const QString &reply);
    static bool parseLogErased(const QString &reply);
    static LogParseResult parseLogTitles(const QString &reply, QStringList &titles);
    static LogParseResult parseLogValue(const QString &reply, int index, QDateTime &time, QVector<double> &values);
    static bool parseWriteToEeprom(const QString &reply);
    static bool parseFactoryReset(const QString &reply);
    static bool parseResetting(const QString &reply);
    // Where the reset notice ends in a reply that holds it, -1 in one that does not.
    static int resetNoticeEnd(const QString &reply);
    static bool parseSelfTest(const QString &reply);
    static bool parseEepromBlock(const QString &reply, quint16 blockIndex, QByteArray &data);
    static bool parseEepromBlockWritten(const QString &reply);
    static bool parseBootPrompt(const QString &reply);
    static bool parseFirmwareBlockAccepted(const QString &reply);
    static bool parseFirmwareBlockFailed(const QString &reply);
    static bool parseFirmwareDone(const QString &reply);
    static QString toDeviceText(const QString &text);
    static QString fromDeviceText(const QString &text);
};
