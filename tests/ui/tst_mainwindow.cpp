// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow.h"

#include "storage/localstoragesqlite.h"
#include "support/eventloopwait.h"
#include "support/fakesettings.h"
#include "ui/exportmeasurementstocsvdialog.h"
#include "ui/exportselection.h"
#include "ui/graphsettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenuBar>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

// Drives a real MainWindow through its named widgets, menu actions and setters, then checks what
// it displays and which signals it raises. Each test function builds its own window, and the class
// has no fields, so nothing passes from one test to the next except through application-wide Qt
// state such as the default locale and the list of top-level widgets. Calls that open a modal
// dialog block until it closes, so those tests first queue a zero-delay timer; its lambda runs
// inside the dialog's own event loop, inspects the dialog and closes it. Tests that ask
// isVisible() about a child widget show the window first, because a child of a hidden window never
// counts as visible.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test treats a slot ending in _data as the table for the slot of the same name: it fills
    // the table first, then runs the test once for each row. The names must therefore stay in
    // step, and the _data slots are not run as tests themselves.
    void buttonsRaiseSignals_data();
    void buttonsRaiseSignals();
    void menuListsEveryOperation();
    void menuFollowsButtonStates();
    void aboutNamesFilesInUse();
    void quitClosesWindowAndDialogs();
    void setToUtcSynchronisesFirst();
    void preselectsPreferredPort_data();
    void preselectsPreferredPort();
    void listsSystemPortsByPath();
    void selectsPortGivenByPath();
    void openingPortListRefreshesIt_data();
    void openingPortListRefreshesIt();
    void typedPortPathConnects();
    void waitDialogShowsMessageOverWindow();
    void remembersGeometry();
    void graphOpensOnLastStoredDay();
    void exportDialogKeepsFileChoices();
    void connectedStateEnablesDeviceControls_data();
    void connectedStateEnablesDeviceControls();
    void keepsEepromControlsHidden();
    void showsDeviceHealth();
    void showsResultsBesideDeviceState();
    void linkStaysWholeBesideResults();
    void faultIsOneLineUntilCleared();
    void unwrittenQuestionWritesOnEnter_data();
    void unwrittenQuestionWritesOnEnter();
    void closeGuardKeepsWindowOpen();
    void clockShowsNothingWithoutDevice();
    void firstStartShowsEveryColumn();
    void timesReadAlikeInEveryLanguage_data();
    void timesReadAlikeInEveryLanguage();
    void showsDeviceState_data();
    void showsDeviceState();
    void unitSettersAlwaysNotify();
    void showsDeviceClockInLocalTime();
    void closingCancelsOpenWaitDialog();
    void messageBoxShowsDeviceTextPlainAndFitting_data();
    void messageBoxShowsDeviceTextPlainAndFitting();

private:
    // The window's own graph dialog, a window of its own.
    static QWidget *graphDialog();
};

// Finds the dialog by its class name among all top-level widgets of the application and returns
// the first match, or null if there is none. It cannot tell whose graph it found, so a test that
// uses it should have only one graph dialog alive at that moment.
QWidget *tst_MainWindow::graphDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("MeasurementGraph"))
            return widget;
    }
    return nullptr;
}

// The first column is the object name of a push button or a menu action. The second holds the
// complete set of window signals that one click may raise, written as normalised signatures such
// as "connectClicked(QString)", because the test compares them with the text the meta-object
// returns.
void tst_MainWindow::buttonsRaiseSignals_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("signalNames");
    QTest::newRow("Connect") << "connectButton" << QStringList { "connectClicked(QString)" };
    QTest::newRow("Disconnect") << "disconnectButton" << QStringList { "disconnectClicked()" };
    QTest::newRow("Load settings") << "loadSettingsButton" << QStringList { "loadSettingsClicked()" };
    QTest::newRow("Synchronize") << "synchronizeButton" << QStringList { "synchronizeClicked()" };
    QTest::newRow("Write to eeprom") << "writeToEepromButton" << QStringList { "writeToEepromClicked()" };
    QTest::newRow("Export to csv") << "exportLocalMeasurementsButton"
                                   << QStringList { "exportLocalMeasurementsToCsvClicked()" };
    QTest::newRow("Show graph") << "buttonShowGraph" << QStringList { "showGraphClicked()" };
    QTest::newRow("Update firmware") << "updateFirmwareButton" << QStringList { "updateFirmwareClicked()" };
    QTest::newRow("Read") << "readLogButton" << QStringList { "startReadingLogClicked()" };
    QTest::newRow("Clear") << "eraseLogButton" << QStringList { "eraseLogClicked()" };
    // One click here raises two signals. This table only says that both come once;
    // setToUtcSynchronisesFirst() checks their order.
    QTest::newRow("Set to UTC") << "syncClockButton"
                                << QStringList { "synchronizeClicked()", "synchronizeClockClicked()" };
    QTest::newRow("Backup") << "backupEepromButton" << QStringList { "backupEepromClicked()" };
    QTest::newRow("Restore") << "restoreEepromButton" << QStringList { "restoreEepromFromBackupClicked()" };
    // Each menu entry takes its button's road.
    QTest::newRow("menu Export") << "actionExportMeasurements"
                                 << QStringList { "exportLocalMeasurementsToCsvClicked()" };
    QTest::newRow("menu Connect") << "actionConnect" << QStringList { "connectClicked(QString)" };
    QTest::newRow("menu Disconnect") << "actionDisconnect" << QStringList { "disconnectClicked()" };
    QTest::newRow("menu Synchronize") << "actionSynchronize" << QStringList { "synchronizeClicked()" };
    QTest::newRow("menu Read log") << "actionReadLog" << QStringList { "startReadingLogClicked()" };
    QTest::newRow("menu Clear log") << "actionClearLog" << QStringList { "eraseLogClicked()" };
    QTest::newRow("menu Write") << "actionWriteToEeprom" << QStringList { "writeToEepromClicked()" };
    QTest::newRow("menu Set clock") << "actionSetClockToUtc"
                                    << QStringList { "synchronizeClicked()", "synchronizeClockClicked()" };
    QTest::newRow("menu Update firmware")
        << "actionUpdateFirmware" << QStringList { "updateFirmwareClicked()" };
    QTest::newRow("menu Load profile")
        << "actionLoadConfigurationProfile" << QStringList { "loadSettingsClicked()" };
    QTest::newRow("menu Save profile")
        << "actionSaveConfigurationProfile" << QStringList { "saveConfigurationProfileClicked()" };
    QTest::newRow("menu EEPROM backup") << "actionEepromBackup" << QStringList { "backupEepromClicked()" };
    QTest::newRow("menu EEPROM restore")
        << "actionEepromRestore" << QStringList { "restoreEepromFromBackupClicked()" };
    QTest::newRow("menu Show graph") << "actionShowGraph" << QStringList { "showGraphClicked()" };
}

