// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;
class SettingsInterface;

// Where the window keeps its measurements: the local file, or a server the file stands in for while the
// server is out of reach. Never a password: that stays with the server's own client files.
class DatabaseSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DatabaseSettingsDialog(SettingsInterface *preferences, QWidget *parent = nullptr);

    void accept() override;

private:
    void onKindToggled();

    SettingsInterface *preferences;
    QRadioButton *fileButton;
    QRadioButton *serverButton;
    QLineEdit *serverUrl;
    QLabel *problem;
};
