// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjobtransmitfirmwareblock.h"
#include "support/controllerfixture.h"
#include "support/testfiles.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>

namespace
{

// The device's whole EEPROM: 1024 blocks of 64 bytes, the numbers the restore tests use. With its
// length field a backup file has 65540 bytes.
constexpr int imageSize = 65536;

// The 7 * i part alone would repeat every 256 bytes. Adding i / 256 shifts each stretch of 256 by
// one, so the first starts with 0 and the second with 1, and blocks stored in the wrong place are
// noticed. The array may start uninitialised because the loop sets every byte.
QByteArray image()
{
    QByteArray bytes(imageSize, Qt::Uninitialized);
    for (int i = 0; i < imageSize; ++i)
        bytes[i] = char(i * 7 + i / 256);
    return bytes;
}

// The most significant byte comes first: 65536 becomes the bytes 0, 1, 0, 0.
QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A backup file is a four-byte length followed by the content. The length is passed separately and
// not taken from the content, so that a test can build files in which the two disagree.
QByteArray backup(quint32 length, const QByteArray &content)
{
    return bigEndian(length) + content;
}

using Message = FakeMainWindow::Message;

Message warning(const QString &text)
{
    return { QMessageBox::Warning, text };
}

Message information(const QString &text)
{
    return { QMessageBox::Information, text };
}

} // namespace

// Makes the enum usable as a test data column in unwrittenValuesAskedFirst. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(MainWindowInterface::UnwrittenAnswer)

// A controller over the view and facade doubles; the view's wait dialog reports every close,
// as the window's does.
struct Fixture : ControllerFixture {
    // The controller's initialize() is not called here; unwrittenValuesAskedFirst calls it itself.
    Fixture()
        : ControllerFixture(false)
    {
        view.emulateWaitDialog = true;
    }

    // The timers are found by object name and used without a null check, so the names must stay
    // the same as those the controller gives them.
    bool timersStopped() const
    {
        return !controller.findChild<QTimer *>("measurementTimer")->isActive()
            && !controller.findChild<QTimer *>("availabilityTimer")->isActive();
    }
};

// Most tests share one path. The test sets the view's answers and a whileWaiting callback, then
// emits the signal of a button. The controller opens its wait dialog while it handles that signal,
// and the callback plays the device or the operator by emitting signals of the handler or the
// view. Once the emit returns, the operation is over, and the recorded calls, messages and
// settings are compared.
class tst_MainWindowControllerMaintenance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void readsLog_data();
    void readsLog();
    void erasesLogOnlyOnYes_data();
    void erasesLogOnlyOnYes();
    void writesToEeprom_data();
    void writesToEeprom();
    void setsClockAfterClockRead();

    void backsUpEeprom_data();
    void backsUpEeprom();
    void keepsEarlierBackupWhenTargetUnwritable();
    void restoresEeprom_data();
    void restoresEeprom();

    void startsFirmwareUpdate_data();
    void startsFirmwareUpdate();
    void runsFirmwareUpdate_data();
    void runsFirmwareUpdate();

    void closeAfterCompletionCancelsNothing_data();
    void closeAfterCompletionCancelsNothing();

    void toldInStatusBar_data();
    void toldInStatusBar();
    void heldBackUntilTheBoxCloses_data();
    void heldBackUntilTheBoxCloses();
    void unwrittenValuesAskedFirst_data();
    void unwrittenValuesAskedFirst();
    void backupNamedAfterTheDevice_data();
    void backupNamedAfterTheDevice();
    void fileDialogsOpenInDocumentsOrHome();
    void restoreOfAnotherDevicesBackupAsks_data();
    void restoreOfAnotherDevicesBackupAsks();
};

// A POSIX TZ value counts west of Greenwich as positive, so the minus sign puts the zone ahead of
// UTC. It is set before any test formats a time.
void tst_MainWindowControllerMaintenance::initTestCase()
{
    // Two hours east of UTC all year, so local time stamps are known without a calendar.
    qputenv("TZ", "ZLT-2");
}

void tst_MainWindowControllerMaintenance::readsLog_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("saveTo");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QVector<Message>>("messages");

    // The last line fixes the number format: 0.000012 is written as 1.2e-05 and 1500000 as
    // 1.5e+06.
    const QByteArray log = "Time,T,RH\n2019-03-04T13:05:00,21.5,40\n2019-03-04T13:15:00,21.25,41\n"
                           "2019-03-04T13:25:00,1.2e-05,1.5e+06\n";
    const QVector<Message> none;
    QTest::newRow("saved") << "log"
                           << "log.csv" << log << none;
    QTest::newRow("save cancelled") << "log"
                                    << "" << QByteArray() << none;
    // The folder is known only at run time, so %1 stands for the path and readsLog replaces it
    // before comparing.
    QTest::newRow("target unwritable")
        << "log"
        << "missing/log.csv" << QByteArray()
        << QVector<Message> { { QMessageBox::Critical,
                                "Unable to save log to file %1: No such file or directory" } };
    QTest::newRow("empty log") << "empty"
                               << "log.csv" << QByteArray()
                               << QVector<Message> { information("Log is empty") };
    QTest::newRow("no log option")
        << "no log option"
        << "log.csv" << QByteArray()
        << QVector<Message> { warning("No LOG option installed to device, unable to read or clear log.") };
    QTest::newRow("cancelled") << "cancel"
                               << "log.csv" << QByteArray() << none;
}

