// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui
{
class WaitDialog;
}

// Modal progress window of a long device operation; start() blocks until it is hidden again.
class WaitDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WaitDialog(QWidget *parent = nullptr);
    ~WaitDialog() override;

    void start(const QString &title, bool determinate);

public slots:
    void progress(int progress);
    // A line under the title: what the operation waits for now; empty for none.
    void setNote(const QString &text);
    void finished();
    // Escape: a cancel, as the Cancel button's.
    void reject() override;

signals:
    void cancelClicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::WaitDialog> ui;
    void showMessage();

    bool running = false;
    QString note;
};
