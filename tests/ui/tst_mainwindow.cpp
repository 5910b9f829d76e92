#include "ui/mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void buttonsRaiseSignals_data();
    void buttonsRaiseSignals();
    void setToUtcSynchronisesFirst();
    void preselectsPreferredPort_data();
    void preselectsPreferredPort();
    void listsSystemPortsByName();
    void selectsPortGivenByPath();
    void connectedStateEnablesDeviceControls_data();
    void connectedStateEnablesDeviceControls();
    void keepsEepromControlsHidden();
    void showsDeviceHealth();
    void showsDeviceState_data();
    void showsDeviceState();
    void unitSettersAlwaysNotify();
    void showsDeviceClockInLocalTime();
    void closingCancelsOpenWaitDialog();
    void messageBoxShowsDeviceTextPlainAndFitting_data();
    void messageBoxShowsDeviceTextPlainAndFitting();
};

void tst_MainWindow::buttonsRaiseSignals_data()
{
    QTest::addColumn<QString>("button");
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
    QTest::newRow("Set to UTC") << "syncClockButton"
                                << QStringList { "synchronizeClicked()", "synchronizeClockClicked()" };
    QTest::newRow("Backup") << "backupEepromButton" << QStringList { "backupEepromClicked()" };
    QTest::newRow("Restore") << "restoreEepromButton" << QStringList { "restoreEepromFromBackupClicked()" };
}

void tst_MainWindow::buttonsRaiseSignals()
{
    QFETCH(QString, button);
    QFETCH(QStringList, signalNames);
    MainWindow window;
    window.setConnected(true);

    // A spy on every signal of the window, so a button raising a wrong one is caught too.
    const QMetaObject &meta = MainWindow::staticMetaObject;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    QStringList names;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        names << QString::fromLatin1(method.methodSignature());
        spies.push_back(std::make_unique<QSignalSpy>(&window, ("2" + method.methodSignature()).constData()));
    }
    QCOMPARE(names.size(), 18);

    QPushButton *pushButton = window.findChild<QPushButton *>(button);
    QVERIFY(pushButton);
    pushButton->click();

    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(spies.at(i)->count(), signalNames.contains(names.at(i)) ? 1 : 0);
}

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

void tst_MainWindow::preselectsPreferredPort_data()
{
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<int>("index");
    QTest::newRow("later match wins") << "COM10" << 1;
    QTest::newRow("exact first") << "COM1" << 0;
    QTest::newRow("inside a path") << "\\\\.\\COM2" << 2;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("no match") << "ttyUSB0" << 0;
    QTest::newRow("case differs") << "com2" << 0;
}

void tst_MainWindow::preselectsPreferredPort()
{
    QFETCH(QString, preferred);
    QFETCH(int, index);
    QCOMPARE(MainWindow::preferredPortIndex({ "COM1", "COM10", "COM2" }, preferred), index);
}

void tst_MainWindow::listsSystemPortsByName()
{
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    if (ports.isEmpty())
        QSKIP("no serial ports on this system");
    std::sort(ports.begin(), ports.end(),
              [](const QSerialPortInfo &a, const QSerialPortInfo &b) { return a.portName() < b.portName(); });
    MainWindow window;
    window.refreshPortList(ports.last().systemLocation());
    auto *combo = window.findChild<QComboBox *>("serialPorts");
    QCOMPARE(combo->count(), ports.size());
    for (int i = 0; i < ports.size(); ++i) {
        const QSerialPortInfo &port = ports.at(i);
        QCOMPARE(combo->itemData(i).toString(), port.systemLocation());
        QCOMPARE(combo->itemText(i),
                 port.description().isEmpty() ? port.portName()
                                              : port.description() + " - " + port.portName());
    }
    QCOMPARE(window.selectedPortName(), ports.last().systemLocation());
}

