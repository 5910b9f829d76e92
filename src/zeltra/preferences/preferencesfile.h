// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

// The preferences file in the framework's INI layout, every value plain text. The framework's own reader
// decodes "@Variant(…)" values with QDataStream, which trusts its input: a list claiming 268 million
// entries aborts the program. This one never does: a time written by earlier versions as "@DateTime(…)"
// is decoded field by field, and a value that does not decode is left out with one warning naming the
// file and the key.
class PreferencesFile
{
public:
    // The format to give QSettings, with the file name ending ".conf" as before.
    static QSettings::Format format();

    static bool read(QIODevice &device, QSettings::SettingsMap &map);
    static bool write(QIODevice &device, const QSettings::SettingsMap &map);

private:
    // False when the value does not decode.
    static bool decodeValue(const QByteArray &text, QVariant &value);
    static bool decodeItem(const QString &item, QVariant &value);
    static QVariant decodeDateTime(const QByteArray &bytes);
    // The items between commas outside quotes; isList is false for a text without such a comma.
    static QStringList unescapedItems(const QByteArray &text, bool &isList);
    static QString unescapedKey(const QByteArray &key);
    static QByteArray escapedKey(const QString &key);
    static QByteArray escapedText(const QString &text);
    static QByteArray valueText(const QVariant &value);
};
