// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow.h"

#include "common/displaytime.h"
#include "common/logcategories.h"
#include "preferences/settingsinterface.h"
#include "ui/databasesettingsdialog.h"
#include "ui/exportmeasurementstocsvdialog.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QMetaEnum>
#include <QScreen>
#include <QScrollBar>
#include <QSerialPortInfo>
#include <QShortcut>

#include <algorithm>
#include <utility>

// Shows the device's identity, readings, clock and configuration, and turns the operator's clicks
// into signals for a controller, which answers through the setters. Buttons are the master of each
// command: menu entries click them and copy their enabled state through eventFilter(). A
// connection runs from onConnectClicked() through setConnecting() to setConnected(), while
// setDeviceAnswering() covers a device that falls silent in between. The status bar carries the
// device state as its message and the other reports in permanent labels. The window and the graph
// dialog keep their geometry in the preferences, so setPreferences() belongs before the first
// show.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , logDialog(this)
    , deviceClockTimer(this)
{
    ui->setupUi(this);
    // Beside the device's state, which the status bar's message shows.
    linkStatus = addStatusLabel("linkStatus");
    faultStatus = addStatusLabel("faultStatus");
    resultStatus = addStatusLabel("resultStatus");
    lastPollStatus = addStatusLabel("lastPollStatus");
    storageStatus = addStatusLabel("storageStatus");
    serverStatus = addStatusLabel("serverStatus");
    // Escape cancels a connection attempt. setConnecting() switches the shortcut on and
    // endConnecting() switches it off, so the key is free at other times.
    cancelShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancelShortcut->setEnabled(false);
    connect(cancelShortcut, &QShortcut::activated, this, &MainWindow::cancelConnectClicked);
    // Hides the result of an action six seconds after the latest showStatusMessage().
    resultTimer.setSingleShot(true);
    resultTimer.setInterval(6000);
    connect(&resultTimer, &QTimer::timeout, resultStatus, &QWidget::hide);
    connect(ui->statusBar, &QStatusBar::messageChanged, this, &MainWindow::onStatusMessageChanged);
    connect(&logDialog, &LogViewDialog::saveClicked, this,
            [this] { emit saveLogClicked(logDialog.log().titles(), logDialog.log().entries()); });
    connectControls();
    connectMenu();
    // Keeps the menu entry's designed text, which setConnecting() overwrites. It must be taken
    // before setConnected() below, because endConnecting() writes it back.
    connectActionText = ui->actionConnect->text();
    fitTables();
    // These buttons stay out of sight but still serve their menu entries: a hidden button can be
    // clicked by code as long as it is enabled.
    ui->backupEepromButton->hide();
    ui->restoreEepromButton->hide();
    ui->eepromLabel->hide();
    deviceClockTimer.setObjectName(QStringLiteral("deviceClockTimer"));
    deviceClockTimer.setInterval(1000);
    ui->deviceClockDateTimeEdit->setDisplayFormat(DisplayTime::format());
    // Without a device the clock shows nothing, not the field's earliest date.
    ui->deviceClockDateTimeEdit->setSpecialValueText(QStringLiteral(" "));
    ui->deviceClockDateTimeEdit->setDateTime(ui->deviceClockDateTimeEdit->minimumDateTime());
    // Comes last, since it uses the status labels, the shortcut and the menu text prepared above.
    setConnected(false);
}

MainWindow::~MainWindow()
{
    // Frees the structure of widget pointers; the widgets are children of the window and go with
    // it.
    delete ui;
}

void MainWindow::connectControls()
{
    connect(ui->writeToEepromButton, &QPushButton::clicked, this, &MainWindow::writeToEepromClicked);
    // Passes through a slot rather than straight to a signal, because the same button means Cancel
    // while a connection is being made.
    connect(ui->connectButton, &QPushButton::clicked, this, &MainWindow::onConnectClicked);
    // "Set to UTC" reads everything back before the clock is set: the first connection wins.
    connect(ui->syncClockButton, &QPushButton::clicked, this, &MainWindow::synchronizeClicked);
    connect(ui->disconnectButton, &QPushButton::clicked, this, &MainWindow::disconnectClicked);
    // Qt calls slots in the order of their connection, so this line has to stay below the button's
    // first connection.
    connect(ui->syncClockButton, &QPushButton::clicked, this, &MainWindow::synchronizeClockClicked);
    connect(ui->synchronizeButton, &QPushButton::clicked, this, &MainWindow::synchronizeClicked);
    connect(ui->configuration, &ConfigurationEditor::valueChanged, this, &MainWindow::valueChanged);
    connect(ui->readLogButton, &QPushButton::clicked, this, &MainWindow::startReadingLogClicked);
    connect(ui->eraseLogButton, &QPushButton::clicked, this, &MainWindow::eraseLogClicked);
    connect(ui->exportLocalMeasurementsButton, &QPushButton::clicked, this,
            &MainWindow::exportLocalMeasurementsToCsvClicked);
    connect(ui->buttonShowGraph, &QPushButton::clicked, this, &MainWindow::showGraphClicked);
    connect(ui->loadSettingsButton, &QPushButton::clicked, this, &MainWindow::loadSettingsClicked);
    connect(ui->unit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::onPollutantUnitChanged);
    connect(ui->unitTemperature, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::onTemperatureUnitChanged);
    // The slot adds the reason of the current wait, which the dialog's own signal does not carry.
    connect(&waitDialog, &WaitDialog::cancelClicked, this, &MainWindow::onWaitDialogCancelled);
    connect(ui->updateFirmwareButton, &QPushButton::clicked, this, &MainWindow::updateFirmwareClicked);
    connect(&deviceClockTimer, &QTimer::timeout, this, &MainWindow::onDeviceClockTimer);
    // Connected before onGraphDialogFinished() in connectMenu(), so listeners hear of the closing
    // before the geometry is saved.
    connect(&graphDialog, &QDialog::finished, this, &MainWindow::graphDialogClosed);
    connect(ui->restoreEepromButton, &QPushButton::clicked, this,
            &MainWindow::restoreEepromFromBackupClicked);
    connect(ui->backupEepromButton, &QPushButton::clicked, this, &MainWindow::backupEepromClicked);
}

