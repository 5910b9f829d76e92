// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/databasesettingsdialog.h"

#include "preferences/databasechoice.h"
#include "preferences/settingsinterface.h"
#include "storage/localstoragepostgres.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

DatabaseSettingsDialog::DatabaseSettingsDialog(SettingsInterface *preferences, QWidget *parent)
    : QDialog(parent)
    , preferences(preferences)
    , fileButton(new QRadioButton(tr("Local file")))
    , serverButton(new QRadioButton(tr("Server")))
    , serverUrl(new QLineEdit)
    , problem(new QLabel)
{
    setWindowTitle(tr("Measurement database"));
    serverUrl->setObjectName(QStringLiteral("serverUrl"));
    serverUrl->setPlaceholderText(QStringLiteral("postgresql://user@host:5432/zeltra"));
    serverUrl->setText(preferences->value(DatabaseChoice::serverKey).toString());
    problem->setObjectName(QStringLiteral("problem"));
    problem->setWordWrap(true);
    const bool server = preferences->value(DatabaseChoice::kindKey).toString() == QLatin1String("server");
    (server ? serverButton : fileButton)->setChecked(true);

    auto *note = new QLabel(tr("The password comes from ~/.pgpass or PGPASSWORD. Polls are kept in the local "
                               "file while the server is out of reach. Takes effect at the next start."));
    note->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *form = new QFormLayout;
    form->addRow(fileButton);
    form->addRow(serverButton);
    form->addRow(tr("Address:"), serverUrl);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(problem);
    layout->addWidget(buttons);

    connect(serverButton, &QRadioButton::toggled, this, &DatabaseSettingsDialog::onKindToggled);
    connect(buttons, &QDialogButtonBox::accepted, this, &DatabaseSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DatabaseSettingsDialog::reject);
    onKindToggled();
}

void DatabaseSettingsDialog::onKindToggled()
{
    serverUrl->setEnabled(serverButton->isChecked());
    problem->clear();
}

void DatabaseSettingsDialog::accept()
{
    const QString url = serverUrl->text().trimmed();
    if (serverButton->isChecked()) {
        const QString reason = LocalStoragePostgres::urlProblem(url);
        if (!reason.isEmpty()) {
            problem->setText(reason);
            return;
        }
    }
    preferences->setValue(DatabaseChoice::kindKey, serverButton->isChecked() ? QStringLiteral("server") : QStringLiteral("file"));
    // A refused address is never kept: it may hold a password.
    if (LocalStoragePostgres::urlProblem(url).isEmpty())
        preferences->setValue(DatabaseChoice::serverKey, url);
    QDialog::accept();
}
