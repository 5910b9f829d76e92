// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/logviewdialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

LogViewDialog::LogViewDialog(QWidget *parent)
    : QDialog(parent)
    , summary(new QLabel(this))
    , table(new QTableView(this))
{
    setWindowTitle(tr("Device log"));
    summary->setObjectName(QStringLiteral("logSummary"));
    summary->setWordWrap(true);
    // Device text: shown as it is, never run as markup.
    summary->setTextFormat(Qt::PlainText);
    table->setObjectName(QStringLiteral("logTable"));
    table->setModel(&model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    saveButton = buttons->addButton(tr("Save as CSV…"), QDialogButtonBox::ActionRole);
    saveButton->setObjectName(QStringLiteral("saveLogButton"));
    connect(saveButton, &QPushButton::clicked, this, &LogViewDialog::saveClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(table);
    layout->addWidget(buttons);
    resize(720, 480);
}

void LogViewDialog::setLog(const QStringList &titles, const QVector<LogValue> &entries,
                           const QString &problem)
{
    model.setLog(titles, entries);
    table->resizeColumnsToContents();
    summary->setText(problem.isEmpty()
                         ? tr("%n log entries", nullptr, entries.size())
                         : tr("The read ended after %n entries: %1", nullptr, entries.size()).arg(problem));
    saveButton->setEnabled(!entries.isEmpty());
}
