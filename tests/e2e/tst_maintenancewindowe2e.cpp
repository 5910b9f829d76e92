// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/eventloopwait.h"
#include "support/windowsession.h"
#include "support/windowsessiontest.h"
#include "ui/configurationeditor.h"
#include "ui/logviewdialog.h"
#include "ui/waitdialog.h"

#include "support/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

#include <functional>

namespace
{

// Runs clock, configuration, log, EEPROM and firmware operations through the real window,
// including cancels, stops, lost connections and refusals. A test sets its flags and callbacks,
// then clicks a button or triggers an action. While that call sits in a modal loop, answerModal()
// is given the open dialogs and acts on those settings. What it saw is kept in fields such as
// stopQuestions and waitDialogsSeen, which the test checks along with the simulator's traffic and
// dumps. The settings must be in place before the operation starts, and init() clears them for the
// next test.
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
    // Callers use the result without a check, so they may ask only while a session's window
    // exists.
    return nullptr;
}

QByteArray firmwareImage(int size)
{
    // The bytes run 3, 10, 17 and so on, wrapping at 256. The step is odd, so no value comes back
    // within 256 bytes, and pieces that are lost or swapped nearby change the image.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

QByteArray eepromBackup()
{
    QByteArray file;
    // QDataStream puts a four-byte big-endian length before the array, the layout a backup file
    // has. The image is one repeated byte, so a block already restored can be told from the rest
    // by its content alone.
    QDataStream stream(&file, QIODevice::WriteOnly);
    stream << QByteArray(65536, '\x5a');
    return file;
}

// The reads the device took that it has not answered yet ("show unit" answers in lines of its own).
int unanswered(const SimulatorProcess &sim)
{
    const QByteArray received = sim.received();
    // QByteArray::count() counts overlapping matches, which is needed here: the line end that
    // closes one command also opens the match of the next. With three show commands, one of them
    // show unit, and one answer, 3 - 1 - 1 leaves 1 open.
    return received.count("\r\nshow ") - received.count("\r\nshow unit\r\n") - sim.sent().count("show: ");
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
    void cancelledLogReadEnablesReadAgain_data();
    void cancelledLogReadEnablesReadAgain();
    void logReadLeavesLaterWorkAlone();
    void logEntryThatKeepsFailingEndsRead();
    void lostLineEndsOperation_data();
    void lostLineEndsOperation();
    void serviceRestoreReadsImageBack();
    void restoreAsksNamingDevice();
    void stoppingRestoreAsksAndTellsBlocks_data();
    void stoppingRestoreAsksAndTellsBlocks();
    void firmwareAfterDisconnectWaitsForManualRestart();
    void refusedFirmwareLeavesWindowDisconnected();
    void deviceStateOutlastsMenuOperation_data();
    void deviceStateOutlastsMenuOperation();
    void eraseLogIsNotTheDefaultAnswer();
    void editedValueIsMarkedUntilWritten();
    void stoppingFirmwareUpdateAsksAndTellsState_data();
    void stoppingFirmwareUpdateAsksAndTellsState();

private:
    // Returns true when the dialog was dealt with here and false when it was not one this test
    // expects.
    bool answerModal(QWidget *modal) override;

    bool answerYes = false;
    bool cancelWaiting = false;
    bool escapeWaiting = false;
    // The operator's Enter on a question: its default button.
    bool enterOnQuestions = false;
    QStringList defaultAnswers;
    // "Stop the …?" questions, each with its default button, and the answer they get.
    QStringList stopQuestions;
    bool stopAnswer = false;
    // Counts the looks at an open wait dialog, not the dialogs: one that stays open is counted
    // again at each look.
    int waitDialogsSeen = 0;
    // Runs at each look at the open wait dialog.
    std::function<void(WaitDialog *)> whileWaiting;
    // Answers the other questions, when set.
    std::function<void(QMessageBox *)> whileQuestion;
};

void tst_MaintenanceWindowE2e::init()
{
    // All tests and data rows share this one object, so each setting would otherwise carry over.
    // The two callbacks matter most: they capture a test's locals by reference, and those are gone
    // when it returns.
    answerYes = false;
    cancelWaiting = false;
    escapeWaiting = false;
    enterOnQuestions = false;
    defaultAnswers.clear();
    stopQuestions.clear();
    stopAnswer = false;
    waitDialogsSeen = 0;
    whileWaiting = nullptr;
    whileQuestion = nullptr;
    // This init() takes the place of the base class's own, which therefore has to be called from
    // here.
    WindowSessionTest::init();
}

// Answers the questions the test expects and follows the wait dialog.
bool tst_MaintenanceWindowE2e::answerModal(QWidget *modal)
{
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        // Tested before answerYes, because that flag agrees to start an operation and must not
        // also agree to stop it. stopAnswer alone decides here.
        if (box->text().startsWith("Stop the ")) {
            stopQuestions << box->text() + " [" + box->defaultButton()->text() + "]";
            box->button(stopAnswer ? QMessageBox::Yes : QMessageBox::No)->click();
            return true;
        }
        // The box's text and default button are noted before Return is pressed, since the key
        // closes the box. What follows is then the effect of the default button and not of a
        // chosen one.
        if (enterOnQuestions && box->standardButtons().testFlag(QMessageBox::Yes)) {
            messages << box->text();
            defaultAnswers << (box->defaultButton() ? box->defaultButton()->text() : QString());
            QTest::keyClick(box, Qt::Key_Return);
            return true;
        }
        if (whileQuestion && box->standardButtons().testFlag(QMessageBox::Yes)) {
            whileQuestion(box);
            return true;
        }
        // Only questions with a Yes button are agreed to. A plain message, or a question that the
        // test did not announce, is turned down here.
        if (!answerYes || !box->standardButtons().testFlag(QMessageBox::Yes))
            return false;
        box->button(QMessageBox::Yes)->click();
        return true;
    }
    if (auto *wait = qobject_cast<WaitDialog *>(modal)) {
        ++waitDialogsSeen;
        // Escape wins if both flags are set. The callback below runs in either case, after the key
        // or click.
        if (escapeWaiting)
            QTest::keyClick(wait, Qt::Key_Escape);
        else if (cancelWaiting)
            wait->findChild<QPushButton *>("cancelButton")->click();
        if (whileWaiting)
            whileWaiting(wait);
        return true;
    }
    return false;
}