void tst_MainWindow::buttonsRaiseSignals()
{
    QFETCH(QString, control);
    QFETCH(QStringList, signalNames);
    MainWindow window;
    // Connect is offered only while disconnected.
    window.setConnected(!signalNames.contains("connectClicked(QString)"));
    // Gives the Connect rows a known path, which the last check expects as the argument of the
    // signal.
    window.selectPort("/dev/ttyA");

    // A spy on every signal of the window, so a button raising a wrong one is caught too.
    const QMetaObject &meta = MainWindow::staticMetaObject;
    // The spies are held by pointer because a QSignalSpy is a QObject and can't be copied or moved
    // into a vector. Spy i belongs to names.at(i); both lists grow together in the loop, and the
    // checks below rely on that.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    QStringList names;
    // Starting at methodOffset() leaves out what QWidget and the other base classes declare, so
    // their signals are neither spied on nor counted.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        names << QString::fromLatin1(method.methodSignature());
        // The leading "2" is the mark the SIGNAL() macro puts before a signature. QSignalSpy's
        // string constructor expects it and would not accept the bare signature.
        spies.push_back(std::make_unique<QSignalSpy>(&window, ("2" + method.methodSignature()).constData()));
    }
    // Pins the number of signals MainWindow declares. Adding or removing one fails every row until
    // this number is changed, which is the moment to decide whether the table above needs a row
    // too.
    QCOMPARE(names.size(), 21);

    // Buttons and actions share the one table column, so a name that belongs to no button is
    // looked up as an action. click() works on buttons that aren't visible, which is how the
    // hidden EEPROM buttons are covered.
    if (QPushButton *pushButton = window.findChild<QPushButton *>(control)) {
        pushButton->click();
    } else {
        QAction *action = window.findChild<QAction *>(control);
        QVERIFY(action);
        // trigger() on a disabled action does nothing, so this check tells a disabled entry apart
        // from one that raises the wrong signal.
        QVERIFY(action->isEnabled());
        action->trigger();
    }

    // Every spied signal is checked: those named in the row must have come exactly once, all
    // others not at all. A doubled connection therefore fails as surely as a missing one.
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(spies.at(i)->count(), signalNames.contains(names.at(i)) ? 1 : 0);
    if (signalNames.contains("connectClicked(QString)"))
        QCOMPARE(spies.at(names.indexOf("connectClicked(QString)"))->at(0).at(0).toString(),
                 QString("/dev/ttyA"));
}

// Menus and entries in order, with their shortcuts; submenus in brackets.
void tst_MainWindow::menuListsEveryOperation()
{
    MainWindow window;
    // A std::function rather than a plain lambda, because it calls itself for submenus and needs a
    // name and a type to do so. An entry with a shortcut becomes "Quit Ctrl+Q", and one with a
    // submenu becomes "Help [About Zelto Tool]".
    const std::function<QStringList(const QList<QAction *> &)> texts = [&](const QList<QAction *> &actions) {
        QStringList result;
        for (QAction *action : actions) {
            if (action->isSeparator())
                continue;
            // The ampersand only marks the keyboard mnemonic, so moving a mnemonic to another
            // letter doesn't fail the test.
            QString text = action->text().remove('&');
            // toString() gives the portable form of the key by default, so "Ctrl+Q" reads the same
            // in any language.
            if (!action->shortcut().isEmpty())
                text += " " + action->shortcut().toString();
            if (action->menu())
                text += " [" + texts(action->menu()->actions()).join(", ") + "]";
            result << text;
        }
        return result;
    };
    QCOMPARE(
        texts(window.menuBar()->actions()),
        QStringList({ "File [Export measurements…, Measurement database…, Quit Ctrl+Q]",
                      "Device [Connect, Disconnect, Synchronize F5, Read log…, Clear log…, Write to EEPROM, "
                      "Set clock to UTC, Update firmware…, Load configuration profile…, "
                      "Save configuration profile…, Service [EEPROM backup…, EEPROM restore…]]",
                      "View [Show graph Ctrl+G]", "Help [About Zelto Tool]" }));
}

void tst_MainWindow::menuFollowsButtonStates()
{
    MainWindow window;
    const auto action = [&](const char *name) { return window.findChild<QAction *>(name); };
    // The actions that need a device. They must be enabled exactly when the window is connected.
    const QStringList deviceActions { "actionSynchronize",
                                      "actionReadLog",
                                      "actionClearLog",
                                      "actionWriteToEeprom",
                                      "actionSetClockToUtc",
                                      "actionLoadConfigurationProfile",
                                      "actionSaveConfigurationProfile",
                                      "actionEepromBackup",
                                      "actionEepromRestore" };
    // The second true checks that a disconnect leaves nothing behind that keeps the actions
    // disabled after connecting again.
    for (bool connected : { true, false, true }) {
        window.setConnected(connected);
        for (const QString &name : deviceActions)
            QVERIFY2(action(qPrintable(name))->isEnabled() == connected, qPrintable(name));
        // These work without a device and must stay enabled in both states.
        for (const char *name : { "actionExportMeasurements", "actionUpdateFirmware", "actionShowGraph",
                                  "actionQuit", "actionAbout" })
            QVERIFY2(action(name)->isEnabled(), name);
        // Connect and Disconnect take turns: exactly one of the two is visible in each state.
        QCOMPARE(action("actionConnect")->isVisible(), !connected);
        QCOMPARE(action("actionDisconnect")->isVisible(), connected);
    }

    // While connected, the log entry can still be switched off by itself. The trigger that follows
    // must then raise no signal.
    window.setReadLogEnabled(false);
    QVERIFY(!action("actionReadLog")->isEnabled());
    QSignalSpy reads(&window, &MainWindow::startReadingLogClicked);
    action("actionReadLog")->trigger();
    QCOMPARE(reads.count(), 0);
    window.setReadLogEnabled(true);
    QVERIFY(action("actionReadLog")->isEnabled());

    // The Connect entry is offered only while disconnected, so its own switch is tested in that
    // state.
    window.setConnected(false);
    window.setConnectEnabled(false);
    QVERIFY(!action("actionConnect")->isEnabled());
    window.setConnectEnabled(true);
    QVERIFY(action("actionConnect")->isEnabled());
}

