// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/job.h"
#include "storage/localstoragepostgres.h"
#include "storage/localstoragesqlite.h"

// Sends every poll of a measurement file that a server lacks, in the order they were stored, a batch at a
// time from the event loop, so that a caller can show progress and cancel. Each batch is one transaction
// on the server, which keeps one poll per device and time: stopped or killed anywhere, a push run again
// stores each poll once.
class MeasurementPush : public Job
{
    Q_OBJECT
public:
    // The file stays open for the caller and must outlive the push.
    MeasurementPush(LocalStorageSqlite *file, const QString &serverUrl, QObject *parent = nullptr);
    ~MeasurementPush() override;

    // Of the last push: polls stored on the server, and those it held already.
    qint64 storedCount() const;
    qint64 presentCount() const;

protected:
    void begin() override;
    void release() override;

private:
    void sendBatch();

    LocalStorageSqlite *file;
    QString url;
    LocalStoragePostgres server;
    qint64 lastId = 0;
    qint64 total = 0;
    qint64 done = 0;
    qint64 stored = 0;
    int lastPercent = -1;
};