void tst_MainWindowControllerMaintenance::readsLog()
{
    QFETCH(QString, report);
    QFETCH(QString, saveTo);
    QFETCH(QByteArray, saved);
    QFETCH(QVector<Message>, messages);
    Fixture f;
    f.handler.identified = true;
    f.view.saveFileAnswer = f.path(saveTo);
    const QDateTime first(QDate(2019, 3, 4), QTime(11, 5), Qt::UTC);
    const QVector<LogValue> entries { { { 21.5, 40 }, first },
                                      { { 21.25, 41 }, first.addSecs(600) },
                                      { { 0.000012, 1500000 }, first.addSecs(1200) } };
    // Starts as true, so the test also fails if the wait dialog never opens and the callback does
    // not run.
    bool readLogEnabledWhileWaiting = true;
    f.view.whileWaiting = [&] {
        readLogEnabledWhileWaiting = f.view.readLogEnabled;
        emit f.handler.logReadProgress(40);
        // A failing check inside a callback leaves the callback and not the test. The device's
        // report below is then not sent, and the checks after the emit run all the same.
        QCOMPARE(f.view.waitProgress, 40);
        if (report == "log")
            emit f.handler.logRead({ "Time", "T", "RH" }, entries);
        else if (report == "empty")
            emit f.handler.logRead({ "Time", "T", "RH" }, {});
        else if (report == "no log option")
            emit f.handler.valueRead(ValueLogAvailable, false);
        else
            emit f.view.waitDialogCancelled(WaitDialogReason::ReadingLog);
    };

    emit f.view.startReadingLogClicked();

    QVERIFY(!readLogEnabledWhileWaiting);
    QVERIFY(f.view.readLogEnabled);
    QVERIFY(!f.view.waitDialogOpen);
    QCOMPARE(f.view.waitReason, WaitDialogReason::ReadingLog);
    QCOMPARE(f.view.waitTitle, QString("Reading log, please wait"));
    // Only a cancel drops what is queued: a complete read leaves the jobs queued meanwhile alone.
    QCOMPARE(f.handler.calls.first(), QString("readLog()"));
    QCOMPARE(f.handler.calls.contains("cancelLogRead()"), report == "cancel" || report == "no log option");
    for (Message &message : messages)
        message.second.replace("%1", f.path(saveTo));
    QCOMPARE(f.view.messages, messages);
    // The save dialog follows a log with entries and nothing else. It is opened in the "save
    // cancelled" and "target unwritable" rows as well.
    QCOMPARE(f.view.calls.contains("getSaveFileName"), report == "log");
    // The rows without a saved file expect empty content, which is what reading a file that does
    // not exist has to give here.
    QCOMPARE(TestFiles::readAll(f.path(saveTo)), saved);
    // The name is remembered as soon as it is chosen: the row with the unwritable target expects
    // it in the settings too.
    QCOMPARE(f.settings.value("log filename").toString(), report == "log" ? f.path(saveTo) : QString());
}

void tst_MainWindowControllerMaintenance::erasesLogOnlyOnYes_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("viewCalls");
    QTest::newRow("yes") << true << QStringList { "eraseLog()" }
                         << QStringList { "askYesNo", "showStatusMessage" };
    // A report of an erase the window did not ask for is no news.
    QTest::newRow("no") << false << QStringList() << QStringList { "askYesNo" };
}

void tst_MainWindowControllerMaintenance::erasesLogOnlyOnYes()
{
    QFETCH(bool, yes);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, viewCalls);
    Fixture f;
    f.handler.identified = true;
    f.view.yesNoAnswer = yes;
    emit f.view.eraseLogClicked();
    // Sent in both rows. After a No the erase was not started from this window, and the view must
    // have seen nothing but the question.
    emit f.handler.actionFinished(ActionLogErased, QVariant());
    QCOMPARE(f.handler.calls, calls);
    // The device's report is told in the status bar, no more.
    QCOMPARE(f.view.calls, viewCalls);
}

void tst_MainWindowControllerMaintenance::writesToEeprom_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("calls");
    // The values still counted as sent but not written to the EEPROM. A confirmed commit empties
    // the list; a refused, cancelled or unanswered one must leave "site" in it, so that the
    // operator can still be asked about it.
    QTest::addColumn<QStringList>("stillSent");
    const QStringList sent { "site" };
    QTest::newRow("no") << false << QString() << QStringList() << sent;
    QTest::newRow("written") << true << "written" << QStringList { "writeToEeprom()" } << QStringList();
    // The commit already queued still runs.
    QTest::newRow("cancelled") << true << "cancelled" << QStringList { "writeToEeprom()" } << sent;
    QTest::newRow("not answered") << true << "failed" << QStringList { "writeToEeprom()" } << sent;
}

void tst_MainWindowControllerMaintenance::writesToEeprom()
{
    QFETCH(bool, yes);
    QFETCH(QString, outcome);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, stillSent);
    Fixture f;
    f.handler.identified = true;
    f.view.yesNoAnswer = yes;
    // The device's echo of a value puts its name on the list of values sent, which the next line
    // confirms before the commit starts.
    emit f.handler.dataWritten("site", "Hill 7");
    QCOMPARE(f.view.valuesSent, QStringList { "site" });
    // In the "no" row the outcome is empty, but the wait dialog is not opened there, so the last
    // branch is not taken for it.
    f.view.whileWaiting = [&] {
        if (outcome == "cancelled")
            emit f.view.waitDialogCancelled(WaitDialogReason::WritingToEeprom);
        else if (outcome == "failed")
            emit f.handler.jobFailed(JobWriteToEeprom);
        else
            emit f.handler.actionFinished(ActionEepromWritten, QVariant());
    };
    emit f.view.writeToEepromClicked();
    QCOMPARE(f.handler.calls, calls);
    QCOMPARE(f.view.calls.contains("showBusyWaitDialog"), yes);
    QVERIFY(!f.view.waitDialogOpen);
    QCOMPARE(f.view.valuesSent, stillSent);
    if (yes) {
        QCOMPARE(f.view.waitReason, WaitDialogReason::WritingToEeprom);
        QCOMPARE(f.view.waitTitle, QString("Writing data to eeprom, please wait"));
    }
}

// Follows the whole sequence: read the device's clock, set it, write the EEPROM, read the clock
// back.
void tst_MainWindowControllerMaintenance::setsClockAfterClockRead()
{
    Fixture f;
    f.handler.identified = true;
    QDateTime clockRead;
    f.view.whileWaiting = [&] {
        // Nothing may have been asked of the handler's setDate() before the clock reading arrives,
        // so the call list is still empty here.
        QVERIFY(f.handler.calls.isEmpty());
        // Taken just before the reading is reported. That dateSet is not earlier than this shows
        // that the time sent is fetched after the reading, so the wait for the device does not
        // make it stale.
        clockRead = QDateTime::currentDateTimeUtc();
        emit f.handler.valueRead(ValueDeviceClock, QDateTime(QDate(2001, 2, 3), QTime(4, 5), Qt::UTC));
    };
    emit f.view.synchronizeClockClicked();

    QVERIFY(!f.view.waitDialogOpen);
    QCOMPARE(f.view.waitReason, WaitDialogReason::SettingClock);
    QCOMPARE(f.view.waitTitle, QString("Setting device clock, please wait"));
    QCOMPARE(f.handler.calls, QStringList { "setDate()" });
    QVERIFY(f.handler.dateSet >= clockRead);
    QCOMPARE(f.handler.dateSet.timeSpec(), Qt::UTC);

    // The wait dialog has closed by now. This value is sent after setDate() and before the EEPROM
    // is written, so the write covers it as well.
    emit f.handler.dataWritten("site", "Hill 7");
    emit f.handler.actionFinished(ActionClockSet, QVariant());
    emit f.handler.actionFinished(ActionEepromWritten, QVariant());
    QCOMPARE(f.handler.calls, QStringList({ "setDate()", "writeToEeprom()", "readDate()" }));
    // Both reports have arrived, yet "site" still counts as unwritten until the clock has been
    // read back.
    QCOMPARE(f.view.valuesSent, QStringList { "site" });
    // Setting the clock wrote every value sent before it, once the clock is read back.
    emit f.handler.valueRead(ValueDeviceClock, QDateTime::currentDateTimeUtc());
    QVERIFY(f.view.valuesSent.isEmpty());
}