void tst_MainWindow::aboutNamesFilesInUse()
{
    MainWindow window;
    window.setCatalogueFile("/opt/zelto/settings.xml");
    window.setDatabaseFile("/home/tech/measurements.db");
    QString text;
    // Must be queued before the action is triggered, since trigger() doesn't return until the box
    // is closed. If the cast gives null, QVERIFY leaves only the lambda; text then stays empty and
    // the checks at the end fail.
    QTimer::singleShot(0, &window, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        text = box->text();
        box->accept();
    });
    window.findChild<QAction *>("actionAbout")->trigger();
    // qVersion() is the version of the Qt library loaded at run time, which may differ from the
    // one the program was built against.
    for (const QString &part : { QString("/opt/zelto/settings.xml"), QString("/home/tech/measurements.db"),
                                 QString("Qt %1").arg(qVersion()) })
        QVERIFY2(text.contains(part), qPrintable(text));
}

void tst_MainWindow::quitClosesWindowAndDialogs()
{
    // Locals are destroyed in reverse order: the window goes first, then the storage its graph was
    // given, and the directory with the database file last. Keep the declarations in this order.
    QTemporaryDir dir;
    LocalStorageSqlite storage;
    QVERIFY(storage.open(dir.filePath("measurements.db")));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Returns while the graph is still open, unlike the modal dialogs, so the test can go on and
    // quit with two windows on screen.
    window.showGraphDialog({}, &storage, {}, {}, {});
    QSignalSpy graphClosed(&window, &MainWindow::graphDialogClosed);
    window.findChild<QAction *>("actionQuit")->trigger();
    QVERIFY(!window.isVisible());
    // The graph is only hidden by closing, not destroyed: graphDialog() must still find it here.
    // Its closing is reported once.
    QVERIFY(!graphDialog()->isVisible());
    QCOMPARE(graphClosed.count(), 1);
}

// The selection works in both directions: its values set the check boxes when the dialog opens,
// and accepting writes the boxes back into the same object. Here utcTimes goes in as true and,
// after one click, comes out as false.
void tst_MainWindow::exportDialogKeepsFileChoices()
{
    QTemporaryDir dir;
    LocalStorageSqlite storage;
    QVERIFY(storage.open(dir.filePath("measurements.db")));
    MainWindow window;
    ExportSelection selection;
    selection.utcTimes = true;
    bool shownUtc = false;
    QTimer::singleShot(0, &window, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        // Read before the clicks below, since it has to show what the dialog took over from the
        // selection.
        shownUtc = dialog->findChild<QCheckBox *>("utcTimesCheckBox")->isChecked();
        dialog->findChild<QCheckBox *>("unitTitlesCheckBox")->click();
        dialog->findChild<QCheckBox *>("utcTimesCheckBox")->click();
        qobject_cast<QDialog *>(dialog)->accept();
    });

    // True means the operator accepted the dialog; the lambda above does so.
    QVERIFY(window.selectMeasurementsToExport({}, &storage, {}, selection));

    QVERIFY(shownUtc);
    QVERIFY(!selection.utcTimes);
    QVERIFY(selection.unitTitles);
}

// Two separate spies would count the signals but not show which came first. Both handlers
// therefore append to one list, and as direct connections they run in the order of emission.
void tst_MainWindow::setToUtcSynchronisesFirst()
{
    MainWindow window;
    window.setConnected(true);
    QStringList order;
    connect(&window, &MainWindow::synchronizeClicked, this, [&] { order << "synchronize"; });
    connect(&window, &MainWindow::synchronizeClockClicked, this, [&] { order << "clock"; });
    window.findChild<QPushButton *>("syncClockButton")->click();
    QCOMPARE(order, QStringList({ "synchronize", "clock" }));
}

// The index refers to the list COM1, COM10, COM2 in the test below. A port matches when its name
// occurs inside the preferred text, and the last match wins: "COM10" contains both "COM1" (0) and
// "COM10" (1), so the answer is 1. With no match the answer is 0.
void tst_MainWindow::preselectsPreferredPort_data()
{
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<int>("index");
    QTest::newRow("later match wins") << "COM10" << 1;
    QTest::newRow("exact first") << "COM1" << 0;
    // The preferred text may be a whole device path: this one contains "COM2", the entry at index
    // 2.
    QTest::newRow("inside a path") << "\\\\.\\COM2" << 2;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("no match") << "ttyUSB0" << 0;
    // Matching respects case, so "com2" matches nothing and falls back to index 0.
    QTest::newRow("case differs") << "com2" << 0;
}

void tst_MainWindow::preselectsPreferredPort()
{
    QFETCH(QString, preferred);
    QFETCH(int, index);
    QCOMPARE(MainWindow::preferredPortIndex({ "COM1", "COM10", "COM2" }, preferred), index);
}

