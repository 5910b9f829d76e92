// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/configurationitem.h"

#include <QItemDelegate>

class QLineEdit;

// Edits each configuration value as text: what is typed stays as typed, and a value the
// catalogue's limits do not take is shown as such while it is typed.
class ConfigurationItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    // Data of a value cell.
    enum Role {
        TypeRole = Qt::UserRole + 1,
        MinimumRole = Qt::UserRole + 2,
        MaximumRole = Qt::UserRole + 3,
    };

    using QItemDelegate::QItemDelegate;

    // The catalogue entry a value cell stands for, from its data.
    static ConfigurationItem itemAt(const QModelIndex &index);
    // What the catalogue takes, for a tool tip; empty when it sets no limit.
    static QString limitsText(const ConfigurationItem &item);
    // A number shows in the language's form and is sent with a point.
    static QString shownText(const ConfigurationItem &item, const QString &deviceText);
    static QString deviceText(const ConfigurationItem &item, const QString &shownText);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

private:
    static void showCheck(QLineEdit *editor, const ConfigurationItem &item);
};