void MainWindow::connectMenu()
{
    // Goes through close(), so that quitting from the menu also passes the guard in closeEvent().
    connect(ui->actionQuit, &QAction::triggered, this, &QWidget::close);
    connect(ui->actionSaveConfigurationProfile, &QAction::triggered, this,
            &MainWindow::saveConfigurationProfileClicked);
    connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::onAboutTriggered);
    connect(ui->actionMeasurementDatabase, &QAction::triggered, this,
            &MainWindow::onMeasurementDatabaseTriggered);
    // Lists the ports afresh as the box opens, so that an adapter plugged in since then appears.
    connect(ui->serialPorts, &PortComboBox::popupAboutToShow, this, &MainWindow::onPortListOpened);
    connect(&graphDialog, &QDialog::finished, this, &MainWindow::onGraphDialogFinished);
    bindAction(ui->actionExportMeasurements, ui->exportLocalMeasurementsButton);
    bindAction(ui->actionConnect, ui->connectButton);
    bindAction(ui->actionDisconnect, ui->disconnectButton);
    bindAction(ui->actionSynchronize, ui->synchronizeButton);
    bindAction(ui->actionReadLog, ui->readLogButton);
    bindAction(ui->actionClearLog, ui->eraseLogButton);
    bindAction(ui->actionWriteToEeprom, ui->writeToEepromButton);
    bindAction(ui->actionSetClockToUtc, ui->syncClockButton);
    bindAction(ui->actionUpdateFirmware, ui->updateFirmwareButton);
    bindAction(ui->actionLoadConfigurationProfile, ui->loadSettingsButton);
    bindAction(ui->actionEepromBackup, ui->backupEepromButton);
    bindAction(ui->actionEepromRestore, ui->restoreEepromButton);
    bindAction(ui->actionShowGraph, ui->buttonShowGraph);
}

// The entry clicks the button, so both take one road to the controller, and is enabled with it.
void MainWindow::bindAction(QAction *action, QAbstractButton *button)
{
    // click() does nothing on a disabled button, so the entry cannot get round the button's state.
    connect(action, &QAction::triggered, button, &QAbstractButton::click);
    // The event filter sees later changes only; the state at this moment has to be copied.
    action->setEnabled(button->isEnabled());
    buttonActions.insert(button, action);
    button->installEventFilter(this);
}

// Keeps menu entries in step with their buttons. It returns the base class's answer, so the button
// still receives the event.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Objects without an entry in the map give null and are passed over.
        if (QAction *action = buttonActions.value(watched))
            action->setEnabled(static_cast<QWidget *>(watched)->isEnabled());
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showConnectionInMenu(bool connected)
{
    // Connect and Disconnect take turns, so one of the two is visible at a time.
    ui->actionConnect->setVisible(!connected);
    ui->actionDisconnect->setVisible(connected);
    // This entry has no button to follow, so its state is set here directly.
    ui->actionSaveConfigurationProfile->setEnabled(connected);
    // Hidden, but their menu entries follow them.
    ui->backupEepromButton->setEnabled(connected);
    // eventFilter() carries the change on to the entry for restoring.
    ui->restoreEepromButton->setEnabled(connected);
}

// Rows as high as the text needs and tables asking for all of them, so that a whole catalogue
// fits on a laptop screen.
void MainWindow::fitTables()
{
    // The casts give both elements one type, which the braced list needs for the loop.
    for (QTableWidget *table :
         { static_cast<QTableWidget *>(ui->configuration), static_cast<QTableWidget *>(ui->measurements) }) {
        // Every column but the stretched last as wide as what it holds.
        for (int column = 0; column + 1 < table->columnCount(); ++column)
            table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        // Text height plus six pixels, taken from the table's own font.
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
        table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        // Their width is what the window leaves them: a stretched last column asks for all there is.
        table->setSizePolicy(QSizePolicy::Ignored, table->sizePolicy().verticalPolicy());
    }
}

void MainWindow::setPreferences(SettingsInterface *preferences)
{
    this->preferences = preferences;
    // True when a saved size was found. showEvent() then leaves the operator's size alone;
    // otherwise the first show widens the window for its tables.
    sized = restoreGeometryOf(*this, QStringLiteral("main window geometry"));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // exchange() returns the old value and sets the flag, so widening happens once at most and
    // later shows keep the size the operator chose.
    if (!std::exchange(sized, true))
        widenForTables();
}