void tst_MaintenanceWindowE2e::setsClockToUtc()
{
    WindowSession s;
    QVERIFY(s.start(simulatorOptions));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    // Marks where the traffic stands now, so that commands sent while connecting cannot satisfy
    // the checks below.
    const int sentBefore = s.simulator.received().size();

    // Returns once the clock read of the synchronisation has closed the busy dialog.
    s.button("syncClockButton")->click();
    QVERIFY(!waitDialog()->isVisible());

    const auto sent = [&] { return s.simulator.received().mid(sentBefore); };
    // The date has to be found before the next check compares positions: indexOf() gives -1 for an
    // absent text, so a commit without any date before it would count as coming later.
    QVERIFY(EventLoopWait::until([&] { return sent().contains("\r\ndate 20"); }, answerTimeoutMs));
    // The time set is committed.
    QVERIFY(EventLoopWait::until(
        [&] { return sent().indexOf("write --really") > sent().indexOf("\r\ndate 20"); }, answerTimeoutMs));
    // Told once the clock has been read back.
    const auto *told = s.window.findChild<QLabel *>("resultStatus");
    QVERIFY(
        EventLoopWait::until([&] { return told->text().startsWith("Clock set to 20"); }, answerTimeoutMs));
}

void tst_MaintenanceWindowE2e::commitsConfigurationOnYes()
{
    WindowSession s;
    QVERIFY(s.start(simulatorOptions));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    const int sentBefore = s.simulator.received().size();
    answerYes = true;

    // The click returns only after the question has been answered and the wait dialog has closed,
    // so the traffic and the result can be checked at once.
    s.button("writeToEepromButton")->click();

    QVERIFY(!waitDialog()->isVisible());
    QVERIFY(s.simulator.received().mid(sentBefore).contains("write --really"));
    QCOMPARE(s.window.findChild<QLabel *>("resultStatus")->text(), QString("Configuration written to EEPROM"));
}

void tst_MaintenanceWindowE2e::cancelledLogReadEnablesReadAgain_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("cancel button") << false;
    QTest::newRow("escape") << true;
}

