// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariantList>

class QSqlDriver;
class QSqlQuery;

// A statement with ? for each of its values. A file prepares it and binds them. A server gets one text
// with the values written by its driver, quoted and escaped as the connection needs: a prepared
// statement lives in a session, and a pooler in transaction mode gives each transaction whichever
// server connection is free.
class SqlStatement
{
public:
    // None: the query runs as it was prepared and bound, a file's statement kept for many rows.
    SqlStatement() = default;
    SqlStatement(QString text, QVariantList values);

    bool exec(QSqlQuery &query) const;
    // What names a table of the store on the driver's connection: a pooler may not pass the search
    // path of a server connection on.
    static QString schema(const QSqlDriver &driver);
    // The values in place of the ? outside quotes.
    QString text(const QSqlDriver &driver) const;

private:
    QString statement;
    QVariantList values;
};
