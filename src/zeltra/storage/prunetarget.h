// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/pruneslice.h"

#include <QString>
#include <QVector>

#include <functional>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;
class SqlStatement;

// A store whose polls before a time can be removed, a slice at a time.
class PruneTarget
{
public:
    virtual ~PruneTarget() = default;

    // The slices that hold the polls before `before`, oldest first, and whether any poll is at or after it.
    virtual bool plan(qint64 before, QVector<PruneSlice> &slices, bool &kept) = 0;
    // One slice in a transaction of its own; polls is how many went.
    virtual bool prune(const PruneSlice &slice, qint64 &polls) = 0;
    // The polls before `before` still to be sent elsewhere, which a prune would lose.
    virtual bool unsent(qint64 before, qint64 &polls)
    {
        Q_UNUSED(before)
        polls = 0;
        return true;
    }
    // Why the last call failed.
    QString errorText() const { return error; }

protected:
    explicit PruneTarget(QSqlDatabase &database);

    // Forward only; a failure leaves its text in error.
    bool run(QSqlQuery &query, const SqlStatement &statement);
    // Committed when work succeeds, else rolled back with error saying why.
    bool inTransaction(const std::function<bool()> &work);

    QSqlDatabase &database;
    QString error;

private:
    virtual QString describe(const QSqlError &failure) const;
};