void tst_MaintenanceWindowE2e::cancelledLogReadEnablesReadAgain()
{
    QFETCH(bool, escape);
    WindowSession s;
    QVERIFY(s.start(simulatorOptions));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    (escape ? escapeWaiting : cancelWaiting) = true;

    // answerModal() cancels from inside this click, which returns when the modal loop has ended.
    s.button("readLogButton")->click();

    // Makes sure that a wait dialog did come up; without one there was nothing to cancel and the
    // checks below would prove little.
    QVERIFY(waitDialogsSeen > 0);
    QVERIFY(!waitDialog()->isVisible());
    QVERIFY(s.button("readLogButton")->isEnabled());
    // Nothing of the dropped read is left to finish, so no file dialog can come up.
    QVERIFY(!s.queue->hasJob(JobReadLogValue));

    // A new read starts from the beginning.
    const int sentBefore = s.simulator.received().size();
    // The cancel flag is still set, so this read is cancelled too and the click returns soon.
    // Asking for the entry count again is enough to show that it began anew.
    s.button("readLogButton")->click();
    QVERIFY(s.simulator.received().mid(sentBefore).contains("log --count"));
}

void tst_MaintenanceWindowE2e::logReadLeavesLaterWorkAlone()
{
    WindowSession s;
    QVERIFY(s.start());
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    s.button("readLogButton")->click();
    QVERIFY(!waitDialog()->isVisible());
    QVERIFY(EventLoopWait::until([&] { return s.window.findChild<LogViewDialog *>()->isVisible(); }));

    // The clock read of the synchronisation closes the dialog once more, long after the read.
    QSignalSpy read(&s.handler, &SerialPortHandlerInterface::dataRead);
    auto *clock = s.window.findChild<QDateTimeEdit *>("deviceClockDateTimeEdit");
    const QDateTime longAgo(QDate(2001, 1, 1), QTime(0, 0));
    // A date the device cannot report, put in as a marker: the year moves past 2001 only when a
    // clock read fills the field again.
    clock->setDateTime(longAgo);
    // Counts the polls stored for the first device within a day either side of now, asking the
    // database anew at each call.
    const auto storedPolls = [&] {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        return s.storage.loadMeasurements(now.addDays(-1), now.addDays(1), s.storage.loadDevices().at(0).id)
            .size();
    };
    const int storedBefore = storedPolls();
    s.button("synchronizeButton")->click();
    // Polls at once instead of waiting for the interval. The timer's timeout is a private signal,
    // which other code cannot emit directly, so it is invoked by name.
    QVERIFY(QMetaObject::invokeMethod(s.controller.findChild<QTimer *>("measurementTimer"), "timeout"));

    // The result of the wait is left unused on purpose: the comparison below repeats the condition
    // and prints both values when it fails.
    EventLoopWait::until([&] { return storedPolls() == storedBefore + 1; }, answerTimeoutMs);
    QCOMPARE(storedPolls(), storedBefore + 1);
    QVERIFY(clock->dateTime().date().year() > 2001);
    // Every setting must have been read back: had closing the dialog dropped the queued reads,
    // some aliases would be absent here.
    QStringList names;
    for (const QList<QVariant> &arguments : qAsConst(read))
        names << arguments.at(0).toString();
    for (const QString &alias : s.window.configurationAliases())
        QVERIFY2(names.contains(alias), qPrintable(alias));
    EventLoopWait::until([&] { return unanswered(s.simulator) == 0; });
    QCOMPARE(unanswered(s.simulator), 0);
    // The poll was asked for last, so its command must also be the last that the device took, with
    // nothing cut off before it.
    QVERIFY(s.simulator.received().endsWith("\r\nshow meas\r\n"));
}

void tst_MaintenanceWindowE2e::logEntryThatKeepsFailingEndsRead()
{
    WindowSession s;
    QVERIFY(s.start({ "--bad-entry", "5" }));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    const QString saved = s.dir.filePath("partial.csv");
    fileAnswers << saved;

    s.button("readLogButton")->click();

    QVERIFY(!waitDialog()->isVisible());
    QVERIFY(s.button("readLogButton")->isEnabled());
    // The early end is told in the log dialog's summary and not in a message box.
    QVERIFY(messages.isEmpty());
    auto *log = s.window.findChild<LogViewDialog *>();
    QVERIFY(EventLoopWait::until([&] { return log->isVisible(); }));
    const QString told = log->findChild<QLabel *>("logSummary")->text();
    QVERIFY2(told.startsWith("The read ended after 4 entries: Log entry 5 of 24 could not be read"),
             qPrintable(told));
    log->findChild<QPushButton *>("saveLogButton")->click();
    // The titles and the four entries before the one that failed.
    QCOMPARE(TestFiles::readAll(saved).count('\n'), 5);
    QVERIFY(!s.queue->hasJob(JobReadLogValue));
}

