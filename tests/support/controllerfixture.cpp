// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/controllerfixture.h"

// Sets up a controller over test doubles and can play a device that answers a connect. The relay
// is made before the controller, which picks its storage by whether there is one.
ControllerFixture::ControllerFixture(bool storageInFolder, const QString &serverUrl)
    : relay(serverUrl.isEmpty() ? nullptr : std::make_unique<LocalStorageRelay>(serverUrl))
{
    // The controller, a member, is already built when this runs, so its constructor can't see this
    // path.
    if (storageInFolder)
        settings.setValue("local storage path", dir.path());
}

QString ControllerFixture::path(const QString &name) const
{
    return name.isEmpty() ? QString() : dir.filePath(name);
}

void ControllerFixture::deviceAnswers()
{
    // A port the test has set is kept.
    if (handler.currentPortName.isEmpty())
        handler.currentPortName = QStringLiteral("/dev/ttyZ0");
    emit view.connectClicked(handler.currentPortName);
    emit handler.connected();
}