void tst_MainWindow::selectsPortGivenByPath()
{
    MainWindow window;
    QCOMPARE(window.selectedPortName(), QString());
    window.addPort("First", "/dev/ttyA");
    window.addPort("Second", "/dev/ttyB");
    window.selectPort("/dev/ttyB");
    QCOMPARE(window.selectedPortName(), QString("/dev/ttyB"));
    auto *combo = window.findChild<QComboBox *>("serialPorts");
    QCOMPARE(combo->count(), 2);

    window.selectPort("/dev/pts/7");
    QCOMPARE(combo->count(), 3);
    QCOMPARE(window.selectedPortName(), QString("/dev/pts/7"));

    QSignalSpy connects(&window, &MainWindow::connectClicked);
    window.findChild<QPushButton *>("connectButton")->click();
    QCOMPARE(connects.count(), 1);
    QCOMPARE(connects.at(0).at(0).toString(), QString("/dev/pts/7"));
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
    window.statusBar()->showMessage("state");
    window.setConnected(connected);

    const QStringList deviceControls { "configuration", "synchronizeButton", "measurements",
                                       "readLogButton", "eraseLogButton",    "writeToEepromButton",
                                       "deviceHealth",  "syncClockButton",   "loadSettingsButton" };
    for (const QString &name : deviceControls)
        QVERIFY2(window.findChild<QWidget *>(name)->isEnabled() == connected, qPrintable(name));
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
    window.setConnected(true);
    window.setConnected(false);
    for (const char *name : { "eepromLabel", "backupEepromButton", "restoreEepromButton" })
        QVERIFY2(!window.findChild<QWidget *>(name)->isVisible(), name);
    QVERIFY(window.findChild<QWidget *>("syncClockButton")->isVisible());
}

void tst_MainWindow::showsDeviceHealth()
{
    MainWindow window;
    auto *health = window.findChild<QLineEdit *>("deviceHealth");
    window.setDeviceHealth(-1);
    QCOMPARE(health->text(), QString("N/A"));
    window.setDeviceHealth(0);
    QCOMPARE(health->text(), QString("0%"));
    window.setDeviceHealth(85);
    QCOMPARE(health->text(), QString("85%"));
}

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
    window.statusBar()->showMessage("previous");
    window.setDeviceState(MeasurementState(static_cast<MeasurementState::Value>(state)));
    QCOMPARE(window.statusBar()->currentMessage(), text);
    QCOMPARE(window.statusBar()->styleSheet(),
             ready ? QString("QStatusBar { color : green; }") : QString("QStatusBar { color : red; }"));
    QCOMPARE(window.findChild<QWidget *>("measurements")->styleSheet(),
             ready ? QString("QTableWidget { color: black}") : QString("QTableWidget { color: red}"));
}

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

    window.setTemperatureUnitIndex(1);
    QCOMPARE(temperature.count(), 2);
    unitTemperature->setCurrentIndex(0);
    QCOMPARE(temperature.count(), 3);
    QCOMPARE(temperature.last().at(0).toInt(), 0);
}

void tst_MainWindow::showsDeviceClockInLocalTime()
{
    MainWindow window;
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
    window.showBusyWaitDialog(WaitDialogReason::SettingClock, "Setting device clock, please wait");
    QVERIFY(!window.isVisible());
    QVERIFY(cancelled.count() >= 1);
    QCOMPARE(cancelled.first().at(0).value<WaitDialogReason>(), WaitDialogReason::SettingClock);
}

void tst_MainWindow::messageBoxShowsDeviceTextPlainAndFitting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString markup = "Device <b>Evil</b><font size=40>HUGE</font> not supported.";
    QTest::newRow("markup") << markup << markup;
    const QString path = "Unable to save log to file /home/operator/logs/zeltra/site-7/log.csv: No space";
    QTest::newRow("ordinary message") << path << path;
    const QString word(100000, 'M');
    QTest::newRow("one endless word")
        << "Device " + word + " not supported."
        << "Device " + word.left(50) + QChar(0x2026) + word.left(49) + " not supported.";
    QTest::newRow("endless text") << QString("model ").repeated(20000)
                                  << QString("model ").repeated(333) + "m" + QChar(0x2026);
    QTest::newRow("endless lines") << QString("M\n").repeated(10000)
                                   << QString("M\n").repeated(24) + QChar(0x2026);
}

void tst_MainWindow::messageBoxShowsDeviceTextPlainAndFitting()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    MainWindow window;
    QString boxText;
    Qt::TextFormat format = Qt::AutoText;
    QSize size;
    QTimer::singleShot(0, &window, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        boxText = box->text();
        format = box->textFormat();
        size = box->sizeHint();
        box->accept();
    });
    window.showMessageBox(QMessageBox::Critical, text);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(boxText, shown);
    QVERIFY2(size.width() < 1000 && size.height() < 900,
             qPrintable(QString("%1 x %2").arg(size.width()).arg(size.height())));
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
