// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/configurationeditor.h"

#include "catalogue/configurationprofile.h"
#include "ui/configurationitemdelegate.h"

#include <QScopedValueRollback>

namespace
{

// Shows parameters in a table and reports the operator's edits through valueChanged. setItems
// creates the rows and stores type and limits in each value cell; the other setters then find
// cells by alias, change their text or marks, and let showState derive the look from them. Qt
// reports the program's own writes as changes too, so each of these methods raises filling while
// it works, and onItemChanged ignores what arrives meanwhile.
constexpr int aliasColumn = 1;
constexpr int valueColumn = 2;
// Whether a value the device took waits for Write to EEPROM.
constexpr int sentRole = Qt::UserRole + 10;
// Why the device did not take the operator's value shown.
constexpr int refusedRole = Qt::UserRole + 11;

QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Without Qt::ItemIsEditable no editor opens on the name and alias cells.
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
    // Removes the header labels along with the cells, which is why the columns are set up again.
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
        // The cell must be in the table before showState, which reads the limits through the
        // cell's index.
        setItem(row, valueColumn, value);
        showState(value, QString());
    }
    // Turning sorting back on sorts the filled rows at once, so row numbers from the loop no
    // longer hold after this.
    setSortingEnabled(sorting);
}

// Collected first: with the table sorted by value, each change can move rows.
QVector<QTableWidgetItem *> ConfigurationEditor::cellsOf(const QString &alias) const
{
    // A null alias selects each row that has a value cell. Rows that share an alias are all
    // returned.
    QVector<QTableWidgetItem *> cells;
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem *cell = item(row, valueColumn);
        if (cell && (alias.isNull() || aliasOf(row) == alias))
            cells.append(cell);
    }
    return cells;
}

void ConfigurationEditor::setValue(const QString &alias, const QString &value)
{
    const QScopedValueRollback<bool> guard(filling, true);
    for (QTableWidgetItem *cell : cellsOf(alias)) {
        cell->setText(ConfigurationItemDelegate::shownText(
            ConfigurationItemDelegate::itemAt(indexFromItem(cell)), value));
        // A fresh value ends an earlier refusal, but the sent mark stays: only setValuesWritten
        // and clearValues take it off.
        cell->setData(refusedRole, QVariant());
        showState(cell, QString());
    }
}

void ConfigurationEditor::clearValues()
{
    const QScopedValueRollback<bool> guard(filling, true);
    for (QTableWidgetItem *cell : cellsOf(QString())) {
        cell->setText(QString());
        cell->setData(sentRole, false);
        cell->setData(refusedRole, QVariant());
        showState(cell, QString());
    }
}

void ConfigurationEditor::setValueSent(const QString &alias)
{
    const QScopedValueRollback<bool> guard(filling, true);
    for (QTableWidgetItem *cell : cellsOf(alias)) {
        cell->setData(sentRole, true);
        showState(cell, QString());
    }
}

void ConfigurationEditor::setValuesWritten()
{
    const QScopedValueRollback<bool> guard(filling, true);
    for (QTableWidgetItem *cell : cellsOf(QString())) {
        cell->setData(sentRole, false);
        showState(cell, QString());
    }
}

void ConfigurationEditor::setValueRefused(const QString &alias, const QString &reason)
{
    const QScopedValueRollback<bool> guard(filling, true);
    for (QTableWidgetItem *cell : cellsOf(alias)) {
        // The text is left alone, so the operator still sees the value that was refused.
        cell->setData(refusedRole, reason);
        showState(cell, QString());
    }
}

// A refusal is the operator's value that was not sent; without one, a value outside the limits
// is the device's own, shown as it is.
void ConfigurationEditor::showState(QTableWidgetItem *cell, const QString &refusal)
{
    // The limits are checked on the device's form of the number, not on the form shown. An empty
    // cell has no value yet and counts as no error.
    const ConfigurationItem limits = ConfigurationItemDelegate::itemAt(indexFromItem(cell));
    const QString error = cell->text().isEmpty()
        ? QString()
        : ConfigurationProfile::limitError(limits,
                                           ConfigurationItemDelegate::deviceText(limits, cell->text()));
    const QString refusedByDevice = cell->data(refusedRole).toString();
    // Only the first cause that applies is told. With a maximum of 10, a typed 12 arrives with a
    // refusal and reads as not sent; the same 12 set by setValue has none and reads as held by the
    // device.
    QStringList tip;
    if (!refusal.isEmpty())
        tip << tr("\"%1\" %2 and was not sent to the device.").arg(cell->text(), refusal);
    else if (!refusedByDevice.isEmpty())
        tip << tr("The device did not take \"%1\": %2.").arg(cell->text(), refusedByDevice);
    else if (!error.isEmpty())
        tip << tr("The device holds \"%1\", which %2.").arg(cell->text(), error);
    const bool sent = cell->data(sentRole).toBool();
    if (sent)
        tip << tr("Sent, not yet written to EEPROM");
    tip << ConfigurationItemDelegate::limitsText(limits);
    // limitsText is empty for an item without limits, which would leave a blank line in the tip.
    tip.removeAll(QString());
    QFont font = cell->font();
    font.setItalic(sent);
    cell->setFont(font);
    // An empty brush gives the cell back the default text colour once its problem is gone.
    cell->setForeground(error.isEmpty() && refusal.isEmpty() && refusedByDevice.isEmpty() ? QBrush()
                                                                                         : QBrush(Qt::red));
    cell->setToolTip(tip.join(QLatin1Char('\n')));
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
    if (!item || filling || !isEnabled() || item->column() != valueColumn)
        return;
    // The writes below raise itemChanged again; the flag keeps them from re-entering this slot.
    const QScopedValueRollback<bool> guard(filling, true);
    const ConfigurationItem limits = ConfigurationItemDelegate::itemAt(indexFromItem(item));
    const QString value = ConfigurationItemDelegate::deviceText(limits, item->text());
    const QString error = ConfigurationProfile::limitError(limits, value);
    // The refusal belonged to the previous text, so it goes whether or not the new one is within
    // the limits.
    item->setData(refusedRole, QVariant());
    if (error.isEmpty())
        item->setText(ConfigurationItemDelegate::shownText(limits, value));
    // A value outside the limits stays as typed, with the error as its refusal, and is not
    // reported.
    showState(item, error);
    // The row is looked up only now, because setText can move it in a table sorted by value. The
    // flag is still set, so what a directly connected slot writes to the table is not taken for an
    // edit.
    if (error.isEmpty())
        emit valueChanged(aliasOf(row(item)), value);
}
