// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/sqlstatement.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>

// Runs an SQL text with its values in one of two ways, chosen by the query's driver: PostgreSQL
// gets the finished string from text(), other drivers a prepared statement with the values bound
// in order.
SqlStatement::SqlStatement(QString text, QVariantList values)
    : statement(std::move(text))
    , values(std::move(values))
{
}

bool SqlStatement::exec(QSqlQuery &query) const
{
    if (statement.isEmpty())
        return query.exec();
    if (query.driver()->dbmsType() == QSqlDriver::PostgreSQL)
        return query.exec(text(*query.driver()));
    if (!query.prepare(statement))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

QString SqlStatement::text(const QSqlDriver &driver) const
{
    QString text;
    text.reserve(statement.size());
    int next = 0;
    QChar quote;
    // Tracks the open quote, so that a ? inside a literal or a quoted name is copied. A doubled
    // quote closes and reopens at once: in 'it''s ?' the ? still counts as quoted. A ? beyond the
    // last value is copied too.
    for (int i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?') && next < values.size()) {
            const QVariant &value = values.at(next++);
            // The field starts as null with the value's type; leaving it unset makes the driver
            // write NULL.
            QSqlField field(QString(), value.type());
            if (!value.isNull())
                field.setValue(value);
            text += driver.formatValue(field);
            continue;
        }
        text += c;
    }
    return text;
}

QString SqlStatement::schema(const QSqlDriver &driver)
{
    return driver.dbmsType() == QSqlDriver::PostgreSQL ? QStringLiteral("zeltra.") : QString();
}