void tst_MainWindowControllerMaintenance::backsUpEeprom_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QVector<Message>>("messages");
    const QVector<Message> none;
    QTest::newRow("backed up") << "backup.dat"
                               << "backed up" << true << none;
    // The file already there has 100000 bytes against the 65540 of a backup, so bytes left at its
    // end would make the comparison fail.
    QTest::newRow("over a longer file") << "old.dat"
                                        << "backed up" << true << none;
    QTest::newRow("read failed")
        << "backup.dat"
        << "failed" << false
        << QVector<Message> { warning(
               "Backing up the EEPROM failed: The device on /dev/ttyZ9 stopped answering "
               "during the EEPROM backup. Nothing was written to %1.") };
    QTest::newRow("cancelled") << "backup.dat"
                               << "cancel" << false << none;
    // The device delivers the whole image here; it is the file that fails. The earlier calls
    // therefore match those of a good backup, without a cancel.
    QTest::newRow("target unwritable")
        << "missing/backup.dat"
        << "backed up" << false
        << QVector<Message> { warning("Unable to write eeprom backup to %1: No such file or directory") };
}

void tst_MainWindowControllerMaintenance::backsUpEeprom()
{
    QFETCH(QString, target);
    QFETCH(QString, report);
    QFETCH(bool, written);
    QFETCH(QVector<Message>, messages);
    Fixture f;
    f.handler.identified = true;
    f.handler.currentPortName = "/dev/ttyZ9";
    const QString fileName = f.path(target);
    const QByteArray earlier(100000, 'x');
    if (target == "old.dat")
        QVERIFY(TestFiles::writeFile(fileName, earlier));
    f.view.saveFileAnswer = fileName;
    f.view.whileWaiting = [&] {
        // Reading is the whole of a backup, so 10 percent read is shown as 10. In a restore the
        // same report counts for half.
        emit f.handler.actionFinished(ActionEepromBlockRead, 10);
        QCOMPARE(f.view.waitProgress, 10);
        if (report == "backed up")
            emit f.handler.actionFinished(ActionEepromBackedUp, image());
        else if (report == "failed")
            emit f.handler.actionFailed(ActionEepromBackedUp);
        else
            emit f.view.waitDialogCancelled(WaitDialogReason::BackingUpEeprom);
    };

    emit f.view.backupEepromClicked();

    QVERIFY(!f.view.waitDialogOpen);
    QCOMPARE(f.view.waitReason, WaitDialogReason::BackingUpEeprom);
    QCOMPARE(f.view.waitTitle, QString("Waiting for eeprom backup to be created from the device"));
    QCOMPARE(f.handler.calls.first(), QString("backupEeprom()"));
    // A failed backup drops its block reads still queued, as a cancelled one does.
    QCOMPARE(f.handler.calls.contains("cancelEepromBackup()"), report != "backed up");
    // Expected in every row, so the chosen name is remembered even when the backup fails, is
    // cancelled or cannot be written.
    QCOMPARE(f.settings.value("eeprom filename").toString(), fileName);
    for (Message &message : messages)
        message.second.replace("%1", fileName);
    QCOMPARE(f.view.messages, messages);
    // Three outcomes: a new backup, the earlier file untouched, or no content at all where there
    // was no file. The middle case applies when a backup onto old.dat is not written.
    const QByteArray expected = written ? backup(imageSize, image())
        : target == "old.dat"           ? earlier
                                        : QByteArray();
    QVERIFY(TestFiles::readAll(fileName) == expected);
}

