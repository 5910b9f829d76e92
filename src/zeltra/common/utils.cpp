#include "utils.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QTextStream>

#include <array>
#include <cmath>

namespace
{

constexpr std::array<std::uint8_t, 256> makeCrcTable()
{
    std::array<std::uint8_t, 256> table {};
    for (int i = 0; i < 256; ++i) {
        std::uint8_t crc = static_cast<std::uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x31 : (crc << 1));
        table[static_cast<std::size_t>(i)] = crc;
    }
    return table;
}

constexpr auto crcTable = makeCrcTable();

// Quoted only when the text would otherwise split its field or line.
QString csvField(const QString &text)
{
    const QLatin1Char quote('"');
    if (!text.contains(QLatin1Char(',')) && !text.contains(quote) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(quote, QLatin1String("\"\""));
    return quote + quoted + quote;
}

} // namespace

std::uint8_t Utils::crc8(const std::uint8_t *data, std::size_t length)
{
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < length; ++i)
        crc = crcTable[data[i] ^ crc];
    return crc;
}

std::uint8_t Utils::checksum(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return crc8(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                static_cast<std::size_t>(bytes.size()));
}

bool Utils::writeLogCsv(const QString &fileName, const QStringList &titles, const QVector<LogValue> &rows,
                        QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qDebug() << "Failed to open file" << fileName << file.errorString();
        error = file.errorString();
        return false;
    }
    QTextStream out(&file);
    QStringList header;
    header.reserve(titles.size());
    for (const QString &title : titles)
        header.append(csvField(title));
    out << header.join(QLatin1Char(',')) << '\n';
    for (const LogValue &row : rows) {
        out << row.time.toTimeSpec(Qt::LocalTime).toString(Qt::ISODate) << ',';
        for (int i = 0; i < row.values.size(); ++i) {
            if (i > 0)
                out << ',';
            const double value = row.values.at(i);
            if (!std::isnan(value))
                out << value;
        }
        out << '\n';
    }
    out.flush();
    // A full disk must not pass for a saved file.
    if (out.status() != QTextStream::Ok || !file.flush()) {
        qDebug() << "Failed to write file" << fileName << file.errorString();
        error = file.errorString();
        return false;
    }
    return true;
}
