// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/mainwindowcontroller.h"

#include "common/outputfile.h"
#include "preferences/settingsinterface.h"
#include "procedures/applyvaluesprocedure.h"
#include "procedures/readconfigurationprocedure.h"
#include "ui/mainwindowinterface.h"

#include <QFileInfo>

namespace
{

// A profile is a few dozen short lines; anything much larger is not one.
constexpr qint64 maxProfileSize = 1 << 20;

// A function rather than a constant, so the text is translated when a dialog opens and not while
// static data is set up. Loading and saving share it.
QString profileFilter()
{
    return MainWindowController::tr("Configuration profiles (*.profile *.txt);;All files (*)");
}

} // namespace

// Null tells the caller to stop: the operator has been told why by then, so the callers add no
// message. The pointer leads to the catalogue's own entry and holds only until the catalogue is
// changed.
const DeviceDefinition *MainWindowController::connectedModel()
{
    const auto entry = catalogue.constFind(deviceModel);
    if (!deviceModel.isEmpty() && entry != catalogue.constEnd())
        return &*entry;
    tell(QMessageBox::Warning,
         tr("A configuration profile needs a connected device of a model in the catalogue."));
    return nullptr;
}

// The model is looked up before the file dialog opens, so nobody picks a file that has no device
// to go to.
void MainWindowController::onLoadSettingsClicked()
{
    const DeviceDefinition *definition = connectedModel();
    if (!definition)
        return;
    const QString key = QStringLiteral("configuration profile filename");
    const QByteArray content = readFileWithDialog(tr("Load configuration profile"), key, profileFilter(),
                                                  tr("configuration profile"), maxProfileSize);
    if (content.isEmpty())
        return;
    // The helper hands back only the content, so the name for the messages is read from the
    // settings, under the key the helper was given.
    const QString fileName = settings->value(key).toString();
    const ConfigurationProfile profile = ConfigurationProfile::read(content, catalogue, deviceModel);
    // One error rejects the whole profile before a job starts, so the device is not left with part
    // of it.
    if (!profile.errors.isEmpty()) {
        tell(QMessageBox::Warning,
             tr("Nothing was sent: the profile %1 has errors.\n%2")
                 .arg(fileName, profile.errors.join(QLatin1Char('\n'))));
        return;
    }
    applyProfile(fileName, *definition, profile.values);
}

// The file name and the count are copied into the callback, which may run after the caller's own
// variables are gone.
void MainWindowController::applyProfile(const QString &fileName, const DeviceDefinition &definition,
                                        const QVector<ConfigurationProfile::Value> &values)
{
    // What the device took may be clamped: the editor shows what it holds afterwards.
    runJob(new ApplyValuesProcedure(handler, definition, values, view->configurationAliases(), this),
           WaitDialogReason::LoadingProfile, tr("Loading the configuration profile, please wait"), false,
           [this, fileName, count = values.size()](const JobResult &result) {
               showConfigurationRead(fileName, count, result);
           });
}

// The count is that of the values in the profile, not one the device confirmed. A cancelled job
// does not get here: runQuietJob drops that result.
void MainWindowController::showConfigurationRead(const QString &fileName, int count, const JobResult &result)
{
    if (!result.succeeded()) {
        tell(QMessageBox::Warning, tr("Loading the profile %1 failed: %2").arg(fileName, result.errorText));
        return;
    }
    // tr fills in the number first, then arg the name without its folder: 12 values from
    // /data/site.profile read "Profile site.profile loaded: 12 values set".
    tellOutcome(tr("Profile %1 loaded: %n values set; Write to EEPROM keeps them", nullptr, count)
                                .arg(QFileInfo(fileName).fileName()));
}

// The name is asked for before the device is read, so a cancelled dialog costs no reading. The
// file is written only after the reading succeeded.
void MainWindowController::onSaveConfigurationProfileClicked()
{
    const DeviceDefinition *definition = connectedModel();
    if (!definition)
        return;
    const QString fileName = chooseSaveFileName(deviceModel + QStringLiteral(".profile"),
                                                QStringLiteral("configuration profile filename"),
                                                tr("Save configuration profile"), profileFilter());
    if (fileName.isEmpty())
        return;
    QStringList aliases;
    for (const ConfigurationItem &item : definition->configurationItems)
        aliases.append(item.alias);
    auto *read = new ReadConfigurationProcedure(handler, aliases, this);
    runJob(read, WaitDialogReason::SavingProfile, tr("Reading the configuration, please wait"), false,
           [this, read, fileName](const JobResult &result) {
               // The procedure is still alive here although runQuietJob has already called
               // deleteLater: the deletion waits until control is back in the event loop.
               if (result.succeeded())
                   writeProfile(fileName, read->values());
               else
                   tell(QMessageBox::Warning,
                        tr("The profile %1 was not saved: %2").arg(fileName, result.errorText));
           });
}

// Whole or not at all: a profile cut short would commission the next device with half of it.
void MainWindowController::writeProfile(const QString &fileName,
                                        const QVector<ConfigurationProfile::Value> &values)
{
    QString reason;
    if (!OutputFile::write(fileName, ConfigurationProfile::write(deviceModel, values), &reason)) {
        tell(QMessageBox::Warning, tr("Unable to save the profile to %1: %2").arg(fileName, reason));
        return;
    }
    tellOutcome(tr("Profile saved to %1 (%n values)", nullptr, values.size()).arg(fileName));
}
