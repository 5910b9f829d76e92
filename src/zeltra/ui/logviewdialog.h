// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/logtablemodel.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

// The device log in a table, to look through and to save as CSV.
class LogViewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LogViewDialog(QWidget *parent = nullptr);

    // problem: why the read ended early; empty for a whole log.
    void setLog(const QStringList &titles, const QVector<LogValue> &entries, const QString &problem);
    const LogTableModel &log() const { return model; }

signals:
    void saveClicked();

private:
    LogTableModel model;
    QLabel *summary;
    QTableView *table;
    QPushButton *saveButton;
};
