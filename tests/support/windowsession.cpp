// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/windowsession.h"

#include <QLineEdit>

// Brings up a session in order: storage path, simulator, controller, window, and last a click on
// Connect. start() returns without waiting for the link, so a test has to wait for connected()
// itself.
bool WindowSession::start(const QStringList &simulatorOptions, const QString &port)
{
    settings.setValue("local storage path", dir.path());
    if (!simulator.start(simulatorOptions) || !controller.initialize())
        return false;
    window.selectPort(port.isEmpty() ? simulator.portPath() : port);
    window.show();
    button("connectButton")->click();
    return true;
}

QPushButton *WindowSession::button(const char *name) const
{
    return window.findChild<QPushButton *>(name);
}

QString WindowSession::field(const char *name) const
{
    return window.findChild<QLineEdit *>(name)->text();
}

bool WindowSession::connected() const
{
    // A child counts as visible only while its window is shown, so this is false before start().
    return button("disconnectButton")->isVisible();
}
