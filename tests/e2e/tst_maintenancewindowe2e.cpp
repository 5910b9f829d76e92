#include "control/mainwindowcontroller.h"
#include "serial/serialporthandler.h"
#include "serial/serialportqueue.h"
#include "storage/localstoragesqlite.h"
#include "support/fakesettings.h"
#include "support/simulatorprocess.h"
#include "ui/mainwindow.h"
#include "ui/waitdialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{

constexpr int answerTimeoutMs = 20000;

// The window's wait dialog is a window of its own.
WaitDialog *waitDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<WaitDialog *>(widget))
            return dialog;
    }
    return nullptr;
}

} // namespace

// The maintenance operations through the window itself, whose wait dialog runs a modal loop
// in which the controller's other slots run.
struct Session {
    bool start()
    {
        settings.setValue("local storage path", dir.path());
        if (!simulator.start({ "--log-entries", "400", "--latency", "20" }) || !controller.initialize())
            return false;
        window.selectPort(simulator.portPath());
        window.show();
        button("connectButton")->click();
        return QTest::qWaitFor([this] { return button("disconnectButton")->isVisible(); }, answerTimeoutMs);
    }

    QPushButton *button(const char *name) { return window.findChild<QPushButton *>(name); }

    SimulatorProcess simulator;
    QTemporaryDir dir;
    FakeSettings settings;
    QSharedPointer<SerialPortQueue> queue { new SerialPortQueue(nullptr) };
    SerialPortHandler handler { queue };
    LocalStorageSqlite storage;
    MainWindow window;
    MainWindowController controller { &window, &handler, &settings, &storage };
};

class tst_MaintenanceWindowE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void setsClockToUtc();
    void commitsConfigurationOnYes();
    void cancelledLogReadEnablesReadAgain();

private:
    void onModalTimer();

    QTemporaryDir workDir;
    QString originalDir;
    QTimer modalTimer;
    bool answerYes = false;
    bool cancelWaiting = false;
    int waitDialogsSeen = 0;
    QStringList unexpected;
};

void tst_MaintenanceWindowE2e::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(workDir.isValid());
    originalDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path()));
    QVERIFY(QFile::copy(ZELTRA_SAMPLE_CATALOGUE, "settings.xml"));
    modalTimer.setInterval(50);
    connect(&modalTimer, &QTimer::timeout, this, &tst_MaintenanceWindowE2e::onModalTimer);
}

void tst_MaintenanceWindowE2e::init()
{
    answerYes = false;
    cancelWaiting = false;
    waitDialogsSeen = 0;
    unexpected.clear();
    modalTimer.start();
}

void tst_MaintenanceWindowE2e::cleanup()
{
    modalTimer.stop();
    QCOMPARE(unexpected, QStringList());
}

void tst_MaintenanceWindowE2e::cleanupTestCase()
{
    QDir::setCurrent(originalDir);
}

// Answers the questions the test expects; any other box or dialog fails it.
void tst_MaintenanceWindowE2e::onModalTimer()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        if (answerYes && box->standardButtons().testFlag(QMessageBox::Yes)) {
            box->button(QMessageBox::Yes)->click();
            return;
        }
        unexpected << box->text();
        box->reject();
    } else if (auto *wait = qobject_cast<WaitDialog *>(modal)) {
        ++waitDialogsSeen;
        if (cancelWaiting)
            wait->findChild<QPushButton *>("cancelButton")->click();
    } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        unexpected << dialog->windowTitle();
        dialog->reject();
    }
}

void tst_MaintenanceWindowE2e::setsClockToUtc()
{
    Session s;
    QVERIFY(s.start());
    const int sentBefore = s.simulator.received().size();

    // Returns once the clock read of the synchronisation has closed the busy dialog.
    s.button("syncClockButton")->click();
    QVERIFY(!waitDialog()->isVisible());

    const auto sent = [&] { return s.simulator.received().mid(sentBefore); };
    QTRY_VERIFY_WITH_TIMEOUT(sent().contains("\r\ndate 20"), answerTimeoutMs);
    // The time set is committed.
    QTRY_VERIFY_WITH_TIMEOUT(sent().indexOf("write --really") > sent().indexOf("\r\ndate 20"),
                             answerTimeoutMs);
}

void tst_MaintenanceWindowE2e::commitsConfigurationOnYes()
{
    Session s;
    QVERIFY(s.start());
    const int sentBefore = s.simulator.received().size();
    answerYes = true;

    s.button("writeToEepromButton")->click();

    QVERIFY(!waitDialog()->isVisible());
    QVERIFY(s.simulator.received().mid(sentBefore).contains("write --really"));
}

void tst_MaintenanceWindowE2e::cancelledLogReadEnablesReadAgain()
{
    Session s;
    QVERIFY(s.start());
    cancelWaiting = true;

    s.button("readLogButton")->click();

    QVERIFY(waitDialogsSeen > 0);
    QVERIFY(!waitDialog()->isVisible());
    QVERIFY(s.button("readLogButton")->isEnabled());
    // Nothing of the dropped read is left to finish, so no file dialog can come up.
    QVERIFY(!s.queue->hasJob(JobReadLogValue));
}

QTEST_MAIN(tst_MaintenanceWindowE2e)
#include "tst_maintenancewindowe2e.moc"
