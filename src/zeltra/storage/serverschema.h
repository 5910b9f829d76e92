// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// The measurement tables on a server with everything around them: the summary for the graph and the
// newest value of each device and type, both kept by the server itself for every writer; the
// dashboards' views; the version; the group roles zeltra_writer (what a station needs to store: insert
// and read, never change what is stored) and zeltra_reader. Made or brought up to date by the schema's
// owner, once: the programs that store and read only check the version, and run no DDL.
class ServerSchema
{
    Q_DECLARE_TR_FUNCTIONS(ServerSchema)

public:
    // The version this program reads and writes.
    static constexpr int version = 4;

    // Creates the schema, or begins an upgrade: the new tables, the views that show the earlier polls
    // until they are moved, the version marked as upgrading, in one short transaction; a schema at this
    // version (or newer) is left as it is. upgradingFrom is the earlier version whose polls are still to be
    // moved (by ServerUpgrade's batches, then finishUpgrade()), else 0. What was done goes to report, why
    // not to error.
    static bool install(QSqlDatabase &database, QString &report, int &upgradingFrom, QString &error);
    // Once no earlier poll is left: the views without the earlier tables, the tables dropped, the upgrade
    // marked done. finished is false while polls are left.
    static bool finishUpgrade(QSqlDatabase &database, bool &finished, QString &error);
    static QString upgradedReport(int from);

private:
    static bool readVersion(QSqlDatabase &database, int &found, int &upgradingFrom, QString &error);
    static bool runAll(QSqlDatabase &database, int found, bool &earlier, QString &error);
    // The work in a transaction that holds the schema's lock.
    static bool locked(QSqlDatabase &database, const std::function<bool()> &work, QString &error);
};