// Finds how many pixels the tables lack, takes the larger shortage and widens the window by it, as
// far as the screen allows. The height stays as it is.
void MainWindow::widenForTables()
{
    int missing = 0;
    for (QTableWidget *table :
         { static_cast<QTableWidget *>(ui->configuration), static_cast<QTableWidget *>(ui->measurements) }) {
        // A hidden row header takes no room and must not be counted.
        int needed = table->verticalHeader()->isVisible() ? table->verticalHeader()->width() : 0;
        // The base class makes sizeHintForColumn() public, while the table view has it protected,
        // hence the pointer to the base.
        const QAbstractItemView *view = table;
        const QHeaderView *header = table->horizontalHeader();
        // A column needs the wider of its heading and its contents. The last one is then topped up
        // to the default width: with a default of 100 and a hint of 60, 60 is added here and 40
        // below; with a hint of 130 nothing more is added.
        for (int column = 0; column < table->columnCount(); ++column)
            needed += std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column));
        // The stretched last column keeps at least its default width, for the values to come.
        if (table->columnCount() > 0)
            needed += std::max(0, header->defaultSectionSize()
                                      - std::max(header->sectionSizeHint(table->columnCount() - 1),
                                                 view->sizeHintForColumn(table->columnCount() - 1)));
        // Room for the frame on both sides and for a vertical scroll bar, even if none is showing.
        needed += 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
        missing = std::max(missing, needed - table->width());
    }
    if (missing <= 0)
        return;
    const QScreen *place = screen();
    // The limit is the free screen width less the window's borders. With 1366 free, a width of
    // 1000 and a frame of 1010, widest is 1356, so a shortage of 500 gives 1356 and not 1500.
    // Without a screen to ask, the full shortage is granted.
    const int widest = place ? place->availableGeometry().width() - (frameGeometry().width() - width()) : width() + missing;
    resize(std::min(width() + missing, widest), height());
}

void MainWindow::saveGeometryOf(const QWidget &widget, const QString &key)
{
    // Without preferences the geometry is not kept and nothing else changes.
    if (preferences)
        preferences->setValue(key, widget.saveGeometry());
}

bool MainWindow::restoreGeometryOf(QWidget &widget, const QString &key)
{
    // False without preferences, and also when the stored value is empty or not a saved geometry.
    // setPreferences() relies on this to recognise a first run.
    return preferences && widget.restoreGeometry(preferences->value(key).toByteArray());
}

void MainWindow::onGraphDialogFinished()
{
    // The graph dialog's size is saved when it finishes, and showGraphDialog() restores it under
    // the same key.
    saveGeometryOf(graphDialog, QStringLiteral("graph dialog geometry"));
}

void MainWindow::setCatalogueFile(const QString &path)
{
    catalogueFile = path;
}

void MainWindow::setDatabaseFile(const QString &path)
{
    // Shown in the About box and handed to the database settings dialog, so it should be set
    // before either is opened.
    databaseFile = path;
}

// An empty text hides the label, so clearing the status needs no separate call.
void MainWindow::setServerStatus(const QString &text, bool problem)
{
    serverStatus->setText(text);
    serverStatus->setStyleSheet(problem ? QStringLiteral("QLabel { color : red; }") : QString());
    serverStatus->setVisible(!text.isEmpty());
}

void MainWindow::setServerConnection(const QString &text)
{
    // Read when the About box opens; an empty text leaves the server's paragraph out.
    serverConnection = text;
}

void MainWindow::onMeasurementDatabaseTriggered()
{
    DatabaseSettingsDialog dialog(preferences, databaseFile, this);
    dialog.exec();
}

void MainWindow::onAboutTriggered()
{
    // The box shows rich text, so paths and versions are escaped to keep a "<" or "&" from being
    // read as markup. The four values go in with one arg() call, which leaves a "%1" inside a path
    // untouched.
    const QString none = tr("none");
    QMessageBox::about(this, tr("About Zelto Tool"),
                       tr("<p><b>Zelto Tool %1</b></p><p>Qt %2</p><p>Catalogue: %3<br>Database: %4</p>")
                               .arg(QApplication::applicationVersion().toHtmlEscaped(),
                                    QString::fromLatin1(qVersion()),
                                    catalogueFile.isEmpty() ? none : catalogueFile.toHtmlEscaped(),
                                    databaseFile.isEmpty() ? none : databaseFile.toHtmlEscaped())
                           + (serverConnection.isEmpty()
                                  ? QString()
                                  : tr("<p>Measurement server: %1</p>").arg(serverConnection.toHtmlEscaped())));
}

void MainWindow::closeWaitDialog()
{
    // The note is cleared first, so that the next wait does not begin with the text of this one.
    waitDialog.setNote(QString());
    waitDialog.close();
}

void MainWindow::setReadLogEnabled(bool enabled)
{
    ui->readLogButton->setEnabled(enabled);
}

void MainWindow::showMessageBox(QMessageBox::Icon icon, const QString &text)
{
    // Information, warnings and errors share one modal box. Other icons, such as Question, are
    // logged and show nothing.
    switch (icon) {
    case QMessageBox::Information:
    case QMessageBox::Warning:
    case QMessageBox::Critical: {
        QMessageBox box(icon, tr("Zelto Tool"), fitForDialog(text), QMessageBox::Ok, this);
        // Without this a message that looks like HTML would be rendered instead of shown as
        // written.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        break;
    }
    default:
        qCDebug(lcUi) << Q_FUNC_INFO << "Icon type"
                      << QMetaEnum::fromType<QMessageBox::Icon>().valueToKey(icon) << "not supported yet";
        break;
    }
}