// Takes away the right to create files in the folder while backup.dat itself stays writable.
// Overwriting it in place would succeed, so the expected failure shows that the new content first
// goes into another file in the same folder.
void tst_MainWindowControllerMaintenance::keepsEarlierBackupWhenTargetUnwritable()
{
    Fixture f;
    f.handler.identified = true;
    const QString fileName = f.path("backup.dat");
    const QByteArray earlier = backup(imageSize, QByteArray(imageSize, 'e'));
    QVERIFY(TestFiles::writeFile(fileName, earlier));
    QVERIFY(QFile::setPermissions(f.dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // A user such as root can write in spite of the permissions, and then the failure cannot be
    // brought about. The permissions are put back before the skip, which leaves the function.
    if (QFileInfo(f.dir.path()).isWritable()) {
        QFile::setPermissions(f.dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSKIP("this user may write into any directory");
    }
    f.view.saveFileAnswer = fileName;
    f.view.whileWaiting = [&] { emit f.handler.actionFinished(ActionEepromBackedUp, image()); };
    emit f.view.backupEepromClicked();
    // Put back before the checks, since a failing check returns at once and would leave a folder
    // that cannot be cleaned up.
    QFile::setPermissions(f.dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QVERIFY(TestFiles::readAll(fileName) == earlier);
    QCOMPARE(f.view.messages.size(), 1);
    // Just the start is compared, as the reason after the colon comes from the system.
    QVERIFY2(f.view.messages.at(0).second.startsWith("Unable to write eeprom backup to " + fileName + ": "),
             qPrintable(f.view.messages.at(0).second));
}

void tst_MainWindowControllerMaintenance::restoresEeprom_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QVector<Message>>("messages");

    const QByteArray whole = backup(imageSize, image());
    // The image is read back after it was written.
    const QStringList restored { "restoreEeprom()", "backupEeprom()" };
    const QVector<Message> none;
    const QVector<Message> incomplete { warning("Selected file is not a complete eeprom backup!") };
    QTest::newRow("restored and read back")
        << "backup.dat" << whole << "read back" << restored
        << QVector<Message> { information(
               "The EEPROM was restored from %1 and read back: the device now holds exactly the file.") };
    // The two device calls are the same as in a good restore; the difference is found afterwards
    // in the image read back, and named by its block.
    QTest::newRow("read back differs")
        << "backup.dat" << whole << "differs" << restored + QStringList { "cancelEepromRestore()" }
        << QVector<Message> { warning("Restoring %1 failed: The EEPROM read back differs from the image in "
                                      "block 3. The device may not hold the file.") };
    QTest::newRow("write failed")
        << "backup.dat" << whole << "failed" << QStringList { "restoreEeprom()", "cancelEepromRestore()" }
        << QVector<Message> { warning(
               "Restoring %1 failed: The device on /dev/ttyA stopped answering during the EEPROM "
               "restore; its EEPROM is now partly written, restore it again. The device "
               "may not hold the file.") };
    // Asked first, and answered Yes; one block of 1024 had been confirmed.
    QTest::newRow("stopped") << "backup.dat" << whole << "cancel"
                             << QStringList { "restoreEeprom()", "cancelEepromRestore()" }
                             << QVector<Message> { warning(
                                    "The restore was stopped after 1 of 1024 blocks: the EEPROM of Z5000001 is "
                                    "partly written. Restore it again from %1 before the device is used.") };
    QTest::newRow("not stopped") << "backup.dat" << whole << "cancel, No" << restored
                                 << QVector<Message> { information("The EEPROM was restored from %1 and read "
                                                                   "back: the device now holds exactly the "
                                                                   "file.") };
    // The outcome waits for the question to close, never a box over it.
    QTest::newRow("ended under the question to stop")
        << "backup.dat" << whole << "cancel, ended meanwhile" << restored
        << QVector<Message> { information("The EEPROM was restored from %1 and read back: the device now "
                                          "holds exactly the file.") };
    QTest::newRow("not confirmed") << "backup.dat" << whole << "no" << QStringList() << none;
    QTest::newRow("file dialog cancelled") << "" << whole << "" << QStringList() << none;
    QTest::newRow("unreadable") << "missing.dat" << QByteArray() << "" << QStringList()
                                << QVector<Message> { warning("Unable to open eeprom backup!") };
    QTest::newRow("empty") << "backup.dat" << QByteArray() << "" << QStringList()
                           << QVector<Message> { warning("Selected eeprom backup is empty!") };
    // The length field says 65535 while 65536 bytes follow. This row and the next miss by one on
    // either side.
    QTest::newRow("length field too small")
        << "backup.dat" << backup(imageSize - 1, image()) << "" << QStringList() << incomplete;
    QTest::newRow("length field too large")
        << "backup.dat" << backup(imageSize + 1, image()) << "" << QStringList() << incomplete;
    QTest::newRow("truncated") << "backup.dat" << whole.left(whole.size() - 1) << "" << QStringList()
                               << incomplete;
    QTest::newRow("extra bytes") << "backup.dat" << whole + "\n"
                                 << "" << QStringList() << incomplete;
    // Field and content agree on 64 bytes here, so the file is consistent in itself. It is refused
    // because it does not cover the whole EEPROM.
    QTest::newRow("smaller image") << "backup.dat" << backup(64, image().left(64)) << "" << QStringList()
                                   << incomplete;
    // 0xFFFFFFFF is what QDataStream writes as the length of a null QByteArray. It must not be
    // taken as a size, nor as -1 in a calculation.
    QTest::newRow("null array") << "backup.dat" << backup(0xFFFFFFFF, image()) << "" << QStringList()
                                << incomplete;
    // Five bytes: the first four are read as a length and one is left as content.
    QTest::newRow("not a backup") << "backup.dat" << QByteArray("hello") << "" << QStringList() << incomplete;
}

void tst_MainWindowControllerMaintenance::restoresEeprom()
{
    QFETCH(QString, chosen);
    QFETCH(QByteArray, content);
    QFETCH(QString, report);
    QFETCH(QStringList, calls);
    QFETCH(QVector<Message>, messages);
    Fixture f;
    f.handler.identified = true;
    f.handler.currentPortName = "/dev/ttyA";
    const QString fileName = f.path(chosen);
    // The rows with another name, or with none, get no file, so "missing.dat" really is missing.
    if (chosen == "backup.dat")
        QVERIFY(TestFiles::writeFile(fileName, content));
    f.view.openFileAnswer = fileName;
    f.view.yesNoAnswer = report != "no";
    // Gives the controller the serial number that the message of a stopped restore names.
    emit f.handler.dataRead("serial", "Z5000001");
    // A known earlier name, so the last check can tell a setting left alone from one that was
    // written.
    f.settings.setValue("eeprom filename", "earlier.dat");
    // Plays the rest of a restore from the end of writing. It is shared by the normal course and
    // by the row in which the restore ends while the question to stop is open.
    const auto finish = [&] {
        emit f.handler.actionFinished(ActionEepromRestored, QVariant());
        emit f.handler.actionFinished(ActionEepromBlockRead, 50);
        // Half of the read-back on top of the finished write: 50 + 50 / 2 = 75.
        QCOMPARE(f.view.waitProgress, 75);
        // For "differs" one byte is changed, at index 3 * 64 + 5 = 197. Divided by 64 that is
        // block 3, counted from 0, the number in the expected message.
        QByteArray readBack = image();
        if (report == "differs")
            readBack[3 * 64 + 5] = char(readBack.at(3 * 64 + 5) + 1);
        emit f.handler.actionFinished(ActionEepromBackedUp, readBack);
    };
    f.view.whileWaiting = [&] {
        emit f.handler.actionFinished(ActionEepromBlockWritten, 50);
        // Writing is the first half of the work, reading back the second.
        QCOMPARE(f.view.waitProgress, 25);
        if (report == "failed") {
            emit f.handler.actionFailed(ActionEepromRestored);
            return;
        }
        // Matches "cancel", "cancel, No" and "cancel, ended meanwhile". The confirmation before
        // the restore has been answered by now, so yesNoAnswer can be changed for the question
        // whether to stop.
        if (report.startsWith("cancel")) {
            f.handler.blocksRestored = 1;
            f.view.yesNoAnswer = report != "cancel, No";
            // Lets the device finish while the question is on the screen. The answer is then Yes,
            // but there is nothing left to stop, so this row expects no cancelEepromRestore().
            if (report == "cancel, ended meanwhile")
                f.view.whileMessageShown = finish;
            emit f.view.waitDialogCancelled(WaitDialogReason::RestoringEeprom);
            // After a No the restore simply goes on, so finish() below has to run. In the other
            // two cases the restore is already stopped or finished.
            if (report != "cancel, No")
                return;
        }
        finish();
    };

    emit f.view.restoreEepromFromBackupClicked();

    QCOMPARE(f.handler.calls, calls);
    for (Message &message : messages)
        message.second.replace("%1", fileName);
    QCOMPARE(f.view.messages, messages);
    QCOMPARE(f.view.messages, messages);
    if (report == "cancel, ended meanwhile")
        QVERIFY(f.view.calls.indexOf("askYesNo") < f.view.calls.lastIndexOf("showMessageBox"));
    QVERIFY(!f.view.waitDialogOpen);
    // A file that is refused must not bring up the wait dialog, just as it must not reach the
    // device.
    QCOMPARE(f.view.calls.contains("showProgressWaitDialog"), !calls.isEmpty());
    if (!calls.isEmpty()) {
        // The handler gets the bare image, without the four bytes of the length field.
        QVERIFY(f.handler.image == image());
        QCOMPARE(f.view.waitReason, WaitDialogReason::RestoringEeprom);
        QCOMPARE(f.view.waitTitle, QString("Waiting for eeprom backup to be written to device from file"));
    }
    // Only a file that could be read is remembered.
    const bool read = chosen == "backup.dat";
    // Being readable is enough: files that are empty, incomplete or not confirmed are remembered
    // as well. The cancelled dialog and the missing file leave the earlier name.
    QCOMPARE(f.settings.value("eeprom filename").toString(), read ? fileName : QString("earlier.dat"));
}

void tst_MainWindowControllerMaintenance::startsFirmwareUpdate_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("identified");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QVector<Message>>("messages");

    const QVector<Message> none;
    const QStringList nothing;
    QTest::newRow("answered no") << false << "fw.bin" << true << "" << true << nothing << "" << none;
    QTest::newRow("file dialog cancelled") << true << "" << true << "" << true << nothing << "" << none;
    QTest::newRow("unreadable file") << true << "missing.bin" << true << "" << true << nothing << ""
                                     << QVector<Message> { warning("Unable to open firmware!") };
    QTest::newRow("empty file") << true << "empty.bin" << true << "" << true << nothing << ""
                                << QVector<Message> { warning("Selected firmware is empty!") };
    // One byte above the limit of 16777216, which is 2 to the power of 24. The file is refused
    // before any call to the device.
    QTest::newRow("larger than a device holds")
        << true << "huge.bin" << true << "" << true << nothing << ""
        << QVector<Message> { warning("Selected firmware is 16777217 bytes, larger than the 16777216 bytes a "
                                      "Zeltra transmitter can hold. Please choose another file.") };
    // An identified device can be told to reboot into its boot loader. Without one, as in the next
    // row, the selected port is opened first and the operator is asked to reboot by hand.
    QTest::newRow("identified device")
        << true << "fw.bin" << true << "/dev/ttyZ9" << true
        << QStringList { "clearJobs()", "rebootAndWaitForResetNotice()", "updateFirmware()" }
        << "Please wait while update starts" << none;
    QTest::newRow("selected port") << true << "fw.bin" << false << "/dev/ttyZ9" << true
                                   << QStringList { "setSerialPort(/dev/ttyZ9)", "clearJobs()", "openPort()",
                                                    "updateFirmware()" }
                                   << "Please reboot the device manually" << none;
    // The jobs are cleared before the port is tried, so those two calls are expected even though
    // no update follows.
    QTest::newRow("selected port does not open")
        << true << "fw.bin" << false << "/dev/ttyZ9" << false
        << QStringList { "setSerialPort(/dev/ttyZ9)", "clearJobs()", "openPort()" } << ""
        << QVector<Message> { { QMessageBox::Critical,
                                "Error occurred with serial port communication: Unable to "
                                "open port /dev/ttyZ9." } };
    QTest::newRow("no port") << true << "fw.bin" << false << "" << true << QStringList() << ""
                             << QVector<Message> { warning("Unable to open serial port: ") };
}

void tst_MainWindowControllerMaintenance::startsFirmwareUpdate()
{
    QFETCH(bool, yes);
    QFETCH(QString, chosen);
    QFETCH(bool, identified);
    QFETCH(QString, port);
    QFETCH(bool, opens);
    QFETCH(QStringList, calls);
    QFETCH(QString, title);
    QFETCH(QVector<Message>, messages);
    Fixture f;
    const QByteArray firmware = image().left(1000);
    QVERIFY(TestFiles::writeFile(f.path("fw.bin"), firmware));
    QVERIFY(TestFiles::writeFile(f.path("empty.bin"), QByteArray()));
    // The file gets its size from resize() without data being written to it. The limit comes from
    // the transmit job, so the row follows it, though the numbers in the expected message do not.
    QFile huge(f.path("huge.bin"));
    QVERIFY(huge.open(QIODevice::WriteOnly)
            && huge.resize(SerialPortJobTransmitFirmwareBlock::maxImageSize + 1));
    huge.close();
    f.view.yesNoAnswer = yes;
    f.view.openFileAnswer = f.path(chosen);
    f.view.portName = port;
    f.handler.identified = identified;
    f.handler.openResult = opens;
    // Started by hand so that timersStopped() means something: without this the timers would count
    // as stopped in every row.
    f.controller.findChild<QTimer *>("measurementTimer")->start();
    f.controller.findChild<QTimer *>("availabilityTimer")->start();

    emit f.view.updateFirmwareClicked();

    QCOMPARE(f.handler.calls, calls);
    QCOMPARE(f.view.messages, messages);
    // The timers stop as soon as the update begins to use the port, also when the port then fails
    // to open. An update given up before that leaves the polls running.
    QCOMPARE(f.timersStopped(), !calls.isEmpty());
    QCOMPARE(f.view.calls.contains("showBusyWaitDialog"), !title.isEmpty());
    if (!title.isEmpty()) {
        QCOMPARE(f.view.waitReason, WaitDialogReason::UpdatingFirmware);
        QCOMPARE(f.view.waitTitle, title);
        QVERIFY(f.handler.image == firmware);
    }
    // Like the backup name, the path is stored even for an empty file. After a No the file dialog
    // is not reached and the setting stays empty.
    if (chosen.endsWith("fw.bin") || chosen == "empty.bin")
        QCOMPARE(f.settings.value("firmware path").toString(), yes ? f.path(chosen) : QString());
}

void tst_MainWindowControllerMaintenance::runsFirmwareUpdate_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<QVector<Message>>("messages");
    QTest::newRow("completed") << "sent" << QVector<Message> { information("Firmware updated") };
    // Each end says what it left on the device and what to do; one piece of seven had been taken.
    const QString incomplete = "The device is left with an incomplete image (1 of 7 pieces) and must be updated "
                               "again before it runs: start the update again and switch the device off and on "
                               "when asked.";
    // The failure comes before the boot loader has answered, so no piece has been sent and the
    // message can say that the firmware was not changed. The later failures have to warn of an
    // incomplete image instead.
    QTest::newRow("boot loader silent")
        << "boot loader failed"
        << QVector<Message> { warning("Firmware update failed: The device's boot loader did not answer.\n\nThe "
                                      "device was told to restart; its firmware was not changed. Connect again "
                                      "once it has restarted, switching it off and on if it does not answer.") };
    QTest::newRow("piece refused") << "piece failed"
                                   << QVector<Message> { warning(
                                          "Firmware update failed: The device refused piece 3 of 7.\n\n"
                                          + incomplete) };
    QTest::newRow("cancelled") << "cancel"
                               << QVector<Message> { warning("The firmware update was stopped. " + incomplete) };
    // A lost connection is told as a critical message of its own, with the port name and the
    // system's reason.
    QTest::newRow("line lost") << "lost"
                               << QVector<Message> {
                                      { QMessageBox::Critical,
                                        "The firmware update failed. The connection on /dev/ttyZ9 "
                                        "was lost: Input/output error." }
                                  };
}

void tst_MainWindowControllerMaintenance::runsFirmwareUpdate()
{
    QFETCH(QString, end);
    QFETCH(QVector<Message>, messages);
    Fixture f;
    QVERIFY(TestFiles::writeFile(f.path("fw.bin"), image().left(100)));
    f.view.yesNoAnswer = true;
    f.view.openFileAnswer = f.path("fw.bin");
    f.view.connected = true;
    f.handler.identified = true;
    f.handler.currentPortName = "/dev/ttyZ9";
    f.view.whileWaiting = [&] {
        // Control passes through the stages in this order: restart noticed, boot loader ready,
        // pieces sent, all sent. The row "boot loader failed" leaves after the first.
        emit f.handler.actionFinished(ActionResetNoticed, QVariant());
        if (end == "boot loader failed") {
            emit f.handler.firmwareUpdateFailed("The device's boot loader did not answer.");
            return;
        }
        // An impossible value, so that the 0 checked below must have been set when the boot loader
        // became ready.
        f.view.waitProgress = -1;
        emit f.handler.actionFinished(ActionBootloaderReady, QVariant());
        // Still the one dialog, now with a bar from 0 %.
        QVERIFY(f.view.waitDialogOpen);
        QCOMPARE(f.view.waitProgress, 0);
        QCOMPARE(f.view.calls.last(), QString("showProgressWaitDialog"));
        QCOMPARE(f.view.waitTitle, QString("Updating firmware, please wait."));
        emit f.handler.actionFinished(ActionFirmwareBlockSent, 37.5);
        // The percentage is cut down to a whole number, not rounded: 37.5 shows as 37.
        QCOMPARE(f.view.waitProgress, 37);
        if (end == "sent")
            emit f.handler.actionFinished(ActionFirmwareSent, 100);
        else if (end == "piece failed")
            emit f.handler.firmwareUpdateFailed("The device refused piece 3 of 7.");
        else if (end == "lost")
            emit f.handler.connectionLost("Input/output error");
        else
            emit f.view.waitDialogCancelled(WaitDialogReason::UpdatingFirmware);
    };

    emit f.view.updateFirmwareClicked();

    QVERIFY(!f.view.waitDialogOpen);
    // The dialog is switched from busy to a progress bar and not opened again as a busy one.
    QCOMPARE(f.view.calls.count("showBusyWaitDialog"), 1);
    QCOMPARE(f.view.messages, messages);
    // What the device still had of the update is dropped; a failure it reported dropped it already.
    QCOMPARE(f.handler.calls.contains("cancelFirmwareUpdate()"), end == "cancel" || end == "lost");
    // The polls stopped for the update: every end leaves the window disconnected.
    QVERIFY(!f.view.connected);
    QVERIFY(f.timersStopped());
}

void tst_MainWindowControllerMaintenance::closeAfterCompletionCancelsNothing_data()
{
    QTest::addColumn<WaitDialogReason>("reason");
    QTest::newRow("reading log") << WaitDialogReason::ReadingLog;
    QTest::newRow("updating firmware") << WaitDialogReason::UpdatingFirmware;
    QTest::newRow("writing to eeprom") << WaitDialogReason::WritingToEeprom;
    QTest::newRow("setting clock") << WaitDialogReason::SettingClock;
    QTest::newRow("restoring eeprom") << WaitDialogReason::RestoringEeprom;
    QTest::newRow("backing up eeprom") << WaitDialogReason::BackingUpEeprom;
    QTest::newRow("no reason") << WaitDialogReason::NoReason;
}

// A wait dialog can close when nothing is running, with the reason of its last use still set. The
// close must not be taken for a cancel of that operation.
void tst_MainWindowControllerMaintenance::closeAfterCompletionCancelsNothing()
{
    QFETCH(WaitDialogReason, reason);
    Fixture f;
    // Serves as a marker. Ending a log read enables the button again, so it would turn true if the
    // close were handled as the end of one.
    f.view.readLogEnabled = false;
    // The window's own close, long after the operation of its last reason has ended.
    f.view.waitReason = reason;
    f.view.closeWaitDialog();
    // Closing is all the view may see: no question, no message and no new dialog.
    QCOMPARE(f.view.calls, QStringList({ "closeWaitDialog", "closeWaitDialog" }));
    QVERIFY(f.handler.calls.isEmpty());
    QVERIFY(!f.view.readLogEnabled);
}

void tst_MainWindowControllerMaintenance::toldInStatusBar_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("edit") << "edit" << QStringList { "site set to Hill" };
    // The commit is told in a line and not in a box; the test also checks that no message box
    // appears in any of these rows.
    QTest::newRow("write to EEPROM") << "commit" << QStringList { "Configuration written to EEPROM" };
    // Local time, two hours east of UTC.
    QTest::newRow("set to UTC") << "clock" << QStringList { "Clock set to 2001-02-03 06:05:09" };
    QTest::newRow("log cleared") << "erase" << QStringList { "Log cleared" };
    QTest::newRow("log saved") << "log" << QStringList { "Log saved to %1 (2 entries)" };
}