void tst_MaintenanceWindowE2e::lostLineEndsOperation_data()
{
    // The object name of the button that starts the operation, and the start of the message
    // expected when the connection goes.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("failed");
    QTest::newRow("log read") << "readLogButton"
                              << "Reading the log failed.";
    QTest::newRow("backup") << "backupEepromButton"
                            << "Backing up the EEPROM failed.";
    QTest::newRow("restore") << "restoreEepromButton"
                             << "Restoring the EEPROM backup failed.";
    QTest::newRow("firmware update") << "updateFirmwareButton"
                                     << "The firmware update failed.";
    QTest::newRow("profile") << "loadSettingsButton"
                             << "Loading the configuration profile failed.";
}

void tst_MaintenanceWindowE2e::lostLineEndsOperation()
{
    QFETCH(QString, operation);
    QFETCH(QString, failed);
    WindowSession s;
    QVERIFY(s.start(simulatorOptions));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    answerYes = true;
    collectMessages = true;
    const QString file = s.dir.filePath("chosen");
    // Only the operations that read a file need one with valid content; the log read and the
    // backup get just a name to write to.
    if (operation == "restoreEepromButton")
        QVERIFY(TestFiles::writeFile(file, eepromBackup()));
    if (operation == "updateFirmwareButton")
        QVERIFY(TestFiles::writeFile(file, firmwareImage(1000)));
    if (operation == "loadSettingsButton")
        QVERIFY(TestFiles::writeFile(file,
                                     "site=Hill 7\noperator=Kim\nmeas_interval=30\nlog_interval=5\n"
                                     "averaging=10\naltitude=120\ntemp_offset=0.5\nco2_gain=1.1\n"));
    fileAnswers << file;
    // Noted while the simulator still runs, as the message must name the port after it has gone.
    const QString port = s.simulator.portPath();
    // Ends the simulator under the running operation. The check of the port keeps later looks from
    // stopping it again once the window has closed its side.
    whileWaiting = [&](WaitDialog *) {
        if (s.queue->serialPort()->isOpen())
            s.simulator.stop();
    };

    s.button(operation.toLatin1())->click();

    QVERIFY(!waitDialog()->isVisible());
    EventLoopWait::until([&] { return messages.size() == 1; }, answerTimeoutMs);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).startsWith(failed + " The connection on " + port + " was lost"),
             qPrintable(messages.at(0)));
    // The window's display and the handler must agree that the connection has ended.
    QVERIFY(!s.connected());
    QVERIFY(!s.handler.isConnected());
}

void tst_MaintenanceWindowE2e::serviceRestoreReadsImageBack()
{
    WindowSession s;
    QVERIFY(s.start());
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    answerYes = true;
    collectMessages = true;
    const QString file = s.dir.filePath("backup.dat");
    QVERIFY(TestFiles::writeFile(file, eepromBackup()));
    fileAnswers << file;

    // Started from the menu action, not from the button that the lost connection test uses.
    s.window.findChild<QAction *>("actionEepromRestore")->trigger();

    EventLoopWait::until(
        [&] {
            return messages
                == QStringList { "The EEPROM was restored from " + file
                                 + " and read back: the device now holds exactly the file." };
        },
        answerTimeoutMs);
    QCOMPARE(messages,
             QStringList { "The EEPROM was restored from " + file
                           + " and read back: the device now holds exactly the file." });
    // Every block was asked for again after it was written.
    const QByteArray received = s.simulator.received();
    QVERIFY(received.lastIndexOf("eeprom --read_block") > received.lastIndexOf("eeprom --write_block"));
    QVERIFY(s.simulator.stop());
    // The whole image must be the backup's one repeated byte, read after the stop so that it is
    // final.
    QVERIFY(s.simulator.dump("eeprom.bin") == QByteArray(65536, '\x5a'));
}

// The question names what is overwritten, and Enter alone does not do it.
void tst_MaintenanceWindowE2e::restoreAsksNamingDevice()
{
    WindowSession s;
    QVERIFY(s.start());
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    const QString file = s.dir.filePath("backup.dat");
    QVERIFY(TestFiles::writeFile(file, eepromBackup()));
    fileAnswers << file;
    QStringList asked;
    // Return is the operator's Enter and presses whatever button is the default, so the box closes
    // without the test choosing an answer.
    whileQuestion = [&](QMessageBox *box) {
        asked << box->text() << box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Return);
    };

    s.window.findChild<QAction *>("actionEepromRestore")->trigger();

    // The text must name the file, the serial number and the port. The ampersand in the button's
    // text marks its shortcut key.
    QCOMPARE(asked, QStringList({ "Restore " + file + " to the device " + s.field("serialNumber") + " on "
                                      + s.simulator.portPath() + "? Its whole EEPROM will be overwritten.",
                                  "&No" }));
    QVERIFY(s.simulator.stop());
    QVERIFY(!s.simulator.received().contains("eeprom --write_block"));
}

