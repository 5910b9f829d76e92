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
    // The device took the value, but keeps it only until it restarts: marked until written.
    void setValueSent(const QString &alias);
    // Every value sent is in the device's EEPROM now.
    void setValuesWritten();
    // The device did not take the operator's value, for reason: marked until the value is edited or read again.
    void setValueRefused(const QString &alias, const QString &reason);

signals:
    void valueChanged(QString name, QString newValue);

private slots:
    void onItemChanged(QTableWidgetItem *item);

private:
    void setUpColumns();
    QString aliasOf(int row) const;
    QVector<QTableWidgetItem *> cellsOf(const QString &alias) const;
    // Colour, font and tool tip from the cell's text, its limits and whether it waits to be written.
    void showState(QTableWidgetItem *cell, const QString &refusal);

    ConfigurationItemDelegate *delegate;
    // Set while the program fills the rows: only the operator's edits are reported.
    bool filling = false;
};