void tst_MainWindow::listsSystemPortsByPath()
{
    // Runs against the real ports of the machine, and is skipped where there are none because then
    // no entry could be compared.
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    if (ports.isEmpty())
        QSKIP("no serial ports on this system");
    // The window is expected to list ports in plain string order of their names, so COM10 stands
    // before COM2. Sorting the same way here lets the loop compare entry i with port i.
    std::sort(ports.begin(), ports.end(),
              [](const QSerialPortInfo &a, const QSerialPortInfo &b) { return a.portName() < b.portName(); });
    MainWindow window;
    // Asks for the last port, so that the final check can't be met by a combo box simply standing
    // on its first entry when there are several ports.
    window.refreshPortList(ports.last().systemLocation());
    auto *combo = window.findChild<QComboBox *>("serialPorts");
    QCOMPARE(combo->count(), ports.size());
    for (int i = 0; i < ports.size(); ++i) {
        const QSerialPortInfo &port = ports.at(i);
        // The path is kept in the item's data, apart from the visible text, which may carry a
        // description as well. Connecting depends on the data.
        QCOMPARE(combo->itemData(i).toString(), port.systemLocation());
        QCOMPARE(combo->itemText(i),
                 port.description().isEmpty() ? port.systemLocation()
                                              : port.systemLocation() + " - " + port.description());
    }
    QCOMPARE(window.selectedPortName(), ports.last().systemLocation());
}

void tst_MainWindow::selectsPortGivenByPath()
{
    MainWindow window;
    // With an empty list the selected name is an empty string.
    QCOMPARE(window.selectedPortName(), QString());
    window.addPort("First", "/dev/ttyA");
    window.addPort("Second", "/dev/ttyB");
    window.selectPort("/dev/ttyB");
    QCOMPARE(window.selectedPortName(), QString("/dev/ttyB"));
    auto *combo = window.findChild<QComboBox *>("serialPorts");
    // Selecting a path that is already listed moves the selection and adds no second entry.
    QCOMPARE(combo->count(), 2);

    // A path that isn't in the list is added and selected, taking the count from 2 to 3. This lets
    // a port be used that the system doesn't report, such as a pseudo terminal.
    window.selectPort("/dev/pts/7");
    QCOMPARE(combo->count(), 3);
    QCOMPARE(window.selectedPortName(), QString("/dev/pts/7"));

    QSignalSpy connects(&window, &MainWindow::connectClicked);
    window.findChild<QPushButton *>("connectButton")->click();
    QCOMPARE(connects.count(), 1);
    QCOMPARE(connects.at(0).at(0).toString(), QString("/dev/pts/7"));
}

// Whatever is selected must survive a refresh, whether it is a list entry or only text typed into
// the edit field; the two rows cover these cases.
void tst_MainWindow::openingPortListRefreshesIt_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("listed port selected") << false;
    QTest::newRow("path typed") << true;
}

void tst_MainWindow::openingPortListRefreshesIt()
{
    QFETCH(bool, typed);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *combo = window.findChild<QComboBox *>("serialPorts");
    // A port that has gone away since the list was made, and one the system never lists.
    window.addPort("/dev/gone", "/dev/gone");
    window.selectPort("/dev/pts/7");
    if (typed) {
        // Typing goes in at the cursor, so the old text is cleared first. The typed path isn't a
        // list entry yet at this point.
        combo->clearEditText();
        QTest::keyClicks(combo->lineEdit(), "/dev/pts/9");
    }
    const QString selected = typed ? "/dev/pts/9" : "/dev/pts/7";

    // Opening the list is what rebuilds it. It is closed again at once, since only the new content
    // matters.
    combo->showPopup();
    combo->hidePopup();

    // After the refresh the list holds the system's ports plus the selected path. "/dev/gone" must
    // have disappeared, and in the typed case "/dev/pts/7" too, as it is no longer selected.
    QStringList expected;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
        expected << port.systemLocation();
    expected << selected;
    QStringList listed;
    for (int i = 0; i < combo->count(); ++i)
        listed << combo->itemData(i).toString();
    // Both lists are sorted because only the content is under test, not where the selected path is
    // placed.
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, expected);
    QCOMPARE(window.selectedPortName(), selected);
}

void tst_MainWindow::typedPortPathConnects()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The first item added to an empty QComboBox becomes the current one, so the first click on
    // Connect uses this port without a call to selectPort().
    window.addPort("/dev/ttyUSB0 - USB serial adapter", "/dev/ttyUSB0");
    auto *combo = window.findChild<QComboBox *>("serialPorts");
    QVERIFY(combo->isEditable());
    QSignalSpy connects(&window, &MainWindow::connectClicked);

    // A listed port whose text carries its description still connects by its path.
    window.findChild<QPushButton *>("connectButton")->click();
    combo->clearEditText();
    // The spaces around the path are deliberate: the signal must carry "/dev/pts/9" without them.
    QTest::keyClicks(combo->lineEdit(), " /dev/pts/9 ");
    // Nothing in this test answers connectClicked, so the window stays disconnected and Connect
    // can be clicked a second time.
    window.findChild<QPushButton *>("connectButton")->click();

    QCOMPARE(connects.count(), 2);
    QCOMPARE(connects.at(0).at(0).toString(), QString("/dev/ttyUSB0"));
    QCOMPARE(connects.at(1).at(0).toString(), QString("/dev/pts/9"));
}

