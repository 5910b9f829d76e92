// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/preferencesfile.h"

#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QFileDevice>
#include <QMap>

#include <algorithm>

namespace
{

// Stores QSettings maps as sectioned text and reads them back. Reading goes line by line:
// unescapedKey restores the name, unescapedItems splits the value at its commas and decodeItem
// gives each item its type. Writing runs the other way through escapedKey, valueText and
// escapedText, so a change to an escape on one side needs its match on the other. Apart from the
// format's single registration, no state is kept between calls.
const char hexDigits[] = "0123456789ABCDEF";

// The value's hexadecimal digits, lower case and without leading zeros, as QByteArray::number writes them;
// in place, since a file may hold thousands of escapes.
void appendHex(QByteArray &out, uint value)
{
    static const char lowerDigits[] = "0123456789abcdef";
    int shift = 28;
    while (shift > 0 && (value >> shift) == 0)
        shift -= 4;
    for (; shift >= 0; shift -= 4)
        out.append(lowerDigits[(value >> shift) & 0xF]);
}

// A character that is no digit gets the base itself as its value, so one comparison refuses both
// it and digits too large, such as '9' in base 8.
int digitValue(char ch, int base)
{
    const int value = ch >= '0' && ch <= '9' ? ch - '0'
        : ch >= 'a' && ch <= 'f'             ? ch - 'a' + 10
        : ch >= 'A' && ch <= 'F'             ? ch - 'A' + 10
                                             : base;
    return value < base ? value : -1;
}

// The number the digits spell, -1 when one is not a hexadecimal digit.
int hexNumber(const QByteArray &digits)
{
    // The caller passes two or four digits, so the number stays within 0xFFFF.
    int value = 0;
    for (const char ch : digits) {
        if (digitValue(ch, 16) < 0)
            return -1;
        value = value * 16 + digitValue(ch, 16);
    }
    return value;
}

// The character a backslash escape at i (just past the backslash) stands for, moving i past it; -1 for an
// escape that stands for nothing. Hexadecimal and octal escapes take every digit that follows, as the
// framework's writer expects.
int unescapedAt(const QByteArray &text, int &i)
{
    // A code and its meaning share one position, so the two arrays must be changed together: 'n'
    // is at 3 in both.
    static const QByteArray codes = QByteArrayLiteral("abfnrtv\"?'\\");
    static const QByteArray meanings = QByteArrayLiteral("\a\b\f\n\r\t\v\"?'\\");
    // The caller must make sure that i is inside the text.
    const char ch = text.at(i++);
    const int code = codes.indexOf(ch);
    if (code >= 0)
        return meanings.at(code);
    const int base = ch == 'x' ? 16 : digitValue(ch, 8) >= 0 ? 8 : 0;
    if (base == 0)
        return -1;
    // An octal escape has already used its first digit, while the x of a hexadecimal one is only a
    // marker and needs a digit after it. So \101 gives 65, and \x without digits gives -1.
    int value = base == 8 ? digitValue(ch, 8) : 0;
    bool any = base == 8;
    for (int digit = 0; i < text.size() && (digit = digitValue(text.at(i), base)) >= 0; ++i) {
        // One UTF-16 unit at most, however many digits a hostile file has.
        value = std::min(value * base + digit, 0xFFFF);
        any = true;
    }
    return any ? value : -1;
}

// Drops trailing spaces and tabs but none before `keep`: an escaped space after "a" sets it to 2,
// so only the plain spaces that follow go.
void chopSpaces(QString &text, int keep)
{
    int end = text.size();
    while (end > keep && (text.at(end - 1) == QLatin1Char(' ') || text.at(end - 1) == QLatin1Char('\t')))
        --end;
    text.truncate(end);
}

// decodeItem takes the added sign off again: "@home" is written as "@@home" and read back as
// "@home".
QString plain(const QString &text)
{
    // A leading at sign would be read as a typed value.
    return text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
}

} // namespace

