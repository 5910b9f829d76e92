// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/measurementexport.h"

#include "common/csvwriter.h"
#include "common/measurementtypeutils.h"
#include "storage/linesampler.h"
#include "storage/localstorage.h"

#include <QHash>
#include <QTimer>

#include <limits>

namespace
{

// Short enough to keep a window responsive between slices, long enough that the reads cost little.
constexpr qint64 sliceMSecs = 24 * 60 * 60 * 1000;

// The display name, and the display unit when the request asks for it.
QString title(const QString &name, const MeasurementExportRequest &request)
{
    const QString displayName = MeasurementTypeUtils::displayName(name, request.definitions);
    if (!request.unitTitles)
        return displayName;
    DisplayUnits units = request.units;
    // A title names no unit rather than an undefined one.
    units.hideUndefinedUnit = true;
    const QString unit = MeasurementTypeUtils::unitLabel(name, request.definitions, units);
    return unit.isEmpty() ? displayName : displayName + QLatin1Char(' ') + unit;
}

} // namespace

struct MeasurementExport::Column {
    bool known;
    MeasurementDefinition definition;
};

MeasurementExport::MeasurementExport(LocalStorage *storage, QObject *parent)
    : QObject(parent)
    , storage(storage)
{
    qRegisterMetaType<MeasurementExport::Result>();
}

MeasurementExport::~MeasurementExport()
{
    if (writer)
        writer->cancel();
}

QStringList MeasurementExport::namesInRange(LocalStorage *storage, const MeasurementExportRequest &request)
{
    if (!storage || request.names.isEmpty() || request.to < request.from)
        return {};
    // One column gives every name of the range from the summary, without reading every value.
    LineSampler sampler(request.from.toMSecsSinceEpoch(), request.to.toMSecsSinceEpoch(), 1);
    storage->loadLines(request.deviceId, sampler);
    QStringList names;
    for (const QString &name : sampler.names()) {
        if (request.names.contains(name))
            names.append(name);
    }
    return names;
}

void MeasurementExport::start(const MeasurementExportRequest &request)
{
    if (running)
        return;
    this->request = request;
    running = true;
    cancelled = false;
    rowCount = 0;
    lastPercent = -1;
    columns.clear();
    columnNames = namesInRange(storage, request);
    if (columnNames.isEmpty()) {
        QTimer::singleShot(0, this, [this] { finish(Result::NothingFound); });
        return;
    }
    QStringList titles { QStringLiteral("Timestamp") };
    for (const QString &name : qAsConst(columnNames)) {
        Column column { false, {} };
        column.known = MeasurementTypeUtils::findMeasurement(name, request.definitions, column.definition);
        columns.append(column);
        titles.append(title(name, request));
    }
    writer = request.device ? std::make_unique<CsvWriter>(request.device)
                            : std::make_unique<CsvWriter>(request.fileName);
    writer->setUtcTimes(request.utcTimes);
    if (!writer->open()) {
        const QString error = writer->errorString();
        QTimer::singleShot(0, this, [this, error] { finish(Result::Failed, error); });
        return;
    }
    writer->writeTitles(titles);
    sliceStart = request.from.toMSecsSinceEpoch();
    QTimer::singleShot(0, this, &MeasurementExport::writeSlice);
}

void MeasurementExport::cancel()
{
    if (running)
        cancelled = true;
}

bool MeasurementExport::isRunning() const
{
    return running;
}

qint64 MeasurementExport::rowsWritten() const
{
    return rowCount;
}

void MeasurementExport::writeSlice()
{
    if (cancelled) {
        finish(Result::Cancelled);
        return;
    }
    const qint64 end = request.to.toMSecsSinceEpoch();
    const qint64 sliceEnd = std::min(end, sliceStart + sliceMSecs - 1);
    const QVector<MeasurementRecord> records
        = storage->loadMeasurements(QDateTime::fromMSecsSinceEpoch(sliceStart, Qt::UTC),
                                    QDateTime::fromMSecsSinceEpoch(sliceEnd, Qt::UTC), request.deviceId);
    QHash<QString, int> columnOf;
    for (int i = 0; i < columnNames.size(); ++i)
        columnOf.insert(columnNames.at(i), i);
    QVector<double> values(columns.size());
    for (const MeasurementRecord &record : records) {
        values.fill(std::numeric_limits<double>::quiet_NaN());
        for (const MeasurementReading &reading : record.readings) {
            const auto found = columnOf.constFind(reading.name);
            if (found == columnOf.constEnd())
                continue;
            const Column &column = columns.at(*found);
            values[*found] = column.known
                ? MeasurementTypeUtils::convertByType(reading.value, column.definition.type,
                                                      column.definition.unit,
                                                      column.definition.conversionMultiplier, request.units)
                : reading.value;
        }
        writer->writeRow(record.timestamp.toMSecsSinceEpoch(), values.constData(), values.size());
    }
    rowCount += records.size();

    const qint64 from = request.from.toMSecsSinceEpoch();
    const int percent = end > from ? int((sliceEnd - from) * 100 / (end - from)) : 100;
    if (percent != lastPercent) {
        lastPercent = percent;
        emit progressChanged(percent);
    }
    if (sliceEnd >= end) {
        if (rowCount == 0)
            finish(Result::NothingFound);
        else if (writer->commit())
            finish(Result::Written);
        else
            finish(Result::Failed, writer->errorString());
        return;
    }
    sliceStart = sliceEnd + 1;
    QTimer::singleShot(0, this, &MeasurementExport::writeSlice);
}

void MeasurementExport::finish(Result result, const QString &error)
{
    if (writer && result != Result::Written)
        writer->cancel();
    writer.reset();
    running = false;
    emit finished(result, error);
}