void tst_MainWindow::waitDialogShowsMessageOverWindow()
{
    MainWindow window;
    // A fixed place and size give the dialog a known centre to be compared with.
    window.setGeometry(200, 150, 1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString title = "Waiting for eeprom backup to be written to device from file";
    QWidget *shown = nullptr;
    QString message;
    // Takes the dialog's message while it is open, then ends it through the window.
    // closeWaitDialog() is what lets the blocking call below return.
    QTimer::singleShot(0, &window, [&] {
        shown = QApplication::activeModalWidget();
        if (shown)
            message = shown->findChild<QLabel *>("message")->text();
        window.closeWaitDialog();
    });
    window.showProgressWaitDialog(WaitDialogReason::RestoringEeprom, title);
    // The dialog object is still used after it was closed, for its flags and its frame, so closing
    // must not delete it.
    QVERIFY(shown);
    QCOMPARE(message, title);
    // The dialog can't be minimised or maximised, but it does keep its close button.
    QVERIFY(!(shown->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(shown->windowFlags() & Qt::WindowCloseButtonHint);
    // Within the frame's few pixels, which the system adds only once the dialog is shown.
    QVERIFY((shown->frameGeometry().center() - window.frameGeometry().center()).manhattanLength() <= 8);
}

void tst_MainWindow::remembersGeometry()
{
    QTemporaryDir dir;
    LocalStorageSqlite storage;
    QVERIFY(storage.open(dir.filePath("measurements.db")));
    // Outlives both windows and is the only thing that links them, so a geometry found in the
    // second window must have been saved by the first.
    FakeSettings preferences;
    const QRect windowPlace(120, 90, 1100, 760);
    const QRect graphPlace(300, 200, 900, 700);
    {
        MainWindow window;
        // The preferences are set before the window is shown, in both windows, so a saved geometry
        // is known by then.
        window.setPreferences(&preferences);
        window.setGeometry(windowPlace);
        window.show();
        window.showGraphDialog({}, &storage, {}, {}, {});
        QVERIFY(graphDialog());
        graphDialog()->setGeometry(graphPlace);
        // Closing the window while the graph is still open must save the place of both. The end of
        // the block then destroys the first window, so that graphDialog() below finds the second
        // window's graph.
        window.close();
    }
    MainWindow window;
    window.setPreferences(&preferences);
    window.show();
    QCOMPARE(window.geometry(), windowPlace);
    window.showGraphDialog({}, &storage, {}, {}, {});
    QCOMPARE(graphDialog()->geometry(), graphPlace);
}

void tst_MainWindow::graphOpensOnLastStoredDay()
{
    QTemporaryDir dir;
    LocalStorageSqlite storage;
    QVERIFY(storage.open(dir.filePath("measurements.db")));
    const DeviceDetails device { "1.0", "A", "A100", "ZT-1" };
    qint64 deviceId = 0;
    // Fills in deviceId, which the polls below are stored under.
    QVERIFY(storage.addDevice(device, deviceId));
    const QDateTime last(QDate(2024, 1, 10), QTime(12, 0), Qt::UTC);
    // Stores one poll a day, oldest first: with the last on 10 January at 12:00 UTC, day 3 gives 7
    // January and day 0 gives 10 January.
    for (int day = 3; day >= 0; --day)
        QVERIFY(storage.addPoll(deviceId, { MeasurementState::Ready, last.addDays(-day) },
                                { { "T", true, 1.0 } }));

    // With showLatest off and no dates set, the graph has to choose a range itself: the 24 hours
    // up to the last stored poll, here 9 January 12:00 to 10 January 12:00.
    GraphSettings unsaved;
    unsaved.showLatest = false;
    // Valid dates are taken as they are: 7 January 12:00 to 8 January 12:00 must come back
    // unchanged, although newer data is stored.
    GraphSettings saved = unsaved;
    saved.from = last.addDays(-3);
    saved.to = last.addDays(-2);
    for (const GraphSettings &settings : { unsaved, saved }) {
        MainWindow window;
        window.showGraphDialog(device, &storage, {}, {}, settings);
        // Starts out empty and is filled from the open graph, so the comparison shows what the
        // dialog really uses and not what was passed in.
        GraphSettings shown;
        window.readGraphSettings(shown);
        QCOMPARE(shown.from, settings.from.isValid() ? settings.from : last.addDays(-1));
        QCOMPARE(shown.to, settings.to.isValid() ? settings.to : last);
    }
}

void tst_MainWindow::connectedStateEnablesDeviceControls_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("connected") << true;
    QTest::newRow("not connected") << false;
}

void tst_MainWindow::connectedStateEnablesDeviceControls()
{
    QFETCH(bool, connected);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Set before the state changes: a disconnect must clear the message, while connecting must
    // leave it alone. The last check of this test depends on it.
    window.statusBar()->showMessage("state");
    window.setConnected(connected);

    // The identity and the live values are greyed too, as the configuration is.
    const QStringList deviceControls { "configuration",      "synchronizeButton",
                                       "measurements",       "readLogButton",
                                       "eraseLogButton",     "writeToEepromButton",
                                       "deviceHealth",       "syncClockButton",
                                       "loadSettingsButton", "serialNumber",
                                       "modelNumber",        "swVersion",
                                       "hwVersion",          "deviceClockDateTimeEdit",
                                       "lastPollStatus" };
    // isEnabled() is also false when a parent is disabled, so a control may be greyed by itself or
    // together with the group it sits in.
    for (const QString &name : deviceControls)
        QVERIFY2(window.findChild<QWidget *>(name)->isEnabled() == connected, qPrintable(name));
    // Choosing a port, changing units and working with stored measurements need no device, so
    // these stay enabled in both states.
    const QStringList alwaysEnabled { "serialPorts",     "unit",
                                      "unitTemperature", "exportLocalMeasurementsButton",
                                      "buttonShowGraph", "updateFirmwareButton" };
    for (const QString &name : alwaysEnabled)
        QVERIFY2(window.findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
    QCOMPARE(window.findChild<QWidget *>("connectButton")->isVisible(), !connected);
    QCOMPARE(window.findChild<QWidget *>("disconnectButton")->isVisible(), connected);
    QCOMPARE(window.statusBar()->currentMessage().isEmpty(), !connected);
}

void tst_MainWindow::keepsEepromControlsHidden()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Goes through both changes of state, because either of them could make the controls visible
    // again.
    window.setConnected(true);
    window.setConnected(false);
    for (const char *name : { "eepromLabel", "backupEepromButton", "restoreEepromButton" })
        QVERIFY2(!window.findChild<QWidget *>(name)->isVisible(), name);
    // The counter-check: a device control that isn't hidden does report itself visible, so the
    // window really is on screen.
    QVERIFY(window.findChild<QWidget *>("syncClockButton")->isVisible());
}

void tst_MainWindow::showsResultsBesideDeviceState()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setConnected(true);
    window.setDeviceState(MeasurementState::Ready);
    window.setStorageStatus("Measurements are stored again; 2 polls were lost", false);
    const QDateTime poll(QDate(2026, 3, 4), QTime(13, 5, 7));
    window.showMeasurements({ MeasurementState::Ready, poll }, {});
    // A passing result goes into a label of its own. The status bar's current message belongs to
    // the device state and must not be replaced by it.
    window.showStatusMessage("Log cleared");

    const auto label = [&](const char *name) { return window.findChild<QLabel *>(name); };
    QCOMPARE(window.statusBar()->currentMessage(), QString("Device is ready for measurements"));
    QVERIFY(label("resultStatus")->isVisible());
    QCOMPARE(label("resultStatus")->text(), QString("Log cleared"));
    QCOMPARE(label("lastPollStatus")->text(), QString("Last poll 2026-03-04 13:05:07"));
    QVERIFY(label("storageStatus")->isVisible());
    // For a few seconds only.
    QVERIFY(EventLoopWait::until([&] { return !label("resultStatus")->isVisible(); }, 10000));
    // When the result disappears, the device state is still there and needn't be set again.
    QCOMPARE(window.statusBar()->currentMessage(), QString("Device is ready for measurements"));
}

// However long the messages beside it, the port and its link are shown whole.
void tst_MainWindow::linkStaysWholeBesideResults()
{
    MainWindow window;
    // Narrow on purpose, so that the long texts below compete with the link label for room.
    window.resize(500, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setConnected(true);
    window.setDeviceState(MeasurementState::Ready);
    window.setLinkStatus("/dev/ttyUSB0: connected", false);
    window.showStatusMessage("Log saved to /home/technician/Documents/a rather long folder name/log.csv (24 entries)");
    window.setStorageStatus("Measurements are stored again; 2 polls were lost", false);
    // Lets the pending layout work run; before that, width() could still be the value from before
    // the texts were set.
    QApplication::processEvents();

    auto *link = window.findChild<QLabel *>("linkStatus");
    QVERIFY(link->isVisible());
    QCOMPARE(link->text(), QString("/dev/ttyUSB0: connected"));
    // sizeHint() is the width the label needs for its whole text, so anything narrower would cut
    // the text off.
    QVERIFY2(link->width() >= link->sizeHint().width(), qPrintable(QString::number(link->width())));
    QCOMPARE(window.statusBar()->currentMessage(), QString("Device is ready for measurements"));
}

// A fault's text of several lines stands in one line of the status bar, whole in its tooltip, until it ends.
void tst_MainWindow::faultIsOneLineUntilCleared()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setConnected(true);
    window.setDeviceState(MeasurementState::Ready);
    // The two line breaks in a row must become a single space in the label: "failed", then "no
    // answer". The tooltip keeps the text exactly as it was given.
    const QString text
        = "Error occurred with serial port communication: Read device model failed\n\nno answer";
    window.setFaultStatus(text);
    auto *fault = window.findChild<QLabel *>("faultStatus");
    QVERIFY(fault->isVisible());
    QCOMPARE(fault->text(),
             QString("Error occurred with serial port communication: Read device model failed no answer"));
    QCOMPARE(fault->toolTip(), text);
    QCOMPARE(window.statusBar()->currentMessage(), QString("Device is ready for measurements"));
    // A fault is shown without a modal box, so it doesn't stop the operator's work.
    QVERIFY(!QApplication::activeModalWidget());

    // An empty text is the way to end a fault; it hides the label.
    window.setFaultStatus(QString());
    QVERIFY(!fault->isVisible());
}

void tst_MainWindow::unwrittenQuestionWritesOnEnter_data()
{
    using Answer = MainWindowInterface::UnwrittenAnswer;
    // Key and answer travel as plain integers, so neither enum has to be registered as a meta type
    // for the table; the test casts them back or compares them as int.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Answer::Write);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Answer::Cancel);
}

// Enter never loses what the operator typed; Escape leaves everything as it was.
void tst_MainWindow::unwrittenQuestionWritesOnEnter()
{
    QFETCH(int, key);
    QFETCH(int, answer);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList buttons;
    QTimer::singleShot(0, &window, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        // The key goes to the box itself rather than to a button, so it is the box's default and
        // escape buttons that decide the answer. It also closes the box, which lets the call below
        // return.
        QTest::keyClick(box, Qt::Key(key));
    });
    QCOMPARE(int(window.askAboutUnwritten("Values not written", "2 values...")), answer);
    // A QMessageBox orders its buttons by the habits of the platform, so the labels are sorted
    // before they are compared.
    buttons.sort();
    QCOMPARE(buttons, QStringList({ "Cancel", "Go on without", "Write to EEPROM" }));
}

