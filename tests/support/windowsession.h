// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "control/mainwindowcontroller.h"
#include "serial/serialporthandler.h"
#include "serial/serialportqueue.h"
#include "storage/localstoragesqlite.h"
#include "support/fakesettings.h"
#include "support/simulatorprocess.h"
#include "ui/mainwindow.h"

#include <QPushButton>
#include <QSharedPointer>
#include <QStringList>
#include <QTableWidget>
#include <QTemporaryDir>

// The whole program as main builds it, window to database, on a simulated transmitter.
struct WindowSession {
    // Starts the simulator with options and the controller, then clicks Connect on port, by default the
    // simulator's own.
    bool start(const QStringList &simulatorOptions = {}, const QString &port = QString());

    QPushButton *button(const char *name) const;
    QString field(const char *name) const;
    bool connected() const;
    // The row of a table whose column holds text; -1 without one.
    static int rowOf(const QTableWidget *table, int column, const QString &text);
    // The live table's row of a measurement once it shows a value; -1 when it shows none in time.
    int shownLiveRow(const QString &name, int timeoutMs) const;
    // The measurement's value in the first device's only stored poll; 0 without it.
    double storedValue(const QString &name);

    SimulatorProcess simulator;
    QTemporaryDir dir;
    FakeSettings settings;
    QSharedPointer<SerialPortQueue> queue { new SerialPortQueue(nullptr) };
    SerialPortHandler handler { queue };
    LocalStorageSqlite storage;
    MainWindow window;
    MainWindowController controller { &window, &handler, &settings, &storage };
};
