// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/job.h"
#include "storage/pruneslice.h"

class PruneTarget;

// Removes the polls stored before a time, a slice at a time from the event loop, so that a caller can show
// each slice and stop between them; a dry run only tells them. Each slice is one transaction: stopped or
// killed anywhere, whole slices are gone and a run again carries on.
class MeasurementPrune : public Job
{
    Q_OBJECT
public:
    struct Request {
        qint64 before = 0;
        bool dryRun = false;
        // Even when no poll would be left, or polls not yet sent to a server would go.
        bool forced = false;
    };

    // The target must outlive the prune.
    MeasurementPrune(PruneTarget *target, const Request &request, QObject *parent = nullptr);

    // Of the last run, or what a dry run would remove.
    int monthsDropped() const { return months; }
    qint64 pollsRemoved() const { return polls; }

protected:
    void begin() override;

private:
    // Why a prune must not go on without being forced; empty when it may.
    QString guard(bool kept, qint64 waiting) const;
    void pruneNext();
    void tell(const PruneSlice &slice, qint64 removed);

    PruneTarget *target;
    Request request;
    QVector<PruneSlice> slices;
    int next = 0;
    int months = 0;
    qint64 polls = 0;
};
