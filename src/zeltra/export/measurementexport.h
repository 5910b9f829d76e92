// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/job.h"
#include "export/measurementexportrequest.h"
#include "storage/measurementreader.h"
#include "storage/measurementrecord.h"

#include <QStringList>
#include <QTimer>
#include <QVector>

#include <memory>

class CsvWriter;
class LocalStorage;

// Writes stored measurements to a CSV file some thousands of polls at a time, from the event loop, so that a caller
// can show progress and cancel; the file named is replaced only when every row is written. It succeeds
// with no rows written, and no file, when the range holds none of the names.
class MeasurementExport : public Job
{
    Q_OBJECT
public:
    MeasurementExport(LocalStorage *storage, const MeasurementExportRequest &request,
                      QObject *parent = nullptr);
    ~MeasurementExport() override;

    // The requested names that have values in the range: those of its first poll in their order, then the
    // others as they first turn up.
    static QStringList namesInRange(LocalStorage *storage, const MeasurementExportRequest &request);

    // The rows the last export wrote.
    qint64 rowsWritten() const { return rowCount; }

protected:
    void begin() override;
    void abandon() override;
    void release() override;

private:
    struct Column;

    // False when the export has ended instead.
    bool openFile();
    void writeSlice();
    void reportProgress(int percent);
    void writeRecords(const QVector<MeasurementRecord> &records);
    void endWriting();

    LocalStorage *storage;
    MeasurementExportRequest request;
    std::unique_ptr<CsvWriter> writer;
    QVector<Column> columns;
    QStringList columnNames;
    QTimer sliceTimer;
    std::unique_ptr<MeasurementReader> reader;
    qint64 rowCount = 0;
    int lastPercent = -1;
};
