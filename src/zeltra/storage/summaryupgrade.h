// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/job.h"

#include <QTimer>

class LocalStorageSqlite;

// Builds the summary of a file written by an earlier version, one slice of polls a pass of the event
// loop, so that a window stays painted and can be cancelled, and a command line shows its progress.
// Progress is the share of the file's polls summarised: a cancelled upgrade leaves the slices done in
// the file, and the next one goes on from there.
class SummaryUpgrade : public Job
{
    Q_OBJECT
public:
    explicit SummaryUpgrade(LocalStorageSqlite &storage, QObject *parent = nullptr);

protected:
    void begin() override;
    void abandon() override;

private:
    void onSliceDue();

    LocalStorageSqlite &storage;
    QTimer sliceDue;
    int reported = -1;
};
