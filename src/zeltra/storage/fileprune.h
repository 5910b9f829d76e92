// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/prunetarget.h"

#include <QCoreApplication>
#include <QSqlDatabase>


// Prunes a measurement file's polls a day at a time, each day one short write transaction, so that a
// station storing meanwhile waits little. The file keeps its layout. A day's values go without the
// correction triggers, which would make an interval again for every value: the summary's intervals
// wholly in the day go with them. The summary interval the time cuts is deleted with the triggers, which
// mend it.
class FilePrune : public PruneTarget
{
    Q_DECLARE_TR_FUNCTIONS(FilePrune)
public:
    // On a file open with its summary up to date.
    explicit FilePrune(QSqlDatabase &database);

    bool plan(qint64 before, QVector<PruneSlice> &slices, bool &kept) override;
    bool prune(const PruneSlice &slice, qint64 &polls) override;
    // Those after the mark of the polls a server took.
    bool unsent(qint64 before, qint64 &polls) override;

private:
    bool deletePolls(const PruneSlice &slice, qint64 &polls);
    // Inside the transaction: the triggers out of the way, the intervals deleted, the triggers back.
    bool deleteWholeIntervals(const PruneSlice &slice, qint64 &polls);
};
