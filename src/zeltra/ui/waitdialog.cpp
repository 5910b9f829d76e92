// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/waitdialog.h"

#include "ui_waitdialog.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTimer>

WaitDialog::WaitDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::WaitDialog>())
{
    ui->setupUi(this);
    // The title bar is not always there to read (no window manager), nor would it hold a long text.
    connect(this, &QWidget::windowTitleChanged, this, &WaitDialog::showMessage);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(ui->cancelButton, &QPushButton::clicked, this, &WaitDialog::cancelClicked);
}

WaitDialog::~WaitDialog() = default;

void WaitDialog::start(const QString &title, bool determinate)
{
    if (determinate) {
        ui->progressBar->setRange(0, 100);
        ui->progressBar->setValue(0);
    } else {
        ui->progressBar->setRange(0, 0);
    }
    setWindowTitle(title);
    if (isVisible())
        return;
    if (running) {
        // Closed and reopened by a handler inside our own loop, which is already on its way
        // out: a second exec() would be refused, so just stay on screen for the new operation.
        show();
        return;
    }
    running = true;
    QPointer<WaitDialog> self(this);
    exec();
    if (self)
        running = false;
}

void WaitDialog::progress(int progress)
{
    ui->progressBar->setValue(progress);
}

void WaitDialog::setNote(const QString &text)
{
    note = text;
    showMessage();
}

void WaitDialog::showMessage()
{
    ui->message->setText(note.isEmpty() ? windowTitle() : windowTitle() + QLatin1Char('\n') + note);
}

void WaitDialog::finished()
{
    close();
}

void WaitDialog::reject()
{
    emit cancelClicked();
}

// The operator's close is a cancel, which the operation may decline; the program's own close ends it.
void WaitDialog::closeEvent(QCloseEvent *event)
{
    if (!event->spontaneous()) {
        emit cancelClicked();
        event->accept();
        return;
    }
    event->ignore();
    // After the event: a close asked for while it is being handled would be dropped.
    QTimer::singleShot(0, this, &WaitDialog::cancelClicked);
}
