// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "control/mainwindowcontroller.h"
#include "storage/localstoragerelay.h"
#include "storage/localstoragesqlite.h"
#include "support/fakemainwindow.h"
#include "support/fakeserialporthandler.h"
#include "support/fakesettings.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Everything a controller is built over: the view and facade doubles, the preferences and a database,
// with a folder of the fixture's own for the files a test reads and writes.
struct ControllerFixture {
    // With storageInFolder, the preferences name the fixture's folder as the database's.
    // With a serverUrl, the polls go through the local file to that server, as the window sends them.
    explicit ControllerFixture(bool storageInFolder, const QString &serverUrl = QString());

    // A file in the fixture's folder; no name stays no name, as from a cancelled file dialog.
    QString path(const QString &name) const;
    // Connect pressed on the facade's port (a made-up one without), and the device answers.
    void deviceAnswers();

    QTemporaryDir dir;
    FakeMainWindow view;
    FakeSerialPortHandler handler;
    FakeSettings settings;
    LocalStorageSqlite storage;
    std::unique_ptr<LocalStorageRelay> relay;
    MainWindowController controller { &view, &handler, &settings,
                                      relay ? static_cast<LocalStorage *>(relay.get()) : &storage };
};
