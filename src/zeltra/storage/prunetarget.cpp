// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/prunetarget.h"

#include "storage/sqlstatement.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// Gives the stores their shared way to run a statement and to wrap work in a transaction, both
// leaving the failure's text in error. The database is held by reference and must outlive this
// object.
PruneTarget::PruneTarget(QSqlDatabase &database)
    : database(database)
{
}

bool PruneTarget::run(QSqlQuery &query, const SqlStatement &statement)
{
    query.setForwardOnly(true);
    if (statement.exec(query))
        return true;
    error = describe(query.lastError());
    return false;
}

bool PruneTarget::inTransaction(const std::function<bool()> &work)
{
    if (!database.transaction()) {
        error = database.lastError().text();
        return false;
    }
    const bool done = work();
    if (done && database.commit())
        return true;
    // When work itself failed, the text it left in error stays. A failed commit is read before the
    // rollback, which could replace it.
    if (done)
        error = database.lastError().text();
    database.rollback();
    return false;
}

QString PruneTarget::describe(const QSqlError &failure) const
{
    return failure.text().trimmed();
}
