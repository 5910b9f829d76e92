// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/logvalue.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

// The device log as read: the device's columns, time first, then how the entry passed its CRC.
class LogTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the whole log. The titles start with the time's, which checksumColumn() leaves out
    // when it counts the values.
    void setLog(const QStringList &titles, const QVector<LogValue> &entries);
    const QStringList &titles() const { return logTitles; }
    // A reference into the model: the next setLog() changes what it refers to, so copy the entries
    // to keep them.
    const QVector<LogValue> &entries() const { return logEntries; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString text(const LogValue &entry, int column) const;
    // Computed anew by walking the entries at each call, so it needs no updating when the log
    // changes.
    int checksumColumn() const;

    QStringList logTitles;
    QVector<LogValue> logEntries;
};
