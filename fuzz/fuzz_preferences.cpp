// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/preferencesfile.h"

#include <QBuffer>
#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

// What the program writes, each value of the type it is stored as.
const QSettings::SettingsMap programValues = {
    { QStringLiteral("serial port"), QStringLiteral("/dev/ttyUSB0") },
    { QStringLiteral("local storage path"), QStringLiteral(" /home/user/Zelto \"data\", ü\n") },
    { QStringLiteral("pollutant unit"), 2 },
    { QStringLiteral("graph from"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::UTC) },
    { QStringLiteral("graph to"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, 3600) },
    { QStringLiteral("graph measurement types"),
      QStringList { QStringLiteral("CO2"), QStringLiteral("a,b=c") } },
    { QStringLiteral("graph range manual"), true },
    { QStringLiteral("graph maximum range"), 0.1 + 0.2 },
    { QStringLiteral("main window geometry"), QByteArray("\x01\xd9\0\0\xff,\"\\)", 9) },
    { QStringLiteral("database/server"), QStringLiteral("postgresql://u@h:5432/db?sslmode=require") },
};

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

// Names what broke, for whoever reruns the input.
[[noreturn]] void fail(const char *what, const QString &key, const QByteArray &text)
{
    std::fprintf(stderr, "%s: \"%s\" in\n%s\n", what, qUtf8Printable(key), text.constData());
    std::abort();
}

QSettings::SettingsMap readText(QByteArray text)
{
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    PreferencesFile::read(buffer, map);
    return map;
}

QByteArray writtenText(const QSettings::SettingsMap &map)
{
    QByteArray text;
    QBuffer buffer(&text);
    buffer.open(QIODevice::WriteOnly);
    if (!PreferencesFile::write(buffer, map))
        std::abort();
    return text;
}

// The value as the program takes it from what it stored: converted to the type it stored, a time with
// its time spec (a local one by its offset) and offset, a list item by item.
bool readsAs(QVariant read, const QVariant &stored)
{
    if (stored.userType() == QMetaType::QVariantList) {
        const QVariantList items = stored.toList();
        const QVariantList readItems = read.toList();
        if (readItems.size() != items.size())
            return false;
        for (int i = 0; i < items.size(); ++i) {
            if (!readsAs(readItems.at(i), items.at(i)))
                return false;
        }
        return true;
    }
    if (!stored.isValid() || !read.isValid())
        return stored.isValid() == read.isValid();
    read.convert(stored.userType());
    if (stored.userType() == QMetaType::QDateTime) {
        const QDateTime a = read.toDateTime();
        const QDateTime b = stored.toDateTime();
        // A local time is written with its offset, and comes back by it (as UTC where it is none).
        const bool spec
            = b.timeSpec() == Qt::LocalTime ? a.timeSpec() != Qt::LocalTime : a.timeSpec() == b.timeSpec();
        return a == b && spec && a.offsetFromUtc() == b.offsetFromUtc();
    }
    return read == stored;
}

// Every conversion the program makes of a value it reads.
void convertAsTheProgramDoes(const QVariant &value)
{
    value.toString();
    value.toInt();
    value.toDouble();
    value.toBool();
    value.toDateTime();
    value.toStringList();
    value.toByteArray();
}

// Keys as the program names them: QSettings gives no empty part, and a first part "General" is the
// section of the keys without one.
bool programKey(const QString &key)
{
    const QStringList parts = key.split(QLatin1Char('/'));
    return !parts.contains(QString())
        && (parts.size() == 1 || parts.first().compare(QLatin1String("General"), Qt::CaseInsensitive) != 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A local time without an offset is ambiguous in the hour that comes twice a year, and which of the two
    // the C library picks depends on its earlier calls; a zone without summer time keeps runs repeatable.
    // A value that does not decode warns on every input.
    qputenv("TZ", "UTC");
    qInstallMessageHandler(dropMessage);
    return 0;
}

// A hostile preferences file is read by the program's reader; what was read, with the program's own
// values beside it, is written and read again unchanged, and a second writing gives the same text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QSettings::SettingsMap map
        = readText(QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size)));
    for (auto entry = map.begin(); entry != map.end();) {
        convertAsTheProgramDoes(entry.value());
        entry = programKey(entry.key()) ? entry + 1 : map.erase(entry);
    }
    for (auto entry = programValues.cbegin(); entry != programValues.cend(); ++entry)
        map.insert(entry.key(), entry.value());

    const QByteArray text = writtenText(map);
    const QSettings::SettingsMap reread = readText(text);
    if (reread.keys() != map.keys())
        fail("keys differ after writing", QStringList(map.keys()).join(QLatin1Char('|')), text);
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        if (!readsAs(reread.value(entry.key()), entry.value()))
            fail("value differs after writing", entry.key(), text);
    }
    if (writtenText(reread) != text)
        fail("second writing differs", QString(), text);
    return 0;
}
