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

// Polls a slice reads: few enough to keep a window responsive between slices and the memory bounded,
// enough that a slice costs little beside its rows.
constexpr int slicePolls = 5000;

// The display name, and the display unit when the request asks for it.
QString title(const QString &name, const MeasurementExportRequest &request)
{
    const QString displayName = MeasurementTypeUtils::displayName(name, request.definitions);
    if (!request.unitTitles)
        return displayName;
    // The units are copied so that hiding undefined ones affects this title only; writeRecords
    // converts the values with the request's own units.
    DisplayUnits units = request.units;
    // A title names no unit rather than an undefined one.
    units.hideUndefinedUnit = true;
    const QString unit = MeasurementTypeUtils::unitLabel(name, request.definitions, units);
    return unit.isEmpty() ? displayName : displayName + QLatin1Char(' ') + unit;
}

} // namespace

// What writeRecords needs to convert one column's values. When known is false, the definition
// stays empty and the stored value is written as it is.
struct MeasurementExport::Column {
    bool known;
    MeasurementDefinition definition;
};

MeasurementExport::MeasurementExport(LocalStorage *storage, const MeasurementExportRequest &request,
                                     QObject *parent)
    : Job(parent)
    , storage(storage)
    , request(request)
{
    // A single shot means that each slice has to start the next one, so stopping the timer ends
    // the chain.
    sliceTimer.setSingleShot(true);
    connect(&sliceTimer, &QTimer::timeout, this, &MeasurementExport::writeSlice);
}

MeasurementExport::~MeasurementExport()
{
    if (writer)
        writer->cancel();
}

QStringList MeasurementExport::namesInRange(LocalStorage *storage, const MeasurementExportRequest &request)
{
    // An empty answer here makes openFile end the export as a success with no rows.
    if (!storage || request.names.isEmpty() || request.to < request.from)
        return {};
    // One column gives every name of the range from the summary, without reading every value.
    LineSampler sampler(request.from.toMSecsSinceEpoch(), request.to.toMSecsSinceEpoch(), 1);
    storage->loadLines(request.deviceId, sampler);
    // In the order asked for, whatever order the store keeps them in.
    QStringList names;
    // A name asked for twice gets one column: A, B, A with both in the range gives A, B.
    // writeRecords relies on this, since it maps each name to a single index.
    const QStringList inRange = sampler.names();
    for (const QString &name : request.names) {
        if (inRange.contains(name) && !names.contains(name))
            names.append(name);
    }
    return names;
}

// All of it from the event loop, the opening of the file too: a caller's wait dialog comes first.
void MeasurementExport::begin()
{
    // With lastPercent at -1, a first progress of 0 still counts as a change and is emitted.
    rowCount = 0;
    lastPercent = -1;
    reader.reset();
    sliceTimer.start(0);
}

bool MeasurementExport::openFile()
{
    columns.clear();
    columnNames = namesInRange(storage, request);
    if (columnNames.isEmpty()) {
        // Ends the job before any writer exists, so no file is touched.
        succeed();
        return false;
    }
    // The time stamp has a title but no entry in columnNames or columns. Those two share their
    // indexes with the values of a row, while the titles run one ahead.
    QStringList titles { QStringLiteral("Timestamp") };
    for (const QString &name : qAsConst(columnNames)) {
        Column column { false, {} };
        column.known = MeasurementTypeUtils::findMeasurement(name, request.definitions, column.definition);
        columns.append(column);
        titles.append(title(name, request));
    }
    // A device in the request takes precedence over the file name.
    writer = request.device ? std::make_unique<CsvWriter>(request.device)
                            : std::make_unique<CsvWriter>(request.fileName);
    writer->setUtcTimes(request.utcTimes);
    writer->setLocalOffsets(request.localOffsets);
    writer->setFullPrecision(request.fullPrecision);
    if (!writer->open()) {
        fail(writer->errorString());
        return false;
    }
    writer->writeTitles(titles);
    return true;
}

void MeasurementExport::abandon()
{
    // Stopped first, so that no slice already due runs on a cancelled writer. The writer is still
    // null when the job is abandoned before its first slice.
    sliceTimer.stop();
    reader.reset();
    if (writer)
        writer->cancel();
}

void MeasurementExport::release()
{
    // A null writer is what makes writeSlice open a file, so the next run depends on this reset.
    reader.reset();
    writer.reset();
}

void MeasurementExport::writeSlice()
{
    // openFile also fills columnNames, which the reader created below is asked for.
    if (!writer && !openFile())
        return;
    if (!reader)
        reader = storage->readMeasurements(request.deviceId, request.from, request.to, columnNames);
    const QVector<MeasurementRecord> records = reader ? reader->next(slicePolls) : QVector<MeasurementRecord>();
    // No records means either the end of the range or a read error, and only the reader's error
    // text tells them apart. It is fetched before the reader is destroyed.
    if (records.isEmpty()) {
        const QString error = reader ? reader->errorText() : QString();
        reader.reset();
        if (error.isEmpty()) {
            reportProgress(100);
            endWriting();
        } else {
            writer->cancel();
            fail(error);
        }
        return;
    }
    writeRecords(records);
    const qint64 from = request.from.toMSecsSinceEpoch();
    const qint64 end = request.to.toMSecsSinceEpoch();
    // Progress follows time, not rows: in a range of 1000 ms, a last record at 250 ms gives 25. A
    // range of a single instant reports 100 instead of dividing by zero.
    const qint64 last = records.constLast().timestamp.toMSecsSinceEpoch();
    reportProgress(end > from ? int((last - from) * 100 / (end - from)) : 100);
    sliceTimer.start(0);
}

void MeasurementExport::reportProgress(int percent)
{
    if (percent != lastPercent) {
        lastPercent = percent;
        emit progress(percent);
    }
}

void MeasurementExport::writeRecords(const QVector<MeasurementRecord> &records)
{
    QHash<QString, int> columnOf;
    for (int i = 0; i < columnNames.size(); ++i)
        columnOf.insert(columnNames.at(i), i);
    QVector<double> values(columns.size());
    for (const MeasurementRecord &record : records) {
        // Refilled for each poll, so that a measurement missing from it is passed on as NaN and
        // not as the value of the row before.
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
    // Counts polls, including those whose readings matched no column; endWriting decides by this
    // whether to keep the file.
    rowCount += records.size();
}

// No rows found leaves no file behind, not one with only the titles.
void MeasurementExport::endWriting()
{
    if (rowCount == 0) {
        writer->cancel();
        succeed();
    } else if (writer->commit()) {
        succeed();
    } else {
        fail(writer->errorString());
    }
}