void tst_MainWindow::closeGuardKeepsWindowOpen()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool mayClose = false;
    int asked = 0;
    // The guard is asked on every attempt to close. It refers to the local variables, so the test
    // can change its answer between two attempts.
    window.setCloseGuard([&] {
        ++asked;
        return mayClose;
    });
    // close() returns false when the window refuses to close, and the window must also still be
    // visible.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    mayClose = true;
    QVERIFY(window.close());
    // Two attempts, two questions: the guard is asked once per attempt, whether it agrees or not.
    QCOMPARE(asked, 2);
}

void tst_MainWindow::clockShowsNothingWithoutDevice()
{
    MainWindow window;
    auto *clock = window.findChild<QDateTimeEdit *>("deviceClockDateTimeEdit");
    // Trimmed so that a blank made of spaces counts as nothing shown.
    QCOMPARE(clock->text().trimmed(), QString());
    window.setDeviceClock(QDateTime(QDate(2026, 3, 4), QTime(13, 5, 7)));
    QCOMPARE(clock->text(), QString("2026-03-04 13:05:07"));
    // The clock must go blank again, not keep the time of the device that has gone.
    window.clearDevice();
    QCOMPARE(clock->text().trimmed(), QString());
}

// Without a saved size, the window opens wide enough for the catalogue's names and every column.
void tst_MainWindow::firstStartShowsEveryColumn()
{
    // Empty preferences stand for a first start: there is no saved size that could decide the
    // width.
    FakeSettings preferences;
    MainWindow window;
    window.setPreferences(&preferences);
    QVector<ConfigurationItem> items;
    // The widest of the sample catalogue's, within what the test platform's 800 pixels of screen can show.
    for (const char *name : { "Averaging (samples)", "Log interval (min)", "Altitude (m)" })
        items.append({ "Measurement", QString::fromUtf8(name), "avg", 1, 3600, ConfigurationValueType::Int });
    // Rows and types are set before show(), so the size the window opens with can take them into
    // account.
    window.setConfigurationItems(items);
    window.setMeasurementTypes({ { "CO2", "Carbon dioxide", MeasurementUnit::Ppm, MeasurementType::Pollutant },
                                 { "T", "Temperature", MeasurementUnit::Celsius, MeasurementType::AirTemperature } });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    for (const char *name : { "configuration", "measurements" }) {
        auto *table = window.findChild<QTableWidget *>(name);
        const QHeaderView *header = table->horizontalHeader();
        // sizeHintForColumn() is public in QAbstractItemView but protected in the table classes,
        // so it is called through a pointer to the base.
        const QAbstractItemView *view = table;
        for (int column = 0; column < table->columnCount(); ++column) {
            // A column needs room for its header or its widest cell, whichever is wider.
            const int wanted = std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column));
            QVERIFY2(header->sectionSize(column) >= wanted, qPrintable(QStringLiteral("%1 %2").arg(name).arg(column)));
            // The right edge of each column must lie inside the viewport, so nothing has to be
            // scrolled to: a column that starts at 300 and is 120 wide needs a viewport of at
            // least 420.
            QVERIFY2(header->sectionViewportPosition(column) + header->sectionSize(column)
                         <= table->viewport()->width(),
                     qPrintable(QStringLiteral("%1 %2").arg(name).arg(column)));
        }
    }
}