QString MainWindow::fitForDialog(const QString &text)
{
    // A word longer than this cannot wrap and widens the dialog past the screen.
    constexpr int maxWord = 100;
    // Limits for the whole text, in characters and in lines, so that a long message leaves the OK
    // button within reach.
    constexpr int maxText = 2000;
    constexpr int maxLines = 25;
    const QChar ellipsis(0x2026);
    QString result;
    int wordStart = 0;
    // Runs one step past the last character, so that a word at the end of the text is closed like
    // the others. The loop ends early once the result is long enough.
    for (int i = 0; i <= text.size() && result.size() < maxText; ++i) {
        if (i < text.size() && !text.at(i).isSpace())
            continue;
        // Words keep their beginning and end. One of 101 characters becomes 50, an ellipsis and
        // 49, which is exactly maxWord.
        const QStringRef word = text.midRef(wordStart, i - wordStart);
        if (word.size() > maxWord)
            result += word.left(maxWord / 2) + ellipsis + word.right(maxWord / 2 - 1);
        else
            result += word;
        // The separator is copied as it is, so line breaks and indents survive.
        if (i < text.size())
            result += text.at(i);
        // After the whole text has been read this lies past its end. A smaller value below
        // therefore means that the loop stopped early.
        wordStart = i + 1;
    }
    if (result.size() > maxText || wordStart < text.size())
        result = result.left(maxText - 1) + ellipsis;
    // Counted after the shortening above. Of 40 lines the first 24 stay and a line with the
    // ellipsis makes 25.
    const QStringList lines = result.split(QLatin1Char('\n'));
    if (lines.size() > maxLines)
        result = lines.mid(0, maxLines - 1).join(QLatin1Char('\n')) + QLatin1Char('\n') + ellipsis;
    return result;
}

// Returns an empty string when the operator cancels, as do the two methods below.
QString MainWindow::getSaveFileName(const QString &caption, const QString &directory, const QString &filter)
{
    return QFileDialog::getSaveFileName(this, caption, directory, filter);
}

QString MainWindow::getOpenFileName(const QString &caption, const QString &directory, const QString &filter)
{
    return QFileDialog::getOpenFileName(this, caption, directory, filter);
}

QString MainWindow::getExistingDirectory(const QString &caption, const QString &directory)
{
    // Uses Qt's own dialog here, unlike the two file choosers above.
    return QFileDialog::getExistingDirectory(this, caption, directory, QFileDialog::DontUseNativeDialog);
}

void MainWindow::setHwVersion(const QString &version)
{
    ui->hwVersion->setText(version);
}

void MainWindow::setSwVersion(const QString &version)
{
    ui->swVersion->setText(version);
}

void MainWindow::setSerialNumber(const QString &serial)
{
    ui->serialNumber->setText(serial);
}

void MainWindow::setModelNumber(const QString &model)
{
    ui->modelNumber->setText(model);
}

void MainWindow::setDeviceHealth(int percent)
{
    // A negative number stands for no reading: -1 shows N/A, 85 shows 85%.
    ui->deviceHealth->setText(percent < 0 ? tr("N/A") : tr("%1%").arg(percent));
}

void MainWindow::setDeviceClock(const QDateTime &time)
{
    // Sets the time without starting the clock; setDeviceClockRunning() decides whether it moves
    // on from here.
    ui->deviceClockDateTimeEdit->setDateTime(time.toLocalTime());
}

void MainWindow::setConfigurationValue(const QString &alias, const QString &value)
{
    ui->configuration->setValue(alias, value);
}

// Brings one poll to the three places that show it: the status bar, the table and the graph
// dialog.
void MainWindow::showMeasurements(const MeasurementMetadata &metadata,
                                  const QVector<MeasurementReading> &readings)
{
    lastPollStatus->setText(tr("Last poll %1").arg(DisplayTime::text(metadata.timestamp)));
    lastPollStatus->show();
    // A poll without a valid time stamp counts as taken now, in UTC like the others.
    ui->measurements->updateValues(readings,
                                   metadata.timestamp.isValid() ? metadata.timestamp.toUTC()
                                                                : QDateTime::currentDateTimeUtc());
    graphDialog.showNewPolls();
}

void MainWindow::setConfigurationValueSent(const QString &alias)
{
    ui->configuration->setValueSent(alias);
}

void MainWindow::setConfigurationWritten()
{
    ui->configuration->setValuesWritten();
}

void MainWindow::setConfigurationValueRefused(const QString &alias, const QString &reason)
{
    ui->configuration->setValueRefused(alias, reason);
}

QStringList MainWindow::configurationAliases()
{
    return ui->configuration->aliases();
}

void MainWindow::closeDialogs()
{
    graphDialog.close();
    logDialog.close();
    waitDialog.close();
}