void tst_MaintenanceWindowE2e::stoppingRestoreAsksAndTellsBlocks_data()
{
    // How the operator tries to end the wait, and whether the question that follows is answered
    // with Yes.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("stop");
    QTest::newRow("cancel, stopped") << "cancel" << true;
    QTest::newRow("escape, stopped") << "escape" << true;
    QTest::newRow("window closed, stopped") << "close" << true;
    QTest::newRow("window closed, kept going") << "close" << false;
    QTest::newRow("cancel, kept going") << "cancel" << false;
}

void tst_MaintenanceWindowE2e::stoppingRestoreAsksAndTellsBlocks()
{
    QFETCH(QString, how);
    QFETCH(bool, stop);
    WindowSession s;
    // The added latency stretches the restore, so that most of the 1024 blocks are still to go
    // when the question comes.
    QVERIFY(s.start({ "--latency", "2" }));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    answerYes = true;
    collectMessages = true;
    stopAnswer = stop;
    const QString file = s.dir.filePath("backup.dat");
    QVERIFY(TestFiles::writeFile(file, eepromBackup()));
    fileAnswers << file;
    bool stopped = false;
    whileWaiting = [&](WaitDialog *wait) {
        // Waits for 20 write commands, so that there is a partly written EEPROM to tell of. The
        // flag lets this happen once; otherwise a restore that is kept going would be asked about
        // again at the next look.
        if (stopped || s.simulator.received().count("eeprom --write_block") < 20)
            return;
        stopped = true;
        // Outside the look's timer, which does not fire again while the question is open.
        QTimer::singleShot(0, wait, [wait, how] {
            if (how == "escape")
                QTest::keyClick(wait, Qt::Key_Escape);
            else if (how == "close")
                wait->windowHandle()->close();
            else
                wait->findChild<QPushButton *>("cancelButton")->click();
        });
    };

    s.window.findChild<QAction *>("actionEepromRestore")->trigger();

    EventLoopWait::until([&] { return messages.size() == 1; }, answerTimeoutMs);
    QCOMPARE(messages.size(), 1);
    // Exactly one question may have been asked, naming the consequence and with No as its default.
    QCOMPARE(stopQuestions, QStringList { "Stop the restore? The EEPROM will be left partly written. [&No]" });
    QVERIFY(!waitDialog()->isVisible());
    // With No the restore must run to its end as if nothing had been asked.
    if (!stop) {
        QCOMPARE(messages.at(0), "The EEPROM was restored from " + file
                                     + " and read back: the device now holds exactly the file.");
        return;
    }
    // The fixed words are escaped, so that dots and the characters of the file's path match
    // literally. Only the number of blocks is captured.
    QRegExp told(QRegExp::escape("The restore was stopped after ") + "(\\d+)"
                 + QRegExp::escape(" of 1024 blocks: the EEPROM of " + s.field("serialNumber")
                                   + " is partly written. Restore it again from " + file
                                   + " before the device is used."));
    // Besides checking the text, the match fills the capture that cap(1) reads below.
    QVERIFY2(told.exactMatch(messages.at(0)), qPrintable(messages.at(0)));
    QVERIFY(s.simulator.stop());
    // The blocks told are those the device confirmed; the one on the line when it stopped may follow.
    const QByteArray eeprom = s.simulator.dump("eeprom.bin");
    // Counts the restored blocks from the start of the image up to the first that does not hold
    // the backup's byte.
    int written = 0;
    while (written < 1024 && eeprom.mid(written * 64, 64) == QByteArray(64, '\x5a'))
        ++written;
    // Told 25 blocks, the device may hold 25 or 26. Fewer would mean a block was reported that
    // never arrived, and 1024 would mean that the restore was not stopped at all.
    const int confirmed = told.cap(1).toInt();
    QVERIFY2(written < 1024 && confirmed >= 20 && written - confirmed >= 0 && written - confirmed <= 1,
             qPrintable(told.cap(1) + " of " + QString::number(written)));
}