void tst_MainWindow::showsDeviceHealth()
{
    MainWindow window;
    auto *health = window.findChild<QLineEdit *>("deviceHealth");
    // A negative value stands for no known health and reads "N/A". Zero is a real reading and must
    // appear as "0%", so the two mustn't be merged.
    window.setDeviceHealth(-1);
    QCOMPARE(health->text(), QString("N/A"));
    window.setDeviceHealth(0);
    QCOMPARE(health->text(), QString("0%"));
    window.setDeviceHealth(85);
    QCOMPARE(health->text(), QString("85%"));
}

// The states are given as raw numbers so that one outside the known values can be included: 5 must
// give an empty message and be treated as not ready.
void tst_MainWindow::showsDeviceState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ready");
    QTest::newRow("warming up") << 0 << "Device is warming up" << false;
    QTest::newRow("ready") << 1 << "Device is ready for measurements" << true;
    QTest::newRow("over temperature") << 2 << "Device temperature is over the specified range" << false;
    QTest::newRow("not stabilised") << 3 << "Device has not stabilized yet" << false;
    QTest::newRow("hardware error") << 4 << "Device has hardware error" << false;
    QTest::newRow("unknown") << 5 << "" << false;
}

void tst_MainWindow::showsDeviceState()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(bool, ready);
    MainWindow window;
    window.setConnected(true);
    // An old message makes sure that the state really replaces it, which matters most for the
    // unknown state, whose text is empty.
    window.statusBar()->showMessage("previous");
    window.setDeviceState(MeasurementState(static_cast<MeasurementState::Value>(state)));
    QCOMPARE(window.statusBar()->currentMessage(), text);
    // The style sheets are compared as exact text, so even a change of spacing in the window's
    // code fails here. Only the ready state is free of red.
    QCOMPARE(window.statusBar()->styleSheet(),
             ready ? QString("QStatusBar { color : green; }") : QString("QStatusBar { color : red; }"));
    QCOMPARE(window.findChild<QWidget *>("measurements")->styleSheet(),
             ready ? QString("QTableWidget { color: black}") : QString("QTableWidget { color: red}"));
}

// The setters signal even when the index stays the same, so whoever listens is told the unit in
// any case. When the index does change, listeners hear it twice and must cope with a repeated
// value.
void tst_MainWindow::unitSettersAlwaysNotify()
{
    MainWindow window;
    QSignalSpy pollutant(&window, &MainWindow::pollutantUnitIndexChanged);
    QSignalSpy temperature(&window, &MainWindow::temperatureUnitIndexChanged);
    auto *unit = window.findChild<QComboBox *>("unit");
    auto *unitTemperature = window.findChild<QComboBox *>("unitTemperature");
    QCOMPARE(unit->itemText(0), QString("ppm"));
    QCOMPARE(unit->itemText(1), QString("µg/m³"));
    QCOMPARE(unitTemperature->itemText(0), QString("°C"));
    QCOMPARE(unitTemperature->itemText(1), QString("°F"));

    // Unchanged index: only the setter's own signal.
    window.setPollutantUnitIndex(0);
    QCOMPARE(pollutant.count(), 1);
    // Changed index: the combo box reports it first, then the setter.
    window.setPollutantUnitIndex(1);
    QCOMPARE(pollutant.count(), 3);
    QCOMPARE(pollutant.last().at(0).toInt(), 1);
    QCOMPARE(unit->currentIndex(), 1);

    // From index 0 to 1 is a change, so two signals come: one from the combo box and one from the
    // setter.
    window.setTemperatureUnitIndex(1);
    QCOMPARE(temperature.count(), 2);
    // A change made in the combo box itself, as by the operator, doesn't pass through the setter
    // and gives one signal only, taking the count from 2 to 3.
    unitTemperature->setCurrentIndex(0);
    QCOMPARE(temperature.count(), 3);
    QCOMPARE(temperature.last().at(0).toInt(), 0);
}