// closeDialogs() runs before close(), and so before the guard in closeEvent() is asked. That
// handler calls closeDialogs() again, which finds the dialogs already closed.
void MainWindow::closeAll()
{
    closeDialogs();
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The guard may keep the window open by returning false; then no geometry is saved and the
    // dialogs stay. Without a guard the window closes at once.
    if (closeGuard && !closeGuard()) {
        event->ignore();
        return;
    }
    saveGeometryOf(*this, QStringLiteral("main window geometry"));
    closeDialogs();
    QMainWindow::closeEvent(event);
}

// Switches the whole window between having a device and having none. It also ends a connection
// attempt, whichever way that went, so a failed attempt has to be reported with false.
void MainWindow::setConnected(bool connected)
{
    const QList<QWidget *> deviceControls {
        ui->configuration, ui->synchronizeButton, ui->measurements,
        ui->readLogButton, ui->eraseLogButton,    ui->writeToEepromButton,
        ui->deviceHealth,  ui->syncClockButton,   ui->loadSettingsButton
    };
    // Menu entries bound to these buttons change with them through eventFilter().
    for (QWidget *control : deviceControls)
        control->setEnabled(connected);
    for (QWidget *reading : deviceReadings())
        reading->setEnabled(connected);
    // Gives the button back its Connect text before it is shown or hidden below.
    endConnecting();
    ui->connectButton->setVisible(!connected);
    ui->disconnectButton->setVisible(connected);
    showConnectionInMenu(connected);
    // The state and storage messages belong to the lost connection. The readings are only greyed;
    // clearDevice() is what empties them.
    if (!connected) {
        showDeviceState(QString(), QString());
        setStorageStatus(QString(), false);
    }
}

QList<QWidget *> MainWindow::deviceReadings() const
{
    // What the device reported, as opposed to what the operator can do. Shared by setConnected()
    // and setDeviceAnswering(), so a new reading added here is greyed in both cases.
    return { ui->serialNumber, ui->modelNumber,   ui->swVersion,    ui->hwVersion,
             ui->deviceHealth, ui->deviceClockDateTimeEdit, ui->measurements, lastPollStatus };
}

void MainWindow::setDeviceAnswering(bool answering, const QString &warning)
{
    // The last readings stay visible but greyed while the device is silent, and the table marks
    // them as stale.
    for (QWidget *reading : deviceReadings())
        reading->setEnabled(answering);
    ui->measurements->setStale(!answering);
    // What would only wait for a silent device, or edit values it cannot take.
    for (QWidget *action : { static_cast<QWidget *>(ui->configuration), static_cast<QWidget *>(ui->readLogButton),
                             static_cast<QWidget *>(ui->eraseLogButton), static_cast<QWidget *>(ui->syncClockButton),
                             static_cast<QWidget *>(ui->writeToEepromButton) })
        action->setEnabled(answering);
    // The warning is used for a silent device only. A device that answers again gets its state
    // text from setDeviceState() and its clock from setDeviceClockRunning().
    if (answering)
        return;
    // A clock that kept counting would look like a sign of life.
    setDeviceClockRunning(false);
    showDeviceState(warning, QStringLiteral("QStatusBar { color : #b35900; }"));
}

void MainWindow::clearDevice()
{
    for (QLineEdit *field : { ui->serialNumber, ui->modelNumber, ui->swVersion, ui->hwVersion, ui->deviceHealth })
        field->clear();
    setDeviceClockRunning(false);
    // The field's minimum stands for no time and is drawn as a blank, as set up in the
    // constructor.
    ui->deviceClockDateTimeEdit->setDateTime(ui->deviceClockDateTimeEdit->minimumDateTime());
    ui->configuration->clearValues();
    ui->measurements->clearValues();
    lastPollStatus->clear();
    lastPollStatus->hide();
}

