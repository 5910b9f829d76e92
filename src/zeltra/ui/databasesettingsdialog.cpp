// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/databasesettingsdialog.h"

#include "preferences/databasechoice.h"
#include "preferences/settingsinterface.h"
#include "storage/localstoragepostgres.h"
#include "storage/localstoragesqlite.h"
#include "storage/measurementpush.h"
#include "ui/waitdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

// Lets the operator choose between a local file and a server, and saves the choice in the
// preferences. The constructor shows the saved choice, and onKindToggled enables the fields that
// go with it. accept checks the address, saves, and only then calls pushHistory if the earlier
// polls are to be sent. A failed or cancelled push therefore leaves the dialog open with the
// server already chosen.
DatabaseSettingsDialog::DatabaseSettingsDialog(SettingsInterface *preferences, const QString &databaseFile,
                                               QWidget *parent)
    : QDialog(parent)
    , preferences(preferences)
    , databaseFile(databaseFile)
    , fileButton(new QRadioButton(tr("Local file")))
    , serverButton(new QRadioButton(tr("Server")))
    , serverUrl(new QLineEdit)
    , pushBox(new QCheckBox(tr("Send the polls stored so far in %1 that the server lacks").arg(databaseFile)))
    , problem(new QLabel)
{
    setWindowTitle(tr("Measurement database"));
    serverUrl->setObjectName(QStringLiteral("serverUrl"));
    serverUrl->setPlaceholderText(QStringLiteral("postgresql://user@host:5432/zeltra"));
    serverUrl->setText(preferences->value(DatabaseChoice::serverKey).toString());
    problem->setObjectName(QStringLiteral("problem"));
    problem->setWordWrap(true);
    // Any other stored kind, or none, selects the local file.
    const bool server = preferences->value(DatabaseChoice::kindKey).toString() == QLatin1String("server");
    (server ? serverButton : fileButton)->setChecked(true);
    pushBox->setObjectName(QStringLiteral("push"));
    pushBox->setChecked(true);
    // Once the server is chosen, the file sends it every later poll by itself.
    pushBox->setVisible(!server && !databaseFile.isEmpty());

    auto *note = new QLabel(tr("The password comes from ~/.pgpass or PGPASSWORD. Polls are kept in the local "
                               "file while the server is out of reach. Takes effect at the next start."));
    note->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *form = new QFormLayout;
    form->addRow(fileButton);
    form->addRow(serverButton);
    form->addRow(tr("Address:"), serverUrl);
    form->addRow(pushBox);
    // The widgets were made without a parent; this layout hands them to the dialog, which then
    // deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(problem);
    layout->addWidget(buttons);

    // The two radio buttons exclude each other, so the server button toggles on a change in either
    // direction.
    connect(serverButton, &QRadioButton::toggled, this, &DatabaseSettingsDialog::onKindToggled);
    connect(buttons, &QDialogButtonBox::accepted, this, &DatabaseSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DatabaseSettingsDialog::reject);
    // The button was set before the connection was made, so the fields have to be brought in line
    // once by hand.
    onKindToggled();
}

void DatabaseSettingsDialog::onKindToggled()
{
    serverUrl->setEnabled(serverButton->isChecked());
    pushBox->setEnabled(serverButton->isChecked());
    problem->clear();
}

void DatabaseSettingsDialog::accept()
{
    const QString url = serverUrl->text().trimmed();
    // Only a chosen server needs a usable address. With the file chosen, a bad address does not
    // hold up OK; it is not saved, and the one stored earlier stays.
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
    // pushHistory comes last in the condition, so it runs only when the other checks hold.
    // isHidden asks about the box itself, whereas isVisible would also depend on its parents being
    // shown. Returning here keeps the dialog open with the problem shown.
    if (serverButton->isChecked() && !pushBox->isHidden() && pushBox->isChecked() && !pushHistory(url))
        return;
    QDialog::accept();
}

bool DatabaseSettingsDialog::pushHistory(const QString &url)
{
    // Declared before the push, which keeps working on it through a pointer, so that it is
    // destroyed after it.
    LocalStorageSqlite file;
    if (!file.open(databaseFile)) {
        problem->setText(tr("Unable to open the measurement database %1").arg(file.failureText()));
        return false;
    }
    MeasurementPush push(&file, url);
    WaitDialog wait(this);
    JobResult result;
    connect(&push, &MeasurementPush::progress, &wait, &WaitDialog::progress);
    connect(&wait, &WaitDialog::cancelClicked, &push, &MeasurementPush::cancel);
    // Connected before the start, so that an early end is not missed. The handler writes to result
    // by reference, which works because result outlives both the push and the wait dialog's use of
    // it.
    connect(&push, &MeasurementPush::finished, &wait, [&](const JobResult &finished) {
        result = finished;
        wait.finished();
    });
    push.start();
    // The outcome is read right after this call, which therefore has to last until the finished
    // handler has stored it.
    wait.start(tr("Sending the earlier polls to the server"), true);
    if (result.succeeded())
        return true;
    // The server is chosen already; Cancel keeps it, OK tries the push again.
    problem->setText(result.status == JobResult::Cancelled
                         ? tr("The push was cancelled: the polls sent are kept on the server. OK sends the "
                              "rest, Cancel leaves them in the file.")
                         : result.errorText);
    // Makes accept return without closing, so the operator can read the reason.
    return false;
}
