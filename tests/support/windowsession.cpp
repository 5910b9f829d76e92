// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/windowsession.h"

#include "support/eventloopwait.h"

#include <QDateTime>
#include <QLineEdit>

// Starts the simulator and the controller, then drives the window as a user would, by finding
// widgets by object name. The storage path is set before the controller initializes. A true result
// means Connect was clicked; connected() tells whether the window shows a connection. The other
// methods read back what the window displays or what the database holds.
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
    // isVisible() also needs the window itself to be shown, which start() does.
    return button("disconnectButton")->isVisible();
}

int WindowSession::rowOf(const QTableWidget *table, int column, const QString &text)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        // A cell never filled has no item, hence the null check.
        if (table->item(row, column) && table->item(row, column)->text() == text)
            return row;
    }
    return -1;
}

int WindowSession::shownLiveRow(const QString &name, int timeoutMs) const
{
    const auto *table = window.findChild<QTableWidget *>("measurements");
    const int row = rowOf(table, 0, name);
    // Only the value is waited for: a name not in the table yet gives -1 at once.
    const bool shown = row >= 0
        && EventLoopWait::until([&] { return table->item(row, 1) && !table->item(row, 1)->text().isEmpty(); },
                                timeoutMs);
    return shown ? row : -1;
}

double WindowSession::storedValue(const QString &name)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A day either side of now takes in a poll stored moments ago. A device must already be
    // stored, as at(0) needs one.
    const QVector<MeasurementRecord> records
        = storage.loadMeasurements(now.addDays(-1), now.addDays(1), storage.loadDevices().at(0).id);
    if (records.size() != 1)
        return 0;
    for (const MeasurementReading &reading : records.at(0).readings) {
        if (reading.name == name)
            return reading.value;
    }
    return 0;
}