void tst_MainWindowControllerMaintenance::toldInStatusBar()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, told);
    // The operations differ in how they end. The commit, the clock reading and the log read are
    // answered while the wait dialog is open, whereas an edit and an erase have no dialog, so
    // their reports follow the click directly.
    Fixture f;
    f.handler.identified = true;
    f.deviceAnswers();
    emit f.handler.allJobsDone();
    f.view.yesNoAnswer = true;
    const QDateTime clock(QDate(2001, 2, 3), QTime(4, 5, 9), Qt::UTC);
    if (operation == "edit") {
        emit f.view.valueChanged("site", "Hill 7");
        // The device's echo is what it took, which may be clamped; the echo of a value that the
        // operator did not edit is no news.
        emit f.handler.dataWritten("debug", "0");
        emit f.handler.dataWritten("site", "Hill");
    } else if (operation == "commit") {
        f.view.whileWaiting = [&] { emit f.handler.actionFinished(ActionEepromWritten, QVariant()); };
        emit f.view.writeToEepromClicked();
    } else if (operation == "clock") {
        // The first reading is 100 seconds behind the second. The line must show the clock read
        // back after setting, 06:05:09, and not this one, which would be 06:03:29.
        f.view.whileWaiting = [&] { emit f.handler.valueRead(ValueDeviceClock, clock.addSecs(-100)); };
        emit f.view.synchronizeClockClicked();
        emit f.handler.actionFinished(ActionClockSet, QVariant());
        emit f.handler.actionFinished(ActionEepromWritten, QVariant());
        emit f.handler.valueRead(ValueDeviceClock, clock);
    } else if (operation == "erase") {
        emit f.view.eraseLogClicked();
        emit f.handler.actionFinished(ActionLogErased, QVariant());
    } else {
        f.view.saveFileAnswer = f.path("log.csv");
        f.view.whileWaiting = [&] {
            emit f.handler.logRead({ "T" }, { { { 21.5 }, clock }, { { 21.25 }, clock.addSecs(600) } });
        };
        emit f.view.startReadingLogClicked();
        // The expected text gets its path here, after the file name has been chosen.
        told.replaceInStrings("%1", f.path("log.csv"));
    }
    QCOMPARE(f.view.statusMessages, told);
    QCOMPARE(f.view.messages, QVector<Message>());
}