void tst_MaintenanceWindowE2e::firmwareAfterDisconnectWaitsForManualRestart()
{
    WindowSession s;
    QVERIFY(s.start({ "--boot-window", "3000" }));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    s.button("disconnectButton")->click();
    // The port closes some time after the click, and the update has to start with it closed.
    QVERIFY(EventLoopWait::until([&] { return !s.queue->serialPort()->isOpen(); }));
    QVERIFY(!s.handler.isConnected());

    answerYes = true;
    collectMessages = true;
    const QByteArray image = firmwareImage(1000);
    QVERIFY(TestFiles::writeFile(s.dir.filePath("fw.bin"), image));
    fileAnswers << s.dir.filePath("fw.bin");
    // Holds each window title of the wait dialog once per change, in the order shown.
    QStringList titles;
    QString shown;
    whileWaiting = [&](WaitDialog *wait) {
        if (titles.isEmpty() || titles.last() != wait->windowTitle())
            titles << wait->windowTitle();
        // The operator's restart, as asked.
        if (titles.size() == 1 && titles.at(0) == "Please reboot the device manually") {
            // The text is taken before the power cycle, because the dialog moves on once the boot
            // loader answers.
            shown = wait->findChild<QLabel *>("message")->text();
            QVERIFY(s.simulator.powerCycle());
        }
    };
    const int sentBefore = s.simulator.received().size();

    s.button("updateFirmwareButton")->click();

    // value(0) gives an empty string when no title was seen, so the check fails instead of reading
    // out of range.
    QCOMPARE(titles.value(0), QString("Please reboot the device manually"));
    QCOMPARE(shown, "Please reboot the device manually\nWaiting up to 15 minutes for the boot loader on "
                        + s.handler.portName() + ": switch the device off and on");
    QVERIFY(!waitDialog()->isVisible());
    EventLoopWait::until([&] { return messages == QStringList { "Firmware updated" }; }, answerTimeoutMs);
    QCOMPARE(messages, QStringList { "Firmware updated" });
    // No restart command on a port where nothing was identified; the image after the boot prompt.
    const QByteArray sent = s.simulator.received().mid(sentBefore);
    QVERIFY(!sent.contains("reboot"));
    QVERIFY(sent.endsWith(image));
    QVERIFY(s.simulator.stop());
    QVERIFY(s.simulator.dump("firmware.bin") == image);
}

void tst_MaintenanceWindowE2e::refusedFirmwareLeavesWindowDisconnected()
{
    WindowSession s;
    // The option counts pieces from zero and the message from one: the 320 bytes go in 20 pieces
    // of 16, piece 3 is told as the fourth, and three had been accepted before it.
    QVERIFY(s.start({ "--refuse-piece", "3", "--reset-delay", "200", "--boot-window", "3000" }));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    answerYes = true;
    collectMessages = true;
    QVERIFY(TestFiles::writeFile(s.dir.filePath("fw.bin"), firmwareImage(320)));
    fileAnswers << s.dir.filePath("fw.bin");

    s.button("updateFirmwareButton")->click();

    EventLoopWait::until([&] { return messages.size() == 1; }, answerTimeoutMs);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0), QString("Firmware update failed: The device refused piece 4 of 20.\n\nThe device is "
                                     "left with an incomplete image (3 of 20 pieces) and must be updated again "
                                     "before it runs: start the update again and switch the device off and on "
                                     "when asked."));
    // The polls stopped for the update, so the window must not show a connected device.
    QVERIFY(!s.connected());
    QVERIFY(!s.controller.findChild<QTimer *>("measurementTimer")->isActive());
    // The button comes back some time after the message, so it is awaited before it is clicked.
    QVERIFY(EventLoopWait::until([&] { return s.button("connectButton")->isEnabled(); }));

    // Connected again, the device that still answers is polled again.
    s.button("connectButton")->click();
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    QVERIFY(s.controller.findChild<QTimer *>("measurementTimer")->isActive());
}

void tst_MaintenanceWindowE2e::deviceStateOutlastsMenuOperation_data()
{
    // The object name of the menu entry that starts the operation.
    QTest::addColumn<QString>("operation");
    QTest::newRow("backup") << "actionEepromBackup";
    QTest::newRow("restore") << "actionEepromRestore";
    QTest::newRow("log read") << "actionReadLog";
}