// Writing them is the default: going on without loses what the operator typed.
MainWindowInterface::UnwrittenAnswer MainWindow::askAboutUnwritten(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
    QPushButton *write = box.addButton(tr("Write to EEPROM"), QMessageBox::AcceptRole);
    QPushButton *without = box.addButton(tr("Go on without"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    // Enter therefore writes the values.
    box.setDefaultButton(write);
    box.exec();
    if (box.clickedButton() == write)
        return UnwrittenAnswer::Write;
    // Whatever is neither of the two named buttons counts as Cancel, including a box closed with
    // Escape.
    return box.clickedButton() == without ? UnwrittenAnswer::GoOn : UnwrittenAnswer::Cancel;
}

void MainWindow::setCloseGuard(std::function<bool()> guard)
{
    // Asked by closeEvent(); an empty function removes the guard.
    closeGuard = std::move(guard);
}

// Never squeezed: the other messages give way to it.
void MainWindow::setLinkStatus(const QString &text, bool problem)
{
    linkStatus->setText(text);
    linkStatus->setStyleSheet(problem ? QStringLiteral("QLabel { color : #b35900; }") : QString());
    // Must follow setText(), because the size hint depends on the new text.
    linkStatus->setMinimumWidth(linkStatus->sizeHint().width());
    linkStatus->setVisible(!text.isEmpty());
}

// One line in the status bar, however many lines the fault's text has.
void MainWindow::setFaultStatus(const QString &text)
{
    // simplified() turns line breaks and runs of blanks into single spaces, while the tool tip
    // keeps the text as it came.
    faultStatus->setText(text.simplified());
    faultStatus->setToolTip(text);
    faultStatus->setStyleSheet(QStringLiteral("QLabel { color : red; }"));
    faultStatus->setVisible(!text.isEmpty());
}

void MainWindow::setStorageStatus(const QString &text, bool problem)
{
    storageStatus->setText(text);
    storageStatus->setStyleSheet(problem ? QStringLiteral("QLabel { color : red; }") : QString());
    // setConnected(false) passes an empty text to take the label away.
    storageStatus->setVisible(!text.isEmpty());
}

// Permanent: a temporary message, which the device state is, would cover ordinary widgets.
QLabel *MainWindow::addStatusLabel(const char *name)
{
    // Labels appear in the order in which the constructor adds them and stay hidden until they
    // have something to say.
    auto *label = new QLabel(ui->statusBar);
    label->setObjectName(QString::fromLatin1(name));
    // Texts may quote a device or a server, so markup in them is shown as plain characters.
    label->setTextFormat(Qt::PlainText);
    label->hide();
    ui->statusBar->addPermanentWidget(label);
    return label;
}

void MainWindow::showStatusMessage(const QString &text)
{
    resultStatus->setText(text);
    resultStatus->show();
    // start() begins the six seconds anew: a second message 4 seconds after the first stays until
    // second 10, not 6.
    resultTimer.start();
}

void MainWindow::setDeviceState(MeasurementState state)
{
    QString text;
    // There is no default branch, so a state without a case would leave the text empty and be
    // coloured as not ready.
    switch (state) {
    case MeasurementState::WarmingUp:
        text = tr("Device is warming up");
        break;
    case MeasurementState::Ready:
        text = tr("Device is ready for measurements");
        break;
    case MeasurementState::OverTemperature:
        text = tr("Device temperature is over the specified range");
        break;
    case MeasurementState::NotStabilized:
        text = tr("Device has not stabilized yet");
        break;
    case MeasurementState::HardwareError:
        text = tr("Device has hardware error");
        break;
    }
    // Ready is the one state shown in green. The others, warming up among them, turn both the
    // message and the measured values red.
    const bool ready = state == MeasurementState::Ready;
    showDeviceState(text,
                    ready ? QStringLiteral("QStatusBar { color : green; }")
                          : QStringLiteral("QStatusBar { color : red; }"));
    ui->measurements->setStyleSheet(ready ? QStringLiteral("QTableWidget { color: black}")
                                          : QStringLiteral("QTableWidget { color: red}"));
}

void MainWindow::addPort(const QString &text, const QString &location)
{
    // The location travels as item data; the text may carry a description and is not fit for
    // opening the port.
    ui->serialPorts->addItem(text, location);
}

void MainWindow::setSelectedPortIndex(int index)
{
    ui->serialPorts->setCurrentIndex(index);
}

// Fills the box and selects the preferred port. It expects an empty box, since the index from
// preferredPortIndex() counts from the first system port.
void MainWindow::refreshPortList(const QString &preferredPort)
{
    const int listed = preferredPortIndex(addSystemPorts(), preferredPort);
    const bool typed = addTypedPort();
    // A full path matches an item's data directly. A bare name does not and falls back on listed,
    // moved down by one if a typed path went in at row 0: listed 1 becomes row 2. With no ports at
    // all the result is -1, which selects nothing.
    const int exact = ui->serialPorts->findData(preferredPort);
    setSelectedPortIndex(exact >= 0 ? exact
                                    : std::min(listed + (typed ? 1 : 0), ui->serialPorts->count() - 1));
}

// A path the system does not list, typed by the operator once: first in the list from then on.
bool MainWindow::addTypedPort()
{
    const QString typed = preferences ? preferences->value(typedPortKey()).toString() : QString();
    // A typed path that the system lists by now is not entered twice. The return value tells
    // refreshPortList() whether the rows have shifted.
    if (typed.isEmpty() || ui->serialPorts->findData(typed) >= 0)
        return false;
    ui->serialPorts->insertItem(0, typed, typed);
    return true;
}

// Keeps one path: a newly typed one replaces the last. Ports the system lists are left out, as
// they come back by themselves.
void MainWindow::rememberTypedPort(const QString &port)
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    const bool listed = std::any_of(ports.cbegin(), ports.cend(), [&](const QSerialPortInfo &info) {
        return info.systemLocation() == port;
    });
    if (preferences && !port.isEmpty() && !listed)
        preferences->setValue(typedPortKey(), port);
}

QString MainWindow::typedPortKey()
{
    // One place for the key, so that addTypedPort() and rememberTypedPort() cannot drift apart.
    return QStringLiteral("typed serial port");
}

// Listed by their full paths, so that a typed path reads the same as a listed one; the names are
// returned in list order.
QStringList MainWindow::addSystemPorts()
{
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    // Sorted as text, so COM10 comes before COM2 but after COM1. preferredPortIndex() depends on a
    // name standing behind its own prefix.
    std::sort(ports.begin(), ports.end(),
              [](const QSerialPortInfo &a, const QSerialPortInfo &b) { return a.portName() < b.portName(); });
    QStringList names;
    for (const QSerialPortInfo &port : qAsConst(ports)) {
        const QString text = port.description().isEmpty()
            ? port.systemLocation()
            : QStringLiteral("%1 - %2").arg(port.systemLocation(), port.description());
        addPort(text, port.systemLocation());
        names << port.portName();
    }
    return names;
}

void MainWindow::onPortListOpened()
{
    // Read before clear(), which would lose it. A port that has gone since is put back by
    // selectPort(), so opening the list does not change the choice.
    const QString selected = selectedPortName();
    ui->serialPorts->clear();
    addSystemPorts();
    addTypedPort();
    if (!selected.isEmpty())
        selectPort(selected);
}

int MainWindow::preferredPortIndex(const QStringList &portNames, const QString &preferredPort)
{
    // Searches from the end because one name can be part of another: "COM10" contains both COM1
    // and COM10, and the later, longer one is right. With no match the first row is taken.
    for (int i = portNames.size() - 1; i >= 0; --i) {
        if (preferredPort.contains(portNames.at(i)))
            return i;
    }
    return 0;
}

void MainWindow::selectPort(const QString &location)
{
    int index = ui->serialPorts->findData(location);
    // An unknown location is added at the end, with itself as text, and then selected.
    if (index < 0) {
        addPort(location, location);
        index = ui->serialPorts->count() - 1;
    }
    setSelectedPortIndex(index);
}

void MainWindow::setConfigurationItems(const QVector<ConfigurationItem> &items)
{
    ui->configuration->setItems(items);
}

void MainWindow::setMeasurementTypes(const QVector<MeasurementDefinition> &definitions)
{
    ui->measurements->setMeasurementTypes(definitions);
}

void MainWindow::setPollutantUnitIndex(int index)
{
    ui->unit->setCurrentIndex(index);
    // The combo box signals only when the index changes. This emit also informs listeners when it
    // stays the same; after a change they hear it twice, so their slots must bear a repeat.
    emit pollutantUnitIndexChanged(index);
}

void MainWindow::setTemperatureUnitIndex(int index)
{
    ui->unitTemperature->setCurrentIndex(index);
    emit temperatureUnitIndexChanged(index);
}

void MainWindow::setConnectEnabled(bool enabled)
{
    ui->connectButton->setEnabled(enabled);
}

void MainWindow::setConnecting(const QString &portName)
{
    // From here on a click on the button cancels, until setConnected() ends the attempt through
    // endConnecting().
    connecting = true;
    ui->connectButton->setText(tr("Cancel"));
    ui->actionConnect->setText(tr("Cancel connecting"));
    // The button may have been disabled before, and then the attempt could not be cancelled with
    // it.
    setConnectEnabled(true);
    cancelShortcut->setEnabled(true);
    showDeviceState(tr("Connecting to %1...").arg(portName), QString());
}

void MainWindow::showDeviceState(const QString &text, const QString &styleSheet)
{
    // Stored before showMessage(), which triggers onStatusMessageChanged(). When the state is
    // cleared, the old text would otherwise still be there and be put back.
    deviceStateText = text;
    ui->statusBar->setStyleSheet(styleSheet);
    ui->statusBar->showMessage(text);
}

// A menu entry's status tip, even an empty one, takes the message's place: the state comes back after it.
void MainWindow::onStatusMessageChanged(const QString &text)
{
    // Showing the text signals again, but with a text that is not empty, so this does not loop. An
    // empty state leaves the bar empty.
    if (text.isEmpty() && !deviceStateText.isEmpty())
        ui->statusBar->showMessage(deviceStateText);
}

void MainWindow::showWaitDialog(WaitDialogReason reason, const QString &title, bool determinate)
{
    // Remembered for onWaitDialogCancelled(), which tells the controller what was cancelled.
    waitReason = reason;
    placeWaitDialog(title);
    waitDialog.start(title, determinate);
}

void MainWindow::showProgressWaitDialog(WaitDialogReason reason, const QString &title)
{
    showWaitDialog(reason, title, true);
}

void MainWindow::showBusyWaitDialog(WaitDialogReason reason, const QString &title)
{
    showWaitDialog(reason, title, false);
}

// Centred on the window: the dialog has no parent that the system would centre it on.
void MainWindow::placeWaitDialog(const QString &title)
{
    // A dialog already on screen stays where the operator may have moved it.
    if (waitDialog.isVisible())
        return;
    waitDialog.setWindowTitle(title);
    // The centre is computed from the dialog's size, so the size has to be settled first. With the
    // window's centre at 800, 450 and a dialog of 300 by 100, its corner goes to 651, 401.
    waitDialog.adjustSize();
    waitDialog.move(frameGeometry().center() - waitDialog.rect().center());
}

// Every question stands before something that cannot be taken back: Enter alone must not do it.
bool MainWindow::askYesNo(const QString &title, const QString &text)
{
    return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void MainWindow::setWaitDialogProgress(int percent)
{
    waitDialog.progress(percent);
}

void MainWindow::setWaitDialogNote(const QString &text)
{
    waitDialog.setNote(text);
}

// out serves both ways: its file choices preset the dialog, and an accepted dialog overwrites the
// whole selection. When the operator cancels, out stays untouched.
bool MainWindow::selectMeasurementsToExport(const DeviceDetails &device, LocalStorage *storage,
                                            const QVector<MeasurementDefinition> &definitions,
                                            ExportSelection &out)
{
    ExportMeasurementsToCsvDialog dialog(storage, this);
    // Before fillDevices(), which uses the definitions to name and order the types.
    dialog.setMeasurementDefinitions(definitions);
    dialog.fillDevices();
    // Needs the filled list. It also loads the types and time range of that device, if it is not
    // the one already selected.
    dialog.selectDeviceBySerial(device);
    dialog.setFileChoices(out.utcTimes, out.unitTitles, out.fullPrecision);
    dialog.setLocalOffsets(out.localOffsets);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    out.deviceId = dialog.selectedDeviceId();
    out.measurementTypes = dialog.selectedMeasurementTypes();
    out.from = dialog.fromTime();
    out.to = dialog.toTime();
    out.utcTimes = dialog.utcTimes();
    out.unitTitles = dialog.unitTitles();
    out.fullPrecision = dialog.fullPrecision();
    out.localOffsets = dialog.localOffsets();
    return true;
}

void MainWindow::showGraphDialog(const DeviceDetails &device, LocalStorage *storage,
                                 const QVector<MeasurementDefinition> &definitions, const DisplayUnits &units,
                                 const GraphSettings &settings)
{
    // An open dialog keeps the operator's current choices rather than going back to the saved
    // ones.
    if (graphDialog.isVisible())
        return;
    graphDialog.setDisplayUnits(units);
    graphDialog.setFrom(settings.from);
    graphDialog.setTo(settings.to);
    graphDialog.setMaximum(settings.maximum);
    graphDialog.setMinimum(settings.minimum);
    graphDialog.setManualRange(settings.manualRange);
    graphDialog.setValueRanges(settings.ranges);
    graphDialog.setStorage(storage);
    graphDialog.setMeasurementDefinitions(definitions);
    graphDialog.setShowLatest(settings.showLatest);
    graphDialog.fillDevices();
    graphDialog.selectDeviceBySerial(device);
    // No saved start means no saved range. The device has to be selected by now, as the last day
    // is meant for it.
    if (!settings.from.isValid())
        graphDialog.showLastDay();
    graphDialog.endUpdate();
    graphDialog.applySavedSelection(settings.measurementTypes);
    // Done before show(), so the dialog does not jump. Without a saved geometry it keeps its own
    // size.
    restoreGeometryOf(graphDialog, QStringLiteral("graph dialog geometry"));
    graphDialog.show();
}

void MainWindow::showLog(const QStringList &titles, const QVector<LogValue> &entries, const QString &problem)
{
    logDialog.setLog(titles, entries, problem);
    logDialog.show();
    // The log may still be open behind the main window, where show() alone would not bring it
    // forward.
    logDialog.raise();
    logDialog.activateWindow();
}

void MainWindow::setDeviceClockRunning(bool running)
{
    if (running)
        deviceClockTimer.start();
    else
        deviceClockTimer.stop();
}

// Collects what showGraphDialog() takes in, so that a new field in the settings needs a line in
// both methods.
void MainWindow::readGraphSettings(GraphSettings &out)
{
    out.measurementTypes = graphDialog.selectedTypes();
    out.from = graphDialog.fromTime();
    out.to = graphDialog.toTime();
    out.maximum = graphDialog.maximum();
    out.minimum = graphDialog.minimum();
    out.manualRange = graphDialog.isManualRange();
    out.ranges = graphDialog.valueRanges();
    out.showLatest = graphDialog.isShowLatest();
}

void MainWindow::setDisplayUnits(const DisplayUnits &units)
{
    // The table and the graph must agree on units, so they are changed together.
    ui->measurements->setDisplayUnits(units);
    graphDialog.setDisplayUnits(units);
}

QString MainWindow::selectedPortName()
{
    // A typed path stands for itself; a listed port's text may carry its description.
    const QString text = ui->serialPorts->currentText();
    // Typing in the box can leave the index on the old item, so the index counts only if the text
    // still matches that item.
    const int index = ui->serialPorts->currentIndex();
    if (index >= 0 && text == ui->serialPorts->itemText(index))
        return ui->serialPorts->itemData(index).toString();
    return text.trimmed();
}

void MainWindow::onConnectClicked()
{
    if (connecting) {
        emit cancelConnectClicked();
        return;
    }
    // Read once, so that the path remembered and the path connected to are the same.
    const QString port = selectedPortName();
    rememberTypedPort(port);
    emit connectClicked(port);
}

// Undoes what setConnecting() changed, apart from the status message and the enabled state of the
// button. Harmless when no attempt is under way, as in the constructor.
void MainWindow::endConnecting()
{
    connecting = false;
    cancelShortcut->setEnabled(false);
    ui->connectButton->setText(tr("Connect"));
    ui->actionConnect->setText(connectActionText);
}

void MainWindow::onPollutantUnitChanged(int index)
{
    emit pollutantUnitIndexChanged(index);
}

void MainWindow::onTemperatureUnitChanged(int index)
{
    emit temperatureUnitIndexChanged(index);
}

void MainWindow::onDeviceClockTimer()
{
    // Counts on from the time shown instead of asking the device, so the next setDeviceClock()
    // corrects any drift.
    ui->deviceClockDateTimeEdit->setDateTime(ui->deviceClockDateTimeEdit->dateTime().addSecs(1));
}

void MainWindow::onWaitDialogCancelled()
{
    // The reason is that of the latest showWaitDialog(), also when one wait took over from another
    // without closing the dialog.
    emit waitDialogCancelled(waitReason);
}
