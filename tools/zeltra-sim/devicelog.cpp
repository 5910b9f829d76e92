// SPDX-License-Identifier: GPL-3.0-or-later
#include "devicelog.h"

#include "measurementmodel.h"

#include "common/utils.h"

namespace
{

// Generates a measurement log from the model once, in the constructor, and then serves it as text.
// Records are stored ready formatted, so line() and dumpText() give the same data, while the
// checksum is worked out on each line() call.
constexpr int intervalSeconds = 600;
// Channels of the model that the log records.
constexpr int loggedChannels[] = { 0, 2, 4, 7, 8 };

} // namespace

DeviceLog::DeviceLog(const MeasurementModel &model, int entries, const QDateTime &last)
{
    const QStringList names = model.names();
    QStringList columns { QStringLiteral("Time") };
    for (const int channel : loggedChannels)
        columns.append(names.at(channel));
    titles = columns.join(QLatin1Char(','));
    for (int i = entries - 1; i >= 0; --i) {
        // Runs from the oldest record to the newest: three entries ending at 12:00 get 11:40,
        // 11:50 and 12:00.
        const QDateTime time = last.addSecs(-qint64(i) * intervalSeconds);
        const QVector<double> values = model.values(time.toSecsSinceEpoch());
        QStringList fields { time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) };
        for (const int channel : loggedChannels)
            fields.append(model.format(channel, values.at(channel)));
        records.append(fields.join(QLatin1Char(',')));
    }
}

QString DeviceLog::line(int index, bool corruptChecksum) const
{
    if (index < 0 || index > records.size())
        return QString();
    const QString text = data(index);
    // XOR with a nonzero value always changes the checksum, so a corrupt line can never match by
    // chance.
    const int checksum = Utils::checksum(text) ^ (corruptChecksum ? 0x5a : 0);
    // Index 12 with checksum 0x0a prints as "00012=...#0A".
    return QStringLiteral("%1=%2#%3")
        .arg(QString::number(index).rightJustified(5, QLatin1Char('0')), text,
             QString::number(checksum, 16).rightJustified(2, QLatin1Char('0')).toUpper());
}

QString DeviceLog::dumpText() const
{
    QString text = titles + QLatin1Char('\n');
    for (const QString &record : records)
        text += record + QLatin1Char('\n');
    return text;
}

QString DeviceLog::data(int index) const
{
    return index == 0 ? titles : records.at(index - 1);
}