void tst_MainWindowControllerMaintenance::heldBackUntilTheBoxCloses_data()
{
    QTest::addColumn<QString>("ending");
    // The messages expected after the first box, in order. The box itself is added in the test
    // because it is the same in every row.
    QTest::addColumn<QVector<Message>>("after");
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved") << "backed up" << QVector<Message>() << true;
    QTest::newRow("not answered")
        << "failed"
        << QVector<Message> { warning("Backing up the EEPROM failed: The device on /dev/ttyZ9 stopped answering "
                                      "during the EEPROM backup. Nothing was written to %1.") }
        << false;
    // The first ends the backup; the second is no operation's end any more, and passes in a line.
    QTest::newRow("an error, and another after the end")
        << "error"
        << QVector<Message> { { QMessageBox::Critical,
                                "Error occurred with serial port communication: Input/output error" } }
        << false;
}

// The operator's backup ends while a box is open over its wait dialog: its end is told once the box has
// closed, never over it, and never lost in a line.
void tst_MainWindowControllerMaintenance::heldBackUntilTheBoxCloses()
{
    QFETCH(QString, ending);
    QFETCH(QVector<Message>, after);
    QFETCH(bool, saved);
    Fixture f;
    f.handler.identified = true;
    f.handler.currentPortName = "/dev/ttyZ9";
    const QString fileName = f.path("backup.dat");
    f.view.saveFileAnswer = fileName;
    QStringList toldUnderTheBox;
    f.view.whileWaiting = [&] {
        // Two callbacks are nested. The outer one runs under the wait dialog of the backup and
        // causes a message box with its last statement; this one then runs while that box is open,
        // and ends the backup there.
        f.view.whileMessageShown = [&] {
            if (ending == "backed up")
                emit f.handler.actionFinished(ActionEepromBackedUp, image());
            else if (ending == "failed")
                emit f.handler.actionFailed(ActionEepromBackedUp);
            // Runs twice in the "error" row and not at all in the others. The first error ends the
            // backup; the second finds no operation to end.
            for (int time = 0; ending == "error" && time < 2; ++time)
                emit f.handler.error("Input/output error");
            // Copied while the box is still open, to prove later that nothing was told in the
            // status bar before it closed.
            toldUnderTheBox = f.view.statusMessages;
            // One message so far, the box that is open. The end of the backup must still be held
            // back.
            QCOMPARE(f.view.messages.size(), 1);
        };
        // This answer has nothing to do with the backup, so it opens a box without ending it.
        emit f.handler.valueRead(ValueLogAvailable, false);
    };
    emit f.view.backupEepromClicked();

    const Message box = warning("No LOG option installed to device, unable to read or clear log.");
    for (Message &message : after)
        message.second.replace("%1", fileName);
    QCOMPARE(f.view.messages, QVector<Message> { box } + after);
    // The highest number of boxes open at the same time. A box put over another would make it 2,
    // even if both had closed by now.
    QCOMPARE(f.view.mostOpenBoxes, 1);
    QCOMPARE(toldUnderTheBox, QStringList());
    // The size includes the length field: 4 + 65536 = 65540 bytes.
    const QStringList told { QString("EEPROM backup saved to %1 (%2 bytes)").arg(fileName).arg(4 + imageSize) };
    QCOMPARE(f.view.statusMessages, saved ? told : QStringList());
    // The second error carries the same text as the first, so the fault line is compared with the
    // last message expected.
    QCOMPARE(f.view.faultStatus, ending == "error" ? after.constLast().second : QString());
}

