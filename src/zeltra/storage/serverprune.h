// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/prunetarget.h"

#include <QCoreApplication>
#include <QSqlDatabase>


// Prunes a server's polls as the owner of its tables: each whole month before the time is dropped as its
// partitions of polls and summary (the newest values older than its end deleted with them), whatever its
// size; the part of the time's own month before it is deleted a day at a time, so that the server's
// triggers mend the summary intervals it cuts and the newest values.
class ServerPrune : public PruneTarget
{
    Q_DECLARE_TR_FUNCTIONS(ServerPrune)
public:
    // On a connection open on the current schema.
    explicit ServerPrune(QSqlDatabase &database);

    // Whether the connection's role owns the tables, which dropping them needs; errorText names who does.
    bool checkOwner();
    bool plan(qint64 before, QVector<PruneSlice> &slices, bool &kept) override;
    bool prune(const PruneSlice &slice, qint64 &polls) override;

private:
    QString describe(const QSqlError &failure) const override;
    bool planMonths(qint64 before, QVector<PruneSlice> &slices);
    bool planDays(qint64 before, QVector<PruneSlice> &slices);
    // The month's polls as ANALYZE counts them.
    bool countMonth(PruneSlice &month);
    // In the month's transaction.
    bool dropMonth(const PruneSlice &slice);
    bool deleteRows(const PruneSlice &slice, qint64 &polls);
    // Such as y2026m01, as the partitions are named.
    static QString monthSuffix(qint64 from);
};
