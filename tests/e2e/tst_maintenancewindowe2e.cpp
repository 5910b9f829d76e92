#include "support/windowsession.h"
#include "support/windowsessiontest.h"
#include "ui/waitdialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace
{

constexpr int answerTimeoutMs = 20000;
// A log long enough, and answers slow enough, for a read to be cancelled while it runs.
const QStringList simulatorOptions { "--log-entries", "400", "--latency", "20" };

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
class tst_MaintenanceWindowE2e : public WindowSessionTest
{
    Q_OBJECT

private slots:
    void init();

    void setsClockToUtc();
    void commitsConfigurationOnYes();
    void cancelledLogReadEnablesReadAgain();

private:
    bool answerModal(QWidget *modal) override;

    bool answerYes = false;
    bool cancelWaiting = false;
    int waitDialogsSeen = 0;
};

void tst_MaintenanceWindowE2e::init()
{
    answerYes = false;
    cancelWaiting = false;
    waitDialogsSeen = 0;
    WindowSessionTest::init();
}

// Answers the questions the test expects and follows the wait dialog.
bool tst_MaintenanceWindowE2e::answerModal(QWidget *modal)
{
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        if (!answerYes || !box->standardButtons().testFlag(QMessageBox::Yes))
            return false;
        box->button(QMessageBox::Yes)->click();
        return true;
    }
    if (auto *wait = qobject_cast<WaitDialog *>(modal)) {
        ++waitDialogsSeen;
        if (cancelWaiting)
            wait->findChild<QPushButton *>("cancelButton")->click();
        return true;
    }
    return false;
}

void tst_MaintenanceWindowE2e::setsClockToUtc()
{
    WindowSession s;
    QVERIFY(s.start(simulatorOptions));
    QTRY_VERIFY_WITH_TIMEOUT(s.connected(), answerTimeoutMs);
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
    WindowSession s;
    QVERIFY(s.start(simulatorOptions));
    QTRY_VERIFY_WITH_TIMEOUT(s.connected(), answerTimeoutMs);
    const int sentBefore = s.simulator.received().size();
    answerYes = true;

    s.button("writeToEepromButton")->click();

    QVERIFY(!waitDialog()->isVisible());
    QVERIFY(s.simulator.received().mid(sentBefore).contains("write --really"));
}

void tst_MaintenanceWindowE2e::cancelledLogReadEnablesReadAgain()
{
    WindowSession s;
    QVERIFY(s.start(simulatorOptions));
    QTRY_VERIFY_WITH_TIMEOUT(s.connected(), answerTimeoutMs);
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
