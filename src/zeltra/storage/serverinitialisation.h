// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/job.h"
#include "storage/localstoragepostgres.h"

// init-server as its owner runs it: the schema made or its upgrade begun in one short transaction, then
// an earlier version's polls moved one device and month a pass of the event loop, each batch committed,
// so that the command line tells each batch and a stop ends it between two; run again, it goes on with the
// polls left. Stations store into the new tables meanwhile.
class ServerInitialisation : public Job
{
    Q_OBJECT
public:
    explicit ServerInitialisation(const QString &url, QObject *parent = nullptr);

    // What was done, once succeeded.
    QString report() const { return outcome; }
    // Of the last run: polls taken from the earlier tables, and the device and months they made up.
    qint64 movedCount() const { return moved; }
    int batchCount() const { return done; }

protected:
    void begin() override;
    void release() override;

private:
    struct Batch {
        bool found = false;
        qint64 device = 0;
        QString serial;
        qint64 from = 0;
        qint64 to = 0;
        QString month;
    };

    void moveNext();
    // The next batch left at or after the cursor, not found when none is left.
    bool findBatch(Batch &batch);
    // The batch moved in a transaction of its own; false with error empty when another session's new
    // layout was not seen and the batch is to be tried again.
    bool moveBatch(const Batch &batch, qint64 &polls, QString &error);
    bool countBatches();
    void finish();
    void failWith(const QString &reason);

    QString url;
    LocalStoragePostgres server;
    QString outcome;
    int upgradingFrom = 0;
    qint64 cursorDevice = 0;
    qint64 cursorTime = 0;
    int done = 0;
    int total = 0;
    bool retrying = false;
    qint64 moved = 0;
};