// The static registers the format on the first call only; QSettings has a limited number of custom
// formats, and each registration takes one.
QSettings::Format PreferencesFile::format()
{
    static const QSettings::Format registered
        = QSettings::registerFormat(QStringLiteral("conf"), &PreferencesFile::read, &PreferencesFile::write);
    return registered;
}

// A line that can't be used is passed over and the result stays true, because false would make
// QSettings report a format error for the whole file. When a key occurs twice, the later value
// holds.
bool PreferencesFile::read(QIODevice &device, QSettings::SettingsMap &map)
{
    const auto *file = qobject_cast<QFileDevice *>(&device);
    const QString fileName = file ? file->fileName() : QString();
    QString section;
    for (const QByteArray &rawLine : device.readAll().split('\n')) {
        // Trimming also takes the carriage return of a Windows line end. Spaces that belong to a
        // value's end survive because escapedText puts such a value in quotes.
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const int end = line.indexOf(']');
            // Without a closing bracket the rest of the line is the name.
            section = unescapedKey(line.mid(1, end < 0 ? -1 : end - 1));
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        // The first equals sign is the separator, since escapedKey writes one inside a key as %3D.
        const int equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QString name = unescapedKey(line.left(equals).trimmed());
        const QString key = section.isEmpty() ? name : section + QLatin1Char('/') + name;
        QVariant value;
        if (decodeValue(line.mid(equals + 1), value))
            map.insert(key, value);
        else
            qWarning().noquote() << QStringLiteral(
                                        "Preferences file %1: the value of \"%2\" does not decode; "
                                        "it is left out")
                                        .arg(fileName, key);
    }
    return true;
}

bool PreferencesFile::write(QIODevice &device, const QSettings::SettingsMap &map)
{
    // The framework's layout: the keys without a group under [General], then one section a group.
    QMap<QString, QByteArray> sections;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        // Only the first slash separates the section: "a/b/c" goes under [a] as b\c, and
        // unescapedKey turns the backslash into a slash again.
        const int slash = entry.key().indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QStringLiteral("General") : entry.key().left(slash);
        sections[section] += escapedKey(entry.key().mid(slash + 1)) + '=' + valueText(entry.value()) + '\n';
    }
    QByteArray text;
    // take removes the section, so the loop below doesn't write it twice.
    if (sections.contains(QStringLiteral("General")))
        text += "[General]\n" + sections.take(QStringLiteral("General"));
    for (auto section = sections.cbegin(); section != sections.cend(); ++section)
        text += (text.isEmpty() ? "[" : "\n[") + escapedKey(section.key()) + "]\n" + section.value();
    // A write cut short counts as failed.
    return device.write(text) == text.size();
}

bool PreferencesFile::decodeValue(const QByteArray &text, QVariant &value)
{
    bool isList = false;
    const QStringList items = unescapedItems(text, isList);
    // unescapedItems returns at least one item, even for empty text, so first() has something to
    // take.
    if (!isList)
        return decodeItem(items.first(), value);
    QVariantList list;
    bool allText = true;
    for (const QString &item : items) {
        QVariant decoded;
        // One item that fails drops the whole list, rather than shifting the items after it.
        if (!decodeItem(item, decoded))
            return false;
        allText = allText && decoded.userType() == QMetaType::QString;
        list.append(decoded);
    }
    value = allText ? QVariant(QVariant(list).toStringList()) : QVariant(list);
    return true;
}

bool PreferencesFile::decodeItem(const QString &item, QVariant &value)
{
    // Text is the default, which an unknown marker such as "@Other(x)" keeps.
    value = item;
    if (!item.startsWith(QLatin1Char('@')))
        return true;
    if (item.startsWith(QLatin1String("@@"))) {
        value = item.mid(1);
        return true;
    }
    if (item == QLatin1String("@Invalid()")) {
        // An invalid value is the right result here, so this returns before the check at the end
        // that takes one for a failure.
        value = QVariant();
        return true;
    }
    // The prefixes are 11 and 10 characters long. Latin-1 gives back one byte per character, as
    // valueText wrote them.
    const auto inner = [&item](int prefix) { return item.mid(prefix, item.size() - prefix - 1).toLatin1(); };
    // Checked before `inner` is used, which cuts off the last character unseen.
    if (!item.endsWith(QLatin1Char(')')))
        return true;
    if (item.startsWith(QLatin1String("@ByteArray(")))
        value = inner(11);
    else if (item.startsWith(QLatin1String("@DateTime(")))
        value = decodeDateTime(inner(10));
    else if (item.startsWith(QLatin1String("@Variant(")))
        return false;
    // decodeDateTime reports bytes it refuses as an invalid value.
    return value.isValid();
}

