// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QItemDelegate>

// Gives each configuration value the editor its type and limits call for.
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

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};