void tst_MainWindowControllerMaintenance::unwrittenValuesAskedFirst_data()
{
    using Answer = MainWindowInterface::UnwrittenAnswer;
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("written");
    // Four operations with three answers each give twelve rows. Writing first and going on without
    // differ in whether values are still unwritten afterwards; cancelling leaves both the values
    // and the device as they were.
    for (const QString operation : { "firmware", "restore", "disconnect", "quit" }) {
        QTest::addRow("%s, written first", qPrintable(operation)) << operation << Answer::Write << true << true;
        QTest::addRow("%s, without", qPrintable(operation)) << operation << Answer::GoOn << true << false;
        QTest::addRow("%s, cancelled", qPrintable(operation)) << operation << Answer::Cancel << false << false;
    }
    // The operator chose to write first, but the device did not confirm. The operation must then
    // not go on, since it would lose the values the operator wanted to keep.
    QTest::newRow("firmware, commit not answered") << "firmware" << Answer::Write << false << false;
}

void tst_MainWindowControllerMaintenance::unwrittenValuesAskedFirst()
{
    QFETCH(QString, operation);
    QFETCH(MainWindowInterface::UnwrittenAnswer, answer);
    QFETCH(bool, goesOn);
    QFETCH(bool, written);
    Fixture f;
    QVERIFY(f.controller.initialize());
    f.handler.identified = true;
    f.view.aliases = QStringList { "site", "altitude" };
    // Three echoes but two names, as "site" is sent twice. The question must count values, not
    // writes, and so say 2.
    emit f.handler.dataWritten("site", "Hill 7");
    emit f.handler.dataWritten("altitude", "120");
    emit f.handler.dataWritten("site", "Hill 8");
    f.view.unwrittenAnswer = answer;
    // This row has the same operation and answer as "firmware, written first", so its name is what
    // tells the two apart.
    const bool commitAnswered = QString(QTest::currentDataTag()) != "firmware, commit not answered";
    f.view.whileWaiting = [&] {
        if (commitAnswered)
            emit f.handler.actionFinished(ActionEepromWritten, QVariant());
        else
            emit f.handler.jobFailed(JobWriteToEeprom);
    };
    // Starting the controller may have left entries of its own. They are removed so that the
    // checks below see just this operation.
    f.view.messages.clear();
    f.view.calls.clear();

    bool closes = false;
    if (operation == "firmware")
        emit f.view.updateFirmwareClicked();
    else if (operation == "restore")
        emit f.view.restoreEepromFromBackupClicked();
    else if (operation == "disconnect")
        emit f.view.disconnectClicked();
    else
        closes = f.view.closeGuard();

    // One question, however many values are waiting.
    QCOMPARE(f.view.unwrittenQuestions.size(), 1);
    const QString name = operation == "firmware" ? "The firmware update"
        : operation == "restore"                 ? "Restoring the EEPROM backup"
        : operation == "disconnect"              ? "Disconnecting"
                                                 : "Quitting";
    QCOMPARE(f.view.unwrittenQuestions.at(0), "2 values sent to the device are not written to its EEPROM: " + name
                                                  + " would lose them. Write them first?");
    // The commit is asked for when the answer is to write, including the row in which it then
    // fails. Whether it worked is seen from valuesSent on the next line.
    QCOMPARE(f.handler.calls.contains("writeToEeprom()"), answer == MainWindowInterface::UnwrittenAnswer::Write);
    QCOMPARE(f.view.valuesSent.isEmpty(), written);
    // The operation's own first step: its question, its file dialog, the disconnect, the close.
    if (operation == "firmware")
        QCOMPARE(f.view.calls.contains("askYesNo"), goesOn);
    else if (operation == "restore")
        QCOMPARE(f.view.calls.contains("getOpenFileName"), goesOn);
    else if (operation == "disconnect")
        QCOMPARE(!f.view.connectEnabled, goesOn);
    else
        QCOMPARE(closes, goesOn);
}

