// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/logvalue.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

class QLabel;
class QTableWidget;

// The device log as read: one row per entry with its time, its values and the state of its check
// sum. Accepted when the operator asks to save it as CSV.
class LogViewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LogViewDialog(QWidget *parent = nullptr);

    // titles holds the time's title first, then one per value; failure is why the read ended early.
    void setLog(const QStringList &titles, const QVector<LogValue> &entries, const QString &failure);
    // Why not the whole log is shown; empty when it is.
    QString note() const;

private:
    void fillRow(int row, const LogValue &entry, int valueCount);

    QLabel *noteLabel;
    QTableWidget *table;
};
