// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/logviewdialog.h"

#include "common/displaytime.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

// Shows a device log in a read-only table with a note above it that appears when the read ended
// early. setLog() rebuilds the table and the note from scratch and uses fillRow() for each entry.
// Saving is left to the caller: the save button accepts the dialog and the Close button rejects
// it.
LogViewDialog::LogViewDialog(QWidget *parent)
    : QDialog(parent)
    , noteLabel(new QLabel(this))
    , table(new QTableWidget(this))
{
    noteLabel->setObjectName(QStringLiteral("note"));
    noteLabel->setWordWrap(true);
    noteLabel->hide();
    table->setObjectName(QStringLiteral("logTable"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *save = buttons->addButton(tr("Save as CSV…"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("saveButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(noteLabel);
    layout->addWidget(table);
    layout->addWidget(buttons);
    resize(720, 480);
}

// Lays the columns out as time, values, check sum. With 3 titles valueCount is 2, there are 4
// headers and the check sum stands in column 3, which is also valueCount + 1 in fillRow(). Without
// titles a time column and the check sum remain.
void LogViewDialog::setLog(const QStringList &titles, const QVector<LogValue> &entries, const QString &failure)
{
    const int valueCount = std::max(int(titles.size()) - 1, 0);
    QStringList headers = titles.isEmpty() ? QStringList { tr("Time") } : titles;
    headers.append(tr("Check sum"));
    // Clears the headers along with the cells, so the labels have to be set after it.
    table->clear();
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    // The entry that ended the read stands after the others, without values.
    table->setRowCount(int(entries.size()) + (failure.isEmpty() ? 0 : 1));
    for (int row = 0; row < entries.size(); ++row)
        fillRow(row, entries.at(row), valueCount);
    if (!failure.isEmpty()) {
        const int row = int(entries.size());
        table->setItem(row, int(headers.size()) - 1, new QTableWidgetItem(tr("not read")));
    }
    // Needs the filled cells, as the widths come from their contents.
    table->resizeColumnsToContents();
    setWindowTitle(tr("Device log: %n entries", nullptr, int(entries.size())));
    // The failure goes in last, after the count has been put into the translated text.
    noteLabel->setText(failure.isEmpty()
                           ? QString()
                           : tr("%1\nThe %n entries read before it are shown.", nullptr, int(entries.size()))
                                 .arg(failure));
    noteLabel->setVisible(!failure.isEmpty());
}

QString LogViewDialog::note() const
{
    return noteLabel->text();
}

void LogViewDialog::fillRow(int row, const LogValue &entry, int valueCount)
{
    table->setItem(row, 0, new QTableWidgetItem(DisplayTime::text(entry.time)));
    const QLocale locale;
    for (int column = 0; column < valueCount; ++column) {
        // An entry shorter than the titles yields NaN for the missing values, and NaN is shown as
        // an empty cell. Values beyond the titles are not shown.
        const double value = entry.values.value(column, std::nan(""));
        // Up to ten significant digits, in the operator's number format.
        auto *cell = new QTableWidgetItem(std::isnan(value) ? QString() : locale.toString(value, 'g', 10));
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, column + 1, cell);
    }
    // Every entry shown passed its check; a damaged one is read again until it does.
    table->setItem(row, valueCount + 1, new QTableWidgetItem(tr("OK")));
}
