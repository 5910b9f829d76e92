// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/configurationitem.h"

#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QVector>

class ConfigurationItemDelegate;

// The device's configuration parameters, one row each: name, alias and editable value.
class ConfigurationEditor : public QTableWidget
{
    Q_OBJECT
public:
    explicit ConfigurationEditor(QWidget *parent = nullptr);

    void setItems(const QVector<ConfigurationItem> &items);
    void setValue(const QString &alias, const QString &value);
    // Empties every value, keeping the rows; nothing is reported as changed.
    void clearValues();
    QStringList aliases() const;

signals:
    void valueChanged(QString name, QString newValue);

private slots:
    void onItemChanged(QTableWidgetItem *item);

private:
    void setUpColumns();
    QString aliasOf(int row) const;

    ConfigurationItemDelegate *delegate;
    // Set while the program fills the rows: only the operator's edits are reported.
    bool filling = false;
};