// A QDateTime in a QVariant as the framework streams it: type, null flag, Julian day, milliseconds of the
// day, time spec and, for a fixed offset, its seconds. A time zone by name is not taken.
QVariant PreferencesFile::decodeDateTime(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_6);
    quint32 type = 0;
    qint8 isNull = 0;
    qint64 julianDay = 0;
    quint32 msecs = 0;
    qint8 spec = 0;
    qint32 offset = 0;
    stream >> type >> isNull >> julianDay >> msecs >> spec;
    if (spec == Qt::OffsetFromUTC)
        stream >> offset;
    const bool wellFormed = stream.status() == QDataStream::Ok && stream.atEnd()
        && type == QMetaType::QDateTime && !isNull && msecs < 86400000u
        && (spec == Qt::LocalTime || spec == Qt::UTC || spec == Qt::OffsetFromUTC);
    if (!wellFormed)
        return QVariant();
    const QDateTime time(QDate::fromJulianDay(julianDay), QTime::fromMSecsSinceStartOfDay(int(msecs)),
                         Qt::TimeSpec(spec), offset);
    // Only a time the file's text form keeps exactly: offsets in whole minutes, years 0 to 9999.
    const QDateTime written = QDateTime::fromString(time.toString(Qt::ISODateWithMs), Qt::ISODateWithMs);
    const bool kept = time.isValid() && written == time && written.timeSpec() == time.timeSpec()
        && written.offsetFromUtc() == time.offsetFromUtc();
    return kept ? QVariant(time) : QVariant();
}

// Commas split only outside quotes: a, "b, c" , d gives the items a, then b, c as one, then d. One
// such comma is enough to make a list.
QStringList PreferencesFile::unescapedItems(const QByteArray &text, bool &isList)
{
    QStringList items;
    QString item;
    bool inQuotes = false;
    bool quoted = false;
    // Spaces before this position are the item's own, written escaped or in quotes.
    int keep = 0;
    int i = 0;
    const auto skipSpaces = [&] {
        while (i < text.size() && (text.at(i) == ' ' || text.at(i) == '\t'))
            ++i;
    };
    isList = false;
    skipSpaces();
    while (i < text.size()) {
        const char ch = text.at(i);
        if (ch == '\\') {
            ++i;
            // An escape that stands for nothing, or a lone backslash at the end, adds no
            // character.
            const int unescaped = i < text.size() ? unescapedAt(text, i) : -1;
            if (unescaped >= 0)
                item += QChar(unescaped);
            keep = item.size();
        } else if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            keep = item.size();
            // Spaces after the closing quote are skipped here, because a quoted item isn't chopped
            // later.
            if (!inQuotes)
                skipSpaces();
        } else if (ch == ',' && !inQuotes) {
            ++i;
            if (!quoted)
                chopSpaces(item, keep);
            items.append(item);
            item.clear();
            quoted = false;
            keep = 0;
            isList = true;
            skipSpaces();
        } else {
            // Starting past the current character takes a comma inside quotes as text and always
            // moves on. The bytes of a non-ASCII UTF-8 character are never one of the stop
            // characters, so no character is split.
            int end = i + 1;
            while (end < text.size() && text.at(end) != '\\' && text.at(end) != '"' && text.at(end) != ',')
                ++end;
            item += QString::fromUtf8(text.constData() + i, end - i);
            if (inQuotes)
                keep = item.size();
            i = end;
        }
    }
    if (!quoted)
        chopSpaces(item, keep);
    items.append(item);
    return items;
}

