// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/summaryupgrade.h"

#include "storage/localstoragesqlite.h"

// Runs storage.upgradeSummarySlice once per pass of the event loop, through a zero-interval
// single-shot timer that onSliceDue restarts while polls remain. The pass that reaches the newest
// poll switches the storage to the summary before the job succeeds; a failed storage call ends the
// job at once.
SummaryUpgrade::SummaryUpgrade(LocalStorageSqlite &storage, QObject *parent)
    : Job(parent)
    , storage(storage)
{
    sliceDue.setSingleShot(true);
    sliceDue.setInterval(0);
    connect(&sliceDue, &QTimer::timeout, this, &SummaryUpgrade::onSliceDue);
}

void SummaryUpgrade::begin()
{
    // No percentage equals -1, so the first pass tells its progress even at 0.
    reported = -1;
    sliceDue.start();
}

void SummaryUpgrade::abandon()
{
    sliceDue.stop();
}

void SummaryUpgrade::onSliceDue()
{
    qint64 lastId = 0;
    qint64 newestId = 0;
    if (!storage.upgradeSummarySlice(lastId, newestId)) {
        fail(tr("The stored measurements could not be prepared for the graph (%1); long ranges draw "
                "slowly until the next start tries again")
                 .arg(storage.failureText()));
        return;
    }
    const bool done = lastId >= newestId;
    if (done && !storage.useSummary()) {
        fail(tr("The stored measurements were prepared for the graph, but cannot be used (%1)")
                 .arg(storage.failureText()));
        return;
    }
    // Due before the progress is told, whose receiver may cancel.
    if (!done)
        sliceDue.start();
    // Slices that leave the percentage unchanged emit nothing: 250 of 1000 gives 25, and a newest
    // id of 0 gives 100.
    const int percent = newestId > 0 ? int(lastId * 100 / newestId) : 100;
    if (percent != reported) {
        reported = percent;
        emit progress(percent);
    }
    if (done)
        succeed();
}
