// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/configurationitemdelegate.h"

#include "catalogue/configurationprofile.h"
#include "catalogue/configurationvaluetype.h"

#include <QLineEdit>

// Reads a value cell's type and limits back from its data roles, and edits the cell in a line edit
// that checks each change. createEditor takes the item once through itemAt; showCheck then marks a
// text outside the limits without blocking it.
ConfigurationItem ConfigurationItemDelegate::itemAt(const QModelIndex &index)
{
    ConfigurationItem item;
    item.type = static_cast<ConfigurationValueType>(index.data(TypeRole).toInt());
    item.min = index.data(MinimumRole).toFloat();
    item.max = index.data(MaximumRole).toFloat();
    return item;
}

QString ConfigurationItemDelegate::limitsText(const ConfigurationItem &item)
{
    const QString limits = ConfigurationProfile::limits(item);
    return limits.isEmpty() ? limits : tr("Allowed: %1").arg(limits);
}

QWidget *ConfigurationItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                 const QModelIndex &index) const
{
    const ConfigurationItem item = itemAt(index);
    switch (item.type) {
    case ConfigurationValueType::Int:
    case ConfigurationValueType::Float:
    case ConfigurationValueType::Text:
        break;
    // Without an editor the cell cannot be edited, so a type other than the three above stays
    // read-only.
    default:
        return nullptr;
    }
    // No validator and no maximum length: either would drop keys without a word.
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    // item is captured by value because the local one is gone once createEditor returns, while the
    // editor lives on.
    connect(editor, &QLineEdit::textChanged, editor, [editor, item] { showCheck(editor, item); });
    // The editor is still empty here. For an empty cell no textChanged follows, so this call is
    // what gives it a tool tip.
    showCheck(editor, item);
    return editor;
}

void ConfigurationItemDelegate::showCheck(QLineEdit *editor, const ConfigurationItem &item)
{
    const QString error = ConfigurationProfile::limitError(item, editor->text());
    editor->setStyleSheet(error.isEmpty() ? QString() : QStringLiteral("QLineEdit { color: red; }"));
    editor->setToolTip(error.isEmpty() ? limitsText(item)
                                       : tr("\"%1\" %2 and is not sent to the device.\n%3")
                                             .arg(editor->text(), error, limitsText(item)));
}