void tst_MainWindowControllerMaintenance::backupNamedAfterTheDevice_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    // A name typed without an extension gets .dat. One that has an extension is kept, even if it
    // is another one.
    QTest::newRow("without extension") << "backup" << "backup.dat";
    QTest::newRow("with extension") << "backup.dat" << "backup.dat";
    QTest::newRow("another extension") << "backup.bin" << "backup.bin";
}

// The dialog opens on MODEL_SERIAL_DATE.dat in the folder used last; the result says where and how big.
void tst_MainWindowControllerMaintenance::backupNamedAfterTheDevice()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    Fixture f;
    f.handler.identified = true;
    // The serial number and the model must be known before the click, since the suggested name is
    // made from them.
    emit f.handler.dataRead("serial", "Z5000001");
    emit f.handler.dataRead("model", "ZT-500");
    f.settings.setValue("last folder", f.dir.path());
    f.view.saveFileAnswer = f.path(typed);
    f.view.whileWaiting = [&] { emit f.handler.actionFinished(ActionEepromBackedUp, image()); };

    emit f.view.backupEepromClicked();

    QCOMPARE(f.view.dialogStarts,
             QStringList { f.path("ZT-500_Z5000001_" + QDate::currentDate().toString(Qt::ISODate) + ".dat") });
    QVERIFY(TestFiles::readAll(f.path(saved)) == backup(imageSize, image()));
    // The name with its extension is the one to remember, not the one typed.
    QCOMPARE(f.settings.value("eeprom filename").toString(), f.path(saved));
    QCOMPARE(f.view.statusMessages,
             QStringList { "EEPROM backup saved to " + f.path(saved) + " (65540 bytes)" });
    QCOMPARE(f.view.messages, QVector<Message>());
}

// Never in the program's working folder, which is nothing to the operator; a folder used once is kept.
void tst_MainWindowControllerMaintenance::fileDialogsOpenInDocumentsOrHome()
{
    Fixture f;
    f.handler.identified = true;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder is used if it exists; otherwise the home folder takes its place.
    const QString first = QDir(documents).exists() ? documents : QDir::homePath();

    emit f.view.restoreEepromFromBackupClicked();
    // The question before the update has not been answered with Yes yet, so no file dialog opens.
    // That is why three clicks give two starting folders.
    emit f.view.updateFirmwareClicked();
    f.view.yesNoAnswer = true;
    emit f.view.updateFirmwareClicked();
    // Both dialogs were cancelled, so no folder has been used yet and the second starts where the
    // first did.
    QCOMPARE(f.view.dialogStarts, QStringList({ first, first }));

    QVERIFY(TestFiles::writeFile(f.path("fw.bin"), "firmware"));
    f.view.openFileAnswer = f.path("fw.bin");
    emit f.view.updateFirmwareClicked();
    f.view.openFileAnswer.clear();
    emit f.view.restoreEepromFromBackupClicked();
    // Skips the two starts checked above. The third dialog still opens in the default folder, and
    // choosing fw.bin there makes its folder the start of the fourth. The folder is shared between
    // firmware and backup dialogs.
    QCOMPARE(f.view.dialogStarts.mid(2), QStringList({ first, f.dir.path() }));
}

void tst_MainWindowControllerMaintenance::restoreOfAnotherDevicesBackupAsks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("asked");
    // The serial number is taken from the middle part of the name, here Z7000002, and compared
    // with the connected device's Z5000001. A name without that pattern gives nothing to compare,
    // so there is no extra question.
    QTest::newRow("another device's") << "ZT-500_Z7000002_2026-12-30.dat" << true;
    QTest::newRow("this device's") << "ZT-500_Z5000001_2026-12-30.dat" << false;
    QTest::newRow("a name that tells none") << "backup.dat" << false;
}

void tst_MainWindowControllerMaintenance::restoreOfAnotherDevicesBackupAsks()
{
    QFETCH(QString, file);
    QFETCH(bool, asked);
    Fixture f;
    f.handler.identified = true;
    emit f.handler.dataRead("serial", "Z5000001");
    QVERIFY(TestFiles::writeFile(f.path(file), backup(imageSize, image())));
    f.view.openFileAnswer = f.path(file);
    // With No as the answer the first question is also the last, so the test sees which one comes
    // first.
    f.view.yesNoAnswer = false;

    emit f.view.restoreEepromFromBackupClicked();

    // Every question is answered No: nothing is restored.
    QVERIFY(f.handler.calls.isEmpty());
    const QString question = f.path(file) + " is the backup of the device Z7000002, not of the connected device "
                                            "Z5000001. Restore it to Z5000001 all the same?";
    QCOMPARE(f.view.questions.contains(question), asked);
    // One question in every row: the one about the other device where the serials differ, and the
    // usual confirmation otherwise. The first therefore comes before the usual one.
    QCOMPARE(f.view.questions.size(), 1);
}

// Runs on a core application, so the tests need no display. The view is a double, and the moc file
// is included because the test class is declared in this source file.
QTEST_GUILESS_MAIN(tst_MainWindowControllerMaintenance)
#include "tst_mainwindowcontrollermaintenance.moc"
