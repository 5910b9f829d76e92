// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/measurementexportrequest.h"

#include <QObject>
#include <QStringList>

#include <memory>

class CsvWriter;
class LocalStorage;

// Writes stored measurements to a CSV file a day of polls at a time, from the event loop, so that a caller
// can show progress and cancel; the file named is replaced only when every row is written.
class MeasurementExport : public QObject
{
    Q_OBJECT
public:
    enum class Result {
        Written,
        NothingFound,
        Cancelled,
        Failed,
    };
    Q_ENUM(Result)

    explicit MeasurementExport(LocalStorage *storage, QObject *parent = nullptr);
    ~MeasurementExport() override;

    // The requested names that have values in the range: those of its first poll in their order, then the
    // others as they first turn up.
    static QStringList namesInRange(LocalStorage *storage, const MeasurementExportRequest &request);

    // Ends with finished, never before start returns.
    void start(const MeasurementExportRequest &request);
    void cancel();
    bool isRunning() const;
    // The rows the last export wrote, once it is Written.
    qint64 rowsWritten() const;

signals:
    void progressChanged(int percent);
    // error says what went wrong, for a person; empty unless Failed.
    void finished(MeasurementExport::Result result, const QString &error);

private:
    struct Column;

    void writeSlice();
    void finish(Result result, const QString &error = QString());

    LocalStorage *storage;
    MeasurementExportRequest request;
    std::unique_ptr<CsvWriter> writer;
    QVector<Column> columns;
    QStringList columnNames;
    qint64 sliceStart = 0;
    qint64 rowCount = 0;
    int lastPercent = -1;
    bool running = false;
    bool cancelled = false;
};
