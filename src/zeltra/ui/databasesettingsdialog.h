// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class SettingsInterface;

// Where the window keeps its measurements: the local file, or a server the file stands in for while the
// server is out of reach. Never a password: that stays with the server's own client files. When a server is
// first chosen, it offers to send it the polls the window's file kept until then, which it would never
// send by itself.
class DatabaseSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // databaseFile: the window's file, whose earlier polls may go to the server.
    DatabaseSettingsDialog(SettingsInterface *preferences, const QString &databaseFile,
                           QWidget *parent = nullptr);

    void accept() override;

private:
    void onKindToggled();
    // Runs the push in a wait dialog; false, with the reason shown, when it did not end.
    bool pushHistory(const QString &url);

    SettingsInterface *preferences;
    QString databaseFile;
    QRadioButton *fileButton;
    QRadioButton *serverButton;
    QLineEdit *serverUrl;
    QCheckBox *pushBox;
    QLabel *problem;
};