// Chosen from the menu, the only way to the backup: the entries' status tips pass over the
// status bar on the way.
void tst_MaintenanceWindowE2e::deviceStateOutlastsMenuOperation()
{
    QFETCH(QString, operation);
    WindowSession s;
    QVERIFY(s.start());
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    const QString ready("Device is ready for measurements");
    // The ready text has to be there before the operation, or its presence afterwards would not
    // show that it lasted.
    EventLoopWait::until([&] { return s.window.statusBar()->currentMessage() == ready; }, answerTimeoutMs);
    QCOMPARE(s.window.statusBar()->currentMessage(), ready);
    answerYes = true;
    collectMessages = true;
    const QString file = s.dir.filePath(operation == "actionReadLog" ? "log.csv" : "backup.dat");
    if (operation == "actionEepromRestore")
        QVERIFY(TestFiles::writeFile(file, eepromBackup()));
    fileAnswers << file;
    auto *action = s.window.findChild<QAction *>(operation);
    // The first widget the action was added to must be its menu. An action without any gives null
    // here, which the next check catches.
    auto *menu = qobject_cast<QMenu *>(action->associatedWidgets().value(0));
    QVERIFY(menu);
    // popup() returns at once, where exec() would block. Making the entry active and closing the
    // menu sends its status tip through the status bar, as a pointer passing over it would.
    menu->popup(s.window.geometry().center());
    menu->setActiveAction(action);
    menu->close();

    action->trigger();

    QVERIFY(EventLoopWait::until([&] { return !waitDialog()->isVisible(); }, answerTimeoutMs));
    // A log read ends with its table open, and the file is asked for only when its save button is
    // clicked.
    if (operation == "actionReadLog") {
        auto *log = s.window.findChild<LogViewDialog *>();
        QVERIFY(EventLoopWait::until([&] { return log->isVisible(); }));
        log->findChild<QPushButton *>("saveLogButton")->click();
    }
    // Makes sure the operation got as far as asking for its file, so the status text is checked
    // after real work.
    QVERIFY(EventLoopWait::until([&] { return fileAnswers.isEmpty(); }, answerTimeoutMs));
    QCOMPARE(s.window.statusBar()->currentMessage(), ready);
}

void tst_MaintenanceWindowE2e::eraseLogIsNotTheDefaultAnswer()
{
    WindowSession s;
    QVERIFY(s.start());
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    // Has answerModal() press Return on the question and note which button was the default.
    enterOnQuestions = true;

    s.button("eraseLogButton")->click();

    QCOMPARE(messages, QStringList { "Are you sure you want to clear the log?" });
    QCOMPARE(defaultAnswers, QStringList { "&No" });
    // The refusal must leave no trace: no erase job waits in the queue, and the device was sent no
    // command.
    QVERIFY(!s.queue->hasJob(JobEraseLog));
    QVERIFY(!s.simulator.received().contains("log --erase"));
}

// Typed into the window's editor as the operator does, then Return.
static void typeValue(ConfigurationEditor *editor, const QString &alias, const QString &text)
{
    // Rows follow the order of aliases(), and column 2 holds the value. The alias must be a known
    // one: indexOf() gives -1 for another, and item() then returns null.
    QTableWidgetItem *cell = editor->item(editor->aliases().indexOf(alias), 2);
    editor->editItem(cell);
    // The field of an earlier edit may wait for its deletion, hidden.
    QLineEdit *field = nullptr;
    for (QLineEdit *candidate : editor->viewport()->findChildren<QLineEdit *>())
        if (candidate->isVisible())
            field = candidate;
    // A failed check here leaves only this helper: the failure is recorded, but the calling test
    // goes on.
    QVERIFY(field);
    // The field opens with the old value, which the typing must replace and not extend.
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    EventLoopWait::until([&] { return cell->text() == text; });
    QCOMPARE(cell->text(), text);
}