QString PreferencesFile::unescapedKey(const QByteArray &key)
{
    QString result;
    for (int i = 0; i < key.size(); ++i) {
        const char ch = key.at(i);
        // "%41" is two digits for A, "%U20AC" four for the euro sign.
        const int digits = ch == '%' && i + 1 < key.size() && key.at(i + 1) == 'U' ? 4 : 2;
        const int first = i + 1 + (digits == 4 ? 1 : 0);
        // A percent sign with too few or wrong digits after it stays as it is.
        const int code = ch == '%' && first + digits <= key.size() ? hexNumber(key.mid(first, digits)) : -1;
        if (code >= 0) {
            result += QChar(code);
            // Left on the last digit, as the loop itself steps past it.
            i = first + digits - 1;
        } else {
            result += ch == '\\' ? QLatin1Char('/') : QLatin1Char(ch);
        }
    }
    return result;
}

QByteArray PreferencesFile::escapedKey(const QString &key)
{
    QByteArray result;
    for (const QChar c : key) {
        const ushort ch = c.unicode();
        if (ch == '/')
            result += '\\';
        else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
                 || ch == '-' || ch == '.')
            result += char(ch);
        else if (ch <= 0xFF)
            result.append('%').append(hexDigits[ch / 16]).append(hexDigits[ch % 16]);
        else
            result.append("%U")
                .append(hexDigits[ch >> 12])
                .append(hexDigits[(ch >> 8) & 0xF])
                .append(hexDigits[(ch >> 4) & 0xF])
                .append(hexDigits[ch & 0xF]);
    }
    return result;
}

// As the framework writes a text, so that earlier versions read the file as well: control and non-ASCII
// characters as hexadecimal escapes (a hexadecimal digit after one escaped too), in quotes when it holds a
// separator or starts or ends with a space.
QByteArray PreferencesFile::escapedText(const QString &text)
{
    static const QByteArray specials = QByteArrayLiteral("\a\b\f\n\r\t\v\"\\");
    static const QByteArray codes = QByteArrayLiteral("abfnrtv\"\\");
    QByteArray result;
    result.reserve(text.size());
    bool needsQuotes = false;
    bool escapeDigit = false;
    for (const QChar c : text) {
        const ushort ch = c.unicode();
        needsQuotes = needsQuotes || ch == ';' || ch == ',' || ch == '=';
        const int special = ch < 0x80 ? specials.indexOf(char(ch)) : -1;
        if (special >= 0 && ch != 0) {
            result.append('\\').append(codes.at(special));
            escapeDigit = false;
        } else if (ch <= 0x1F || ch >= 0x7F || (escapeDigit && digitValue(char(ch), 16) >= 0)) {
            result.append("\\x");
            appendHex(result, ch);
            escapeDigit = true;
        } else {
            result += char(ch);
            escapeDigit = false;
        }
    }
    if (needsQuotes || result.startsWith(' ') || result.endsWith(' '))
        return '"' + result + '"';
    return result;
}

QByteArray PreferencesFile::valueText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QByteArrayLiteral("@Invalid()");
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QByteArrayList items;
        for (const QVariant &item : value.toList())
            items.append(valueText(item));
        return items.isEmpty() ? QByteArrayLiteral("@Invalid()") : items.join(", ");
    }
    case QMetaType::QByteArray: {
        // Every byte: the framework's conversion from a QByteArray stops at the first zero.
        const QByteArray bytes = value.toByteArray();
        return escapedText(QLatin1String("@ByteArray(") + QString::fromLatin1(bytes.constData(), bytes.size())
                           + QLatin1Char(')'));
    }
    case QMetaType::QDateTime: {
        // A local time with its offset: without one, the doubled autumn hour reads back as either instant.
        const QDateTime time = value.toDateTime();
        const QDateTime written
            = time.timeSpec() == Qt::LocalTime ? time.toOffsetFromUtc(time.offsetFromUtc()) : time;
        return escapedText(written.toString(Qt::ISODateWithMs));
    }
    default:
        return escapedText(plain(value.toString()));
    }
}
