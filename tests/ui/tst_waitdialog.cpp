// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/waitdialog.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

// Checks the wait dialog's start(), which blocks in a modal loop until the dialog is closed, and
// its cancelClicked signal, which is sent on a cancel and also on a close. Since start() does not
// return while the dialog is open, each test that opens it first queues a step with whileShown()
// and then calls start(). The step acts on the dialog from inside the loop, and the checks after
// start() look at what is left.
class TestWaitDialog : public QObject
{
    Q_OBJECT

private slots:
    void startBlocksUntilClosed_data();
    void startBlocksUntilClosed();
    void startWhileShownOnlySwitchesMode();
    void cancelOnlySignals_data();
    void cancelOnlySignals();
    void closingFromCancelHandler();
    void everyCloseSignalsCancel();
    void determinateStartBeginsAtZero();
    void reopenedFromInsideItsLoopStaysShown();
    void deletedInsideItsLoop();

private:
    // Runs inside the dialog's modal loop once it is entered.
    static void whileShown(QObject *context, std::function<void()> step)
    {
        // A zero timer fires only when an event loop runs, so a step queued before start() waits
        // for the dialog's own loop. It is dropped if the context object is destroyed first.
        QTimer::singleShot(0, context, std::move(step));
    }
    // Widgets are looked up by object name, so renaming them in the dialog breaks these tests.
    static QProgressBar *bar(WaitDialog &dialog) { return dialog.findChild<QProgressBar *>("progressBar"); }
};

void TestWaitDialog::startBlocksUntilClosed_data()
{
    QTest::addColumn<bool>("determinate");
    QTest::addColumn<int>("maximum");
    QTest::newRow("progress") << true << 100;
    // A range of 0 to 0 is how QProgressBar shows a busy indicator.
    QTest::newRow("busy") << false << 0;
}

void TestWaitDialog::startBlocksUntilClosed()
{
    QFETCH(bool, determinate);
    QFETCH(int, maximum);
    WaitDialog dialog;
    QSignalSpy cancelled(&dialog, &WaitDialog::cancelClicked);
    bool wasShown = false;
    whileShown(&dialog, [&] {
        wasShown = dialog.isVisible() && dialog.isModal();
        QCOMPARE(bar(dialog)->minimum(), 0);
        QCOMPARE(bar(dialog)->maximum(), maximum);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Reading log, please wait"));
        dialog.finished();
    });

    dialog.start(QStringLiteral("Reading log, please wait"), determinate);

    QVERIFY(wasShown);
    QVERIFY(!dialog.isVisible());
    // The close made by finished() signals cancelClicked too, so a listener sees one signal even
    // when nobody cancelled.
    QCOMPARE(cancelled.count(), 1);
}

void TestWaitDialog::startWhileShownOnlySwitchesMode()
{
    WaitDialog dialog;
    QSignalSpy cancelled(&dialog, &WaitDialog::cancelClicked);
    bool innerReturned = false;
    whileShown(&dialog, [&] {
        // A second start() on a shown dialog must change title and mode and return at once; a
        // nested loop here would keep the lines below from running.
        dialog.start(QStringLiteral("Updating firmware, please wait."), true);
        innerReturned = true;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Updating firmware, please wait."));
        QCOMPARE(bar(dialog)->maximum(), 100);
        QCOMPARE(bar(dialog)->value(), 0);
        dialog.start(QStringLiteral("busy again"), false);
        QCOMPARE(bar(dialog)->maximum(), 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(cancelled.count(), 0);
        dialog.close();
    });

    dialog.start(QStringLiteral("Please wait while update starts"), false);

    QVERIFY(innerReturned);
    QCOMPARE(cancelled.count(), 1);
}

void TestWaitDialog::cancelOnlySignals_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel button") << "button";
    // Escape is a cancel like the button's, not a close that leaves the operation running.
    QTest::newRow("escape") << "escape";
    // So is the window's close button: the operation may decline to stop.
    QTest::newRow("window closed") << "close";
}