void tst_MainWindow::showsDeviceClockInLocalTime()
{
    MainWindow window;
    // The device clock comes in as UTC and is shown in the zone of the computer: two hours east of
    // UTC, 10:20:30 appears as 12:20:30. Converting back must give the same moment, to the second.
    const QDateTime utc(QDate(2031, 7, 15), QTime(10, 20, 30), Qt::UTC);
    window.setDeviceClock(utc);
    const QDateTime shown = window.findChild<QDateTimeEdit *>("deviceClockDateTimeEdit")->dateTime();
    QCOMPARE(shown, utc.toLocalTime());
    QCOMPARE(shown.toUTC(), utc);
}

void tst_MainWindow::closingCancelsOpenWaitDialog()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy cancelled(&window, &MainWindow::waitDialogCancelled);
    // The dialog's modal loop runs until the window closes it.
    QTimer::singleShot(0, &window, [&] { window.close(); });
    // Blocks until the timer above closes the window. If closing the window left this dialog open,
    // the call wouldn't return and the test would hang here.
    window.showBusyWaitDialog(WaitDialogReason::SettingClock, "Setting device clock, please wait");
    QVERIFY(!window.isVisible());
    // More than one signal is accepted, but at least one must come, and the first must carry the
    // reason the dialog was opened with.
    QVERIFY(cancelled.count() >= 1);
    QCOMPARE(cancelled.first().at(0).value<WaitDialogReason>(), WaitDialogReason::SettingClock);
}

// Each row pairs a text with what the box must show. Ordinary text passes unchanged; overlong
// words, texts and line counts are each cut and marked with an ellipsis (0x2026).
void tst_MainWindow::messageBoxShowsDeviceTextPlainAndFitting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The tags must appear as the characters they are, neither interpreted nor removed.
    const QString markup = "Device <b>Evil</b><font size=40>HUGE</font> not supported.";
    QTest::newRow("markup") << markup << markup;
    // The longest word here, the path with its colon, has 42 characters and stays whole, so a
    // normal file path isn't shortened.
    const QString path = "Unable to save log to file /home/operator/logs/zeltra/site-7/log.csv: No space";
    QTest::newRow("ordinary message") << path << path;
    // A single word is cut in the middle, so that its start and end remain: 50 characters, the
    // ellipsis and 49 more make 100. The words around it are untouched.
    const QString word(100000, 'M');
    QTest::newRow("one endless word")
        << "Device " + word + " not supported."
        << "Device " + word.left(50) + QChar(0x2026) + word.left(49) + " not supported.";
    // The whole text is limited to 2000 characters: 333 times the 6 characters of "model " is
    // 1998, "m" makes 1999, and the ellipsis is the last one.
    QTest::newRow("endless text") << QString("model ").repeated(20000)
                                  << QString("model ").repeated(333) + "m" + QChar(0x2026);
    // The number of lines is limited as well: 24 lines of "M" and a 25th holding only the
    // ellipsis. At 20000 characters the full text is over the length limit too, but the line limit
    // cuts it far earlier.
    QTest::newRow("endless lines") << QString("M\n").repeated(10000)
                                   << QString("M\n").repeated(24) + QChar(0x2026);
}

void tst_MainWindow::messageBoxShowsDeviceTextPlainAndFitting()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    MainWindow window;
    QString boxText;
    // Starts with a value other than the expected one, so the check can pass only if the box was
    // really read.
    Qt::TextFormat format = Qt::AutoText;
    QSize size;
    QTimer::singleShot(0, &window, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        boxText = box->text();
        format = box->textFormat();
        // Measured inside the lambda, while the box is open with its text in place.
        size = box->sizeHint();
        box->accept();
    });
    window.showMessageBox(QMessageBox::Critical, text);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(boxText, shown);
    // An upper bound that keeps the box on an ordinary screen, whatever the font. The message
    // prints the size that was measured.
    QVERIFY2(size.width() < 1000 && size.height() < 900,
             qPrintable(QString("%1 x %2").arg(size.width()).arg(size.height())));
}

void tst_MainWindow::timesReadAlikeInEveryLanguage_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("American") << QLocale(QLocale::English, QLocale::UnitedStates);
}

// Seconds and the whole year, as in the log and the files, whatever the language makes of a date.
void tst_MainWindow::timesReadAlikeInEveryLanguage()
{
    QFETCH(QLocale, locale);
    // A default-constructed QLocale is a copy of the current default, kept here so it can be put
    // back.
    const QLocale before;
    // Set before any widget is made, because widgets take their locale from the default when they
    // are constructed.
    QLocale::setDefault(locale);
    MainWindow window;
    const QDateTime time(QDate(2026, 12, 19), QTime(0, 19, 5));
    window.setConnected(true);
    window.setDeviceClock(time);
    window.showMeasurements({ MeasurementState::Ready, time }, {});
    ExportMeasurementsToCsvDialog exportDialog(nullptr);
    MeasurementGraph graphDialog;
    // Put back before the first check: a failing QCOMPARE returns from the function at once and
    // would otherwise leave the test's locale in force for the tests after it.
    QLocale::setDefault(before);

    const QString expected("2026-12-19 00:19:05");
    QCOMPARE(window.findChild<QDateTimeEdit *>("deviceClockDateTimeEdit")->text(), expected);
    QCOMPARE(window.findChild<QLabel *>("lastPollStatus")->text(), "Last poll " + expected);
    QList<QDateTimeEdit *> edits = exportDialog.findChildren<QDateTimeEdit *>();
    edits += graphDialog.findChildren<QDateTimeEdit *>();
    // The two dialogs have four time fields between them. The count keeps the loop below from
    // passing on an empty list, and a new field has to be counted in here.
    QCOMPARE(edits.size(), 4);
    // qAsConst keeps the range loop from detaching, and so copying, the list.
    for (QDateTimeEdit *edit : qAsConst(edits)) {
        edit->setDateTime(time);
        QCOMPARE(edit->text(), expected);
    }
}

// Supplies main() with a QApplication, which the widgets need, and runs the private slots. The
// class with its Q_OBJECT macro is defined in a .cpp file, so the generated moc code has to be
// included below, after the class definition.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
