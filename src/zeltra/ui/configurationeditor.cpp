// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/configurationeditor.h"

#include "ui/configurationitemdelegate.h"

#include <QScopedValueRollback>

namespace
{

constexpr int aliasColumn = 1;
constexpr int valueColumn = 2;

QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

}

ConfigurationEditor::ConfigurationEditor(QWidget *parent)
    : QTableWidget(parent)
    , delegate(new ConfigurationItemDelegate(this))
{
    setUpColumns();
    connect(this, &QTableWidget::itemChanged, this, &ConfigurationEditor::onItemChanged);
}

void ConfigurationEditor::setUpColumns()
{
    setColumnCount(3);
    setHorizontalHeaderLabels({ QStringLiteral("Name"), QStringLiteral("Alias"), QStringLiteral("Value") });
    setItemDelegateForColumn(valueColumn, delegate);
}

void ConfigurationEditor::setItems(const QVector<ConfigurationItem> &items)
{
    const QScopedValueRollback<bool> guard(filling, true);
    clear();
    setUpColumns();
    setRowCount(items.size());

    // A sorted table would move each row away while it is being filled.
    const bool sorting = isSortingEnabled();
    setSortingEnabled(false);
    for (int row = 0; row < items.size(); ++row) {
        const ConfigurationItem &configurationItem = items.at(row);
        setItem(row, 0, readOnlyItem(configurationItem.name));
        setItem(row, aliasColumn, readOnlyItem(configurationItem.alias));

        auto *value = new QTableWidgetItem(QString());
        value->setData(ConfigurationItemDelegate::TypeRole, static_cast<int>(configurationItem.type));
        value->setData(ConfigurationItemDelegate::MinimumRole, configurationItem.min);
        value->setData(ConfigurationItemDelegate::MaximumRole, configurationItem.max);
        setItem(row, valueColumn, value);
    }
    setSortingEnabled(sorting);
}

void ConfigurationEditor::setValue(const QString &alias, const QString &value)
{
    // Collected first: with the table sorted by value, each change can move rows.
    QVector<QTableWidgetItem *> cells;
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem *cell = item(row, valueColumn);
        if (cell && aliasOf(row) == alias)
            cells.append(cell);
    }
    const QScopedValueRollback<bool> guard(filling, true);
    for (QTableWidgetItem *cell : qAsConst(cells))
        cell->setText(value);
}

void ConfigurationEditor::clearValues()
{
    const QScopedValueRollback<bool> guard(filling, true);
    for (int row = 0; row < rowCount(); ++row) {
        if (QTableWidgetItem *cell = item(row, valueColumn))
            cell->setText(QString());
    }
}

QStringList ConfigurationEditor::aliases() const
{
    QStringList result;
    result.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        result.append(aliasOf(row));
    return result;
}

QString ConfigurationEditor::aliasOf(int row) const
{
    const QTableWidgetItem *cell = item(row, aliasColumn);
    return cell ? cell->text() : QString();
}

void ConfigurationEditor::onItemChanged(QTableWidgetItem *item)
{
    // A value the device reported must never be sent back to it as if the operator had set it.
    if (!item || filling || !isEnabled())
        return;
    emit valueChanged(aliasOf(row(item)), item->text());
}