void TestWaitDialog::cancelOnlySignals()
{
    QFETCH(QString, how);
    WaitDialog dialog;
    QSignalSpy cancelled(&dialog, &WaitDialog::cancelClicked);
    bool shownAfterCancel = false;
    whileShown(&dialog, [&] {
        // All three ways must signal and leave the dialog open. The window handle's close stands
        // for the user's close button, unlike dialog.close() below, which really closes.
        if (how == "escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else if (how == "close")
            dialog.windowHandle()->close();
        else
            QTest::mouseClick(dialog.findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
        // The signal may have come already or may need events to be processed. The count is tested
        // first, because wait() only notices a new signal.
        QVERIFY(cancelled.count() == 1 || cancelled.wait());
        shownAfterCancel = dialog.isVisible();
        QCOMPARE(cancelled.count(), 1);
        dialog.close();
    });

    dialog.start(QStringLiteral("Writing data to eeprom, please wait"), false);

    QVERIFY(shownAfterCancel);
    // One signal from the cancel and one from the final close().
    QCOMPARE(cancelled.count(), 2);
}

void TestWaitDialog::closingFromCancelHandler()
{
    WaitDialog dialog;
    QSignalSpy cancelled(&dialog, &WaitDialog::cancelClicked);
    // What the controller does: its answer to a cancel closes the dialog, whose close event
    // signals again while the first handler still runs.
    connect(&dialog, &WaitDialog::cancelClicked, &dialog, [&] { dialog.close(); });
    whileShown(&dialog,
               [&] { QTest::mouseClick(dialog.findChild<QPushButton *>("cancelButton"), Qt::LeftButton); });

    dialog.start(QStringLiteral("Reading log, please wait"), true);

    QVERIFY(!dialog.isVisible());
    // The click gives the first signal and the handler's close() the second. That one runs the
    // handler again, whose close() on a dialog already closing must not add a third.
    QCOMPARE(cancelled.count(), 2);
}

void TestWaitDialog::everyCloseSignalsCancel()
{
    WaitDialog dialog;
    QSignalSpy cancelled(&dialog, &WaitDialog::cancelClicked);
    // The dialog was never shown, yet each close() call signals.
    dialog.close();
    dialog.close();
    QCOMPARE(cancelled.count(), 2);
}

void TestWaitDialog::determinateStartBeginsAtZero()
{
    WaitDialog dialog;
    whileShown(&dialog, [&] {
        dialog.progress(100);
        QCOMPARE(bar(dialog)->value(), 100);
        dialog.close();
    });
    dialog.start(QStringLiteral("first"), true);

    // Stays -1 if the step never runs, which keeps that case apart from a bar correctly reset to
    // 0.
    int valueOnSecondRun = -1;
    whileShown(&dialog, [&] {
        valueOnSecondRun = bar(dialog)->value();
        dialog.close();
    });
    dialog.start(QStringLiteral("second"), true);

    QCOMPARE(valueOnSecondRun, 0);
}

void TestWaitDialog::reopenedFromInsideItsLoopStaysShown()
{
    WaitDialog dialog;
    QSignalSpy cancelled(&dialog, &WaitDialog::cancelClicked);
    whileShown(&dialog, [&] {
        dialog.close();
        // The first loop is still on the stack here. This start() must show the dialog again and
        // return, and the outer start() must then end without hiding it.
        dialog.start(QStringLiteral("next operation"), false);
    });

    dialog.start(QStringLiteral("first operation"), true);

    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("next operation"));
    QCOMPARE(cancelled.count(), 1);
    dialog.close();
    QVERIFY(!dialog.isVisible());
}

void TestWaitDialog::deletedInsideItsLoop()
{
    auto *dialog = new WaitDialog();
    QPointer<WaitDialog> guard(dialog);
    // The dialog is on the heap so that it can be destroyed while start() is running; start() must
    // then return without using its members again.
    whileShown(dialog, [dialog] { delete dialog; });

    dialog->start(QStringLiteral("Reading log, please wait"), true);

    QVERIFY(guard.isNull());
}

QTEST_MAIN(TestWaitDialog)
#include "tst_waitdialog.moc"