void tst_MaintenanceWindowE2e::editedValueIsMarkedUntilWritten()
{
    WindowSession s;
    QVERIFY(s.start());
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    // The editing field counts as visible only in a window that is shown, and typeValue() looks
    // for a visible one.
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    auto *editor = s.window.findChild<ConfigurationEditor *>("configuration");
    QTableWidgetItem *cell = editor->item(editor->aliases().indexOf("averaging"), 2);
    // The cell stays empty until the device's setting has been read. Typing waits for that, so
    // that the first read cannot replace the typed value.
    QVERIFY(EventLoopWait::until([&] { return !cell->text().isEmpty(); }, answerTimeoutMs));
    const auto *told = s.window.findChild<QLabel *>("resultStatus");

    // Over the maximum of 60: kept as typed, and never sent.
    typeValue(editor, "averaging", "99");
    QCOMPARE(cell->foreground().color(), QColor(Qt::red));
    QVERIFY(!s.simulator.received().contains("set averaging"));

    typeValue(editor, "averaging", "42");
    EventLoopWait::until([&] { return told->text() == QString("averaging set to 42"); }, answerTimeoutMs);
    QCOMPARE(told->text(), QString("averaging set to 42"));
    QVERIFY(s.simulator.received().contains("set averaging=42"));
    // Italics and the tool tip mark a value that the device has but its EEPROM does not.
    QVERIFY(cell->font().italic());
    QVERIFY2(cell->toolTip().contains("Sent, not yet written to EEPROM"), qPrintable(cell->toolTip()));

    answerYes = true;
    s.button("writeToEepromButton")->click();
    EventLoopWait::until([&] { return told->text() == QString("Configuration written to EEPROM"); },
                         answerTimeoutMs);
    QCOMPARE(told->text(), QString("Configuration written to EEPROM"));
    // Writing the configuration must take both marks away again.
    QVERIFY(!cell->font().italic());
    QVERIFY(!cell->toolTip().contains("Sent"));
}

void tst_MaintenanceWindowE2e::stoppingFirmwareUpdateAsksAndTellsState_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("stopped") << true;
    QTest::newRow("kept going") << false;
}

void tst_MaintenanceWindowE2e::stoppingFirmwareUpdateAsksAndTellsState()
{
    QFETCH(bool, stop);
    WindowSession s;
    // Paced, the 250 pieces last over 6 s on any machine: the question comes while most are still to go.
    QVERIFY(s.start({ "--reset-delay", "200", "--boot-window", "3000", "--piece-pace", "25" }));
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    // The version before the update, so that the different one at the end shows that the window
    // read it afresh.
    QCOMPARE(s.field("swVersion"), QString("2.4.1"));
    answerYes = true;
    collectMessages = true;
    stopAnswer = stop;
    QVERIFY(TestFiles::writeFile(s.dir.filePath("fw.bin"), firmwareImage(4000)));
    fileAnswers << s.dir.filePath("fw.bin");
    bool stopped = false;
    // Acts once, when the progress bar has reached 10, so the update is past its start and has
    // real progress to tell.
    whileWaiting = [&](WaitDialog *wait) {
        if (stopped || wait->findChild<QProgressBar *>("progressBar")->value() < 10)
            return;
        stopped = true;
        // Clicked from a timer of its own: the click opens a question and returns only when that
        // is answered, which the look that runs this callback must not wait for.
        QTimer::singleShot(0, wait, [wait] { wait->findChild<QPushButton *>("cancelButton")->click(); });
    };

    s.button("updateFirmwareButton")->click();

    EventLoopWait::until([&] { return messages.size() == 1; }, answerTimeoutMs);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(stopQuestions, QStringList { "Stop the firmware update? The device will be left with an incomplete "
                                          "image and must be updated again before it runs. [&No]" });
    if (stop) {
        QRegExp told(QRegExp::escape("The firmware update was stopped. The device is left with an incomplete "
                                     "image (")
                     + "(\\d+)"
                     + QRegExp::escape(" of 250 pieces) and must be updated again before it runs: start the update "
                                       "again and switch the device off and on when asked."));
        QVERIFY2(told.exactMatch(messages.at(0)), qPrintable(messages.at(0)));
        // The question came with the bar at 10, taken as a tenth of the 250 pieces, so at least 25
        // must have gone. A count of 250 would mean a finished update.
        QVERIFY(told.cap(1).toInt() >= 25 && told.cap(1).toInt() < 250);
        QVERIFY(!s.connected());
        return;
    }
    // Answering No lets the update finish, and the result is told as if no question had come.
    QCOMPARE(messages.at(0), QString("Firmware updated"));
    // Connected again once restarted, with the version the update brought.
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    QCOMPARE(s.field("swVersion"), QString("2.4.2"));
    QCOMPARE(s.window.findChild<QLabel *>("resultStatus")->text(),
             "Connected to " + s.simulator.portPath() + " again and synchronised");
    // The polls must run again without the operator connecting by hand.
    QVERIFY(s.controller.findChild<QTimer *>("measurementTimer")->isActive());
}

// The tests use real widgets, which need the QApplication that this macro creates.
QTEST_MAIN(tst_MaintenanceWindowE2e)
#include "tst_maintenancewindowe2e.moc"
