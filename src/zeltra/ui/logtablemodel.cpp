// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/logtablemodel.h"

#include "common/displaytime.h"
#include "common/localnumber.h"

#include <algorithm>

// Holds a device log for a table view and works out its cells on demand from the stored titles and
// entries. Column 0 is the time, the values follow, and checksumColumn() places the check result
// behind the widest row. setLog() swaps both lists inside one model reset, because the number of
// columns depends on them together and views must drop their old indexes.
void LogTableModel::setLog(const QStringList &titles, const QVector<LogValue> &entries)
{
    beginResetModel();
    logTitles = titles;
    logEntries = entries;
    endResetModel();
}

int LogTableModel::rowCount(const QModelIndex &parent) const
{
    // Entries have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : logEntries.size();
}

int LogTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : checksumColumn() + 1;
}

// Titles and entries come from the device: the widest of them sets the columns.
int LogTableModel::checksumColumn() const
{
    // The time's title is not a value. With 3 titles and an entry of 4 values, values goes from 2
    // to 4, the check column is 5 and columnCount() is 6.
    int values = std::max(0, int(logTitles.size()) - 1);
    for (const LogValue &entry : logEntries)
        values = std::max(values, int(entry.values.size()));
    return values + 1;
}

QVariant LogTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= logEntries.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return text(logEntries.at(index.row()), index.column());
    // Values align right; the time and the check result keep the default.
    if (role == Qt::TextAlignmentRole && index.column() > 0 && index.column() < checksumColumn())
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QString LogTableModel::text(const LogValue &entry, int column) const
{
    if (column == 0)
        return DisplayTime::text(entry.time);
    if (column == checksumColumn()) {
        // Counted as the operator would count the device's answers.
        return entry.checksumRepeats == 0 ? tr("correct")
                                          : tr("correct, read %1 times").arg(entry.checksumRepeats + 1);
    }
    // An entry with fewer values than the widest one leaves its remaining cells empty.
    return column <= entry.values.size() ? LocalNumber::text(entry.values.at(column - 1)) : QString();
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Tested before the titles, so that the last column keeps its own heading.
    if (section == checksumColumn())
        return tr("CRC");
    if (section < logTitles.size())
        return logTitles.at(section);
    return section == 0 ? tr("Time") : QString();
}
