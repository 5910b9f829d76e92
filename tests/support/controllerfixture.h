// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "control/mainwindowcontroller.h"
#include "storage/localstoragesqlite.h"
#include "support/fakemainwindow.h"
#include "support/fakeserialporthandler.h"
#include "support/fakesettings.h"

#include <QString>
#include <QTemporaryDir>

// Everything a controller is built over: the view and facade doubles, the preferences and a database,
// with a folder of the fixture's own for the files a test reads and writes.
struct ControllerFixture {
    // With storageInFolder, the preferences name the fixture's folder as the database's.
    explicit ControllerFixture(bool storageInFolder);

    // A file in the fixture's folder; no name stays no name, as from a cancelled file dialog.
    QString path(const QString &name) const;

    QTemporaryDir dir;
    FakeMainWindow view;
    FakeSerialPortHandler handler;
    FakeSettings settings;
    LocalStorageSqlite storage;
    MainWindowController controller { &view, &handler, &settings, &storage };
};
