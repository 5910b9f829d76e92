// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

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

    // Creates or upgrades the schema on an open connection in one transaction; a schema at this
    // version (or newer) is left as it is. What was done goes to report, why not to error.
    static bool install(QSqlDatabase &database, QString &report, QString &error);

private:
    static bool readVersion(QSqlDatabase &database, int &found, QString &error);
    static bool runAll(QSqlDatabase &database, QString &error);
};
