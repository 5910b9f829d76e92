// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/csvwriter.h"

#include "common/logcategories.h"
#include "common/utils.h"

#include <charconv>
#include <cmath>

namespace
{

// Collects CSV text in a memory buffer and passes it on in blocks. The constructor picks the
// target, a QSaveFile or a given device. After open(), titles and rows are added to buffer, which
// writeOut() sends once it reaches flushSize and again in commit(). A write error is kept in
// writeFailed, so later rows are dropped and commit() reports it. appendTime() keeps the UTC
// offset from row to row to spare time zone lookups.
constexpr qint64 quarterMSecs = 15 * 60 * 1000;
constexpr int flushSize = 1 << 16;

// Needs a value from 0 to 99. Returns the place after the two digits, so calls can be nested.
char *twoDigits(char *out, int value)
{
    out[0] = char('0' + value / 10);
    out[1] = char('0' + value % 10);
    return out + 2;
}

} // namespace

CsvWriter::CsvWriter(const QString &fileName)
    : file(fileName)
{
}

CsvWriter::CsvWriter(QIODevice *device)
    : file(QString())
    , target(device)
{
}

bool CsvWriter::open()
{
    if (!target) {
        if (!file.open()) {
            error = file.errorString();
            return failed(QStringLiteral("open"));
        }
        target = file.device();
        ownFile = true;
    } else if (!target->isWritable()) {
        return failed(QStringLiteral("open"));
    }
    buffer.reserve(flushSize + 4096);
    return true;
}

void CsvWriter::setUtcTimes(bool utc)
{
    utcTimes = utc;
    // Forces the next row to look up the offset again, as the kept one belongs to the other kind
    // of time.
    offsetQuarter = -1;
}

void CsvWriter::setLocalOffsets(bool offsets)
{
    localOffsets = offsets;
}

void CsvWriter::setFullPrecision(bool full)
{
    fullPrecision = full;
}

void CsvWriter::writeTitles(const QStringList &titles)
{
    QStringList fields;
    fields.reserve(titles.size());
    for (const QString &title : titles)
        fields.append(textField(title));
    buffer += fields.join(QLatin1Char(',')).toLocal8Bit();
    buffer += '\n';
}

void CsvWriter::writeRow(const QDateTime &time, const QVector<double> &values)
{
    writeRow(time.toMSecsSinceEpoch(), values.constData(), values.size());
}

void CsvWriter::writeRow(qint64 utcMSecs, const double *values, int count)
{
    appendTime(utcMSecs);
    buffer += ',';
    // Enough for both forms: the shortest text of a double takes at most 24 characters.
    char text[32];
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            buffer += ',';
        // The comma is already out, so the columns stay aligned: 1, NaN, 3 gives "1,,3".
        if (std::isnan(values[i]))
            continue;
        // The C locale's forms, whatever the process locale.
        const auto end = fullPrecision
            ? std::to_chars(text, text + sizeof text, values[i]).ptr
            : std::to_chars(text, text + sizeof text, values[i], std::chars_format::general, 6).ptr;
        buffer.append(text, int(end - text));
    }
    buffer += '\n';
    if (buffer.size() >= flushSize)
        writeOut();
}

void CsvWriter::appendTime(qint64 utcMSecs)
{
    const Qt::TimeSpec spec = utcTimes ? Qt::UTC : Qt::LocalTime;
    const qint64 quarter = utcMSecs >= 0 ? utcMSecs / quarterMSecs : -1;
    if (quarter != offsetQuarter || quarter < 0) {
        offsetQuarter = quarter;
        offsetMSecs = qint64(QDateTime::fromMSecsSinceEpoch(utcMSecs, spec).offsetFromUtc()) * 1000;
    }
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(utcMSecs + offsetMSecs, Qt::UTC);
    const QDate date = local.date();
    if (quarter < 0 || date.year() > 9999) {
        const QDateTime time = localOffsets && !utcTimes
            ? QDateTime::fromMSecsSinceEpoch(utcMSecs, Qt::OffsetFromUTC, int(offsetMSecs / 1000))
            : QDateTime::fromMSecsSinceEpoch(utcMSecs, spec);
        buffer += time.toString(fullPrecision ? Qt::ISODateWithMs : Qt::ISODate).toLatin1();
        return;
    }
    const QTime clock = local.time();
    char text[19];
    char *out = twoDigits(twoDigits(text, date.year() / 100), date.year() % 100);
    *out++ = '-';
    out = twoDigits(out, date.month());
    *out++ = '-';
    out = twoDigits(out, date.day());
    *out++ = 'T';
    out = twoDigits(out, clock.hour());
    *out++ = ':';
    out = twoDigits(out, clock.minute());
    *out++ = ':';
    twoDigits(out, clock.second());
    buffer.append(text, int(sizeof text));
    if (fullPrecision) {
        const int msec = clock.msec();
        const char fraction[4]
            = { '.', char('0' + msec / 100), char('0' + msec / 10 % 10), char('0' + msec % 10) };
        buffer.append(fraction, int(sizeof fraction));
    }
    if (utcTimes) {
        buffer += 'Z';
    } else if (localOffsets) {
        const int minutes = int(std::abs(offsetMSecs) / 60000);
        char offset[6] = { offsetMSecs < 0 ? '-' : '+' };
        twoDigits(twoDigits(offset + 1, minutes / 60) + 1, minutes % 60);
        offset[3] = ':';
        buffer.append(offset, int(sizeof offset));
    }
}

bool CsvWriter::writeOut()
{
    if (!writeFailed && (!target || !Utils::writeAll(*target, buffer.constData(), buffer.size()))) {
        writeFailed = true;
        if (target)
            error = target->errorString();
    }
    buffer.clear();
    return !writeFailed;
}

bool CsvWriter::commit()
{
    if (!writeOut()) {
        return failed(QStringLiteral("write"));
    }
    if (!ownFile)
        return true;
    if (!file.commit()) {
        error = file.errorString();
        return failed(QStringLiteral("write"));
    }
    return true;
}

void CsvWriter::cancel()
{
    if (ownFile)
        file.cancel();
}

QString CsvWriter::errorString() const
{
    return error;
}

QString CsvWriter::textField(const QString &text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // The apostrophe comes before the quoting test, so "-a,b" becomes "'-a,b" inside the quotes.
    QString field = !text.isEmpty() && formulaStarts.contains(text.at(0)) ? QLatin1Char('\'') + text : text;
    const QLatin1Char quote('"');
    if (!field.contains(QLatin1Char(',')) && !field.contains(quote) && !field.contains(QLatin1Char('\n'))
        && !field.contains(QLatin1Char('\r')))
        return field;
    // Quotes inside a quoted field are doubled: a"b becomes "a""b".
    field.replace(quote, QLatin1String("\"\""));
    return quote + field + quote;
}

bool CsvWriter::failed(const QString &what)
{
    if (error.isEmpty() && target)
        error = target->errorString();
    qCDebug(lcCommon) << "Failed to" << what << "file" << file.fileName() << error;
    cancel();
    return false;
}
