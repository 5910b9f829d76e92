// SPDX-License-Identifier: GPL-3.0-or-later
#include "devicestate.h"

#include "simoptions.h"

#include <QDir>
#include <QSaveFile>

namespace
{

using Type = DeviceParameters::Type;

// Builds the simulated device's memory from the options and one seeded generator, and keeps it
// while the simulator runs. The clock is stored as an offset from the host's, and measurement
// lines are computed for that clock's time. Firmware installs change the version parameter, and
// dump() writes the log, EEPROM and firmware out as files.
QDateTime lastLogTime()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Integer division drops the seconds past the last full ten minutes: 12:34:56 becomes
    // 12:30:00.
    return QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() / 600 * 600, Qt::UTC);
}

QByteArray randomImage(std::mt19937 &random, int size)
{
    QByteArray image(size, Qt::Uninitialized);
    std::uniform_int_distribution<int> byte(0, 255);
    for (char &c : image)
        c = char(byte(random));
    return image;
}

// QSaveFile replaces the target only on commit(), so a failed or short write leaves an earlier
// file untouched.
bool writeFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

} // namespace

// Members are initialised in the order the class declares them, so random must stay ahead of model
// and eeprom, and model ahead of log. Another order of draws would give the same seed a different
// device.
DeviceState::DeviceState(const SimOptions &options)
    : random(options.seed)
    , model(random)
    , parameters(options.floatDecimals)
    , log(model, options.logEntries, lastLogTime())
    , eeprom(randomImage(random, eepromSize))
    , logOption(!options.noLog)
    , missingCommands(options.without)
    , drift(options.drift)
    , inventNames(options.inventNames)
{
    parameters.add(QStringLiteral("hwver"), Type::ReadOnly, 0, 0, QStringLiteral("1.2"));
    parameters.add(QStringLiteral("swver"), Type::ReadOnly, 0, 0, QStringLiteral("2.4.1"));
    // Drawn even when the options name a serial, so that choice does not shift later draws from
    // random.
    const QString randomSerial
        = QStringLiteral("Z5%1").arg(std::uniform_int_distribution<int>(100000, 999999)(random));
    parameters.add(QStringLiteral("serial"), Type::ReadOnly, 0, 0,
                   options.serial.isEmpty() ? randomSerial : options.serial);
    parameters.add(QStringLiteral("model"), Type::ReadOnly, 0, 0, options.model);
    parameters.add(QStringLiteral("meas_state"), Type::ReadOnly, 0, 0,
                   QString::number(options.measurementState));
    parameters.add(QStringLiteral("health"), Type::ReadOnly, 0, 0, options.health);
    parameters.add(QStringLiteral("debug"), Type::Int, 0, 1, QStringLiteral("0"));
    // The configuration of the sample catalogue's model.
    parameters.add(QStringLiteral("site"), Type::Text, 0, 20, QStringLiteral("J\u00e4rvenp\u00e4\u00e4"));
    parameters.add(QStringLiteral("operator"), Type::Text, 0, 16, QStringLiteral("Keldane"));
    parameters.add(QStringLiteral("meas_interval"), Type::Int, 1, 3600, QStringLiteral("60"));
    parameters.add(QStringLiteral("log_interval"), Type::Int, 1, 1440, QStringLiteral("10"));
    parameters.add(QStringLiteral("averaging"), Type::Int, 1, 60, QStringLiteral("5"));
    parameters.add(QStringLiteral("altitude"), Type::Int, 0, 5000, QStringLiteral("120"));
    parameters.add(QStringLiteral("temp_offset"), Type::Float, -10, 10, parameters.formatFloat(0));
    parameters.add(QStringLiteral("co2_gain"), Type::Float, 0.5, 2, parameters.formatFloat(1));
}

QDateTime DeviceState::clock() const
{
    return QDateTime::currentDateTimeUtc().addMSecs(clockOffsetMs);
}

void DeviceState::setClock(const QDateTime &time)
{
    // If the host says 12:00 and time is 12:05, the offset is 300000 ms, and the clock runs on
    // from there.
    clockOffsetMs = QDateTime::currentDateTimeUtc().msecsTo(time);
}

QString DeviceState::measurementLine()
{
    const bool ready = parameters.value(QStringLiteral("meas_state")) == QLatin1String("1");
    const QStringList names = model.names();
    const QVector<double> values = model.values(clock().toSecsSinceEpoch());
    QStringList pairs;
    for (int i = 0; i < names.size(); ++i) {
        // Gas sensors have no value until the device is ready.
        const QString value
            = !ready && model.isPollutant(i) ? QStringLiteral("N") : model.format(i, values.at(i));
        pairs.append(names.at(i) + QLatin1Char('=') + value);
    }
    // The counter lives on between calls: with inventNames at 2, the first line adds x0 and x1,
    // the next x2 and x3.
    for (int i = 0; i < inventNames; ++i)
        pairs.append(QStringLiteral("x%1=1.0").arg(namesInvented++));
    return pairs.join(QLatin1Char(';'));
}

void DeviceState::installFirmware(const QByteArray &image)
{
    firmware = image;
    QStringList parts = parameters.value(QStringLiteral("swver")).split(QLatin1Char('.'));
    // Only the last part is counted up, with no carry: 2.4.9 becomes 2.4.10.
    parts.last() = QString::number(parts.last().toInt() + 1);
    // swver is read-only, so set() would refuse it.
    parameters.setInternal(QStringLiteral("swver"), parts.join(QLatin1Char('.')));
}

bool DeviceState::dump(const QString &dir) const
{
    const QDir target(dir);
    // Stops at the first failure, so files written before it stay. Until an image is installed,
    // firmware.bin is empty.
    return target.mkpath(QStringLiteral("."))
        && writeFile(target.filePath(QStringLiteral("log.txt")), log.dumpText().toUtf8())
        && writeFile(target.filePath(QStringLiteral("eeprom.bin")), eeprom)
        && writeFile(target.filePath(QStringLiteral("firmware.bin")), firmware);
}
