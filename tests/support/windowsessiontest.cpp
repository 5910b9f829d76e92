// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/windowsessiontest.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Keeps modal widgets from blocking a test: a timer that init() starts and cleanup() stops looks
// for the active one, offers it to answerModal(), and otherwise answers or closes message boxes
// and file dialogs itself. What nobody expected is collected in unexpected, on which cleanup()
// fails the test.
bool WindowSessionTest::answerModal(QWidget *)
{
    return false;
}

void WindowSessionTest::initTestCase()
{
    QVERIFY(folder.enterWithSampleCatalogue());
    modalTimer.setInterval(50);
    connect(&modalTimer, &QTimer::timeout, this, &WindowSessionTest::onModalTimer);
}

void WindowSessionTest::init()
{
    unexpected.clear();
    yesToQuestions = false;
    fileAnswers.clear();
    collectMessages = false;
    messages.clear();
    modalTimer.start();
}

void WindowSessionTest::cleanup()
{
    modalTimer.stop();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QStringLiteral(" | "))));
}

void WindowSessionTest::onModalTimer()
{
    // The timer still fires inside a modal widget's own event loop, which is what lets this code
    // end that loop.
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || answerModal(modal))
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        const bool question = box->standardButtons().testFlag(QMessageBox::Yes);
        (collectMessages || (question && yesToQuestions) ? messages : unexpected) << box->text();
        if (question && yesToQuestions)
            box->button(QMessageBox::Yes)->click();
        else
            box->reject();
    } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        if (fileAnswers.isEmpty()) {
            unexpected << dialog->windowTitle();
            dialog->reject();
        } else {
            // Typed, as the operator does: selectFile() leaves a focused name field alone.
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(fileAnswers.takeFirst());
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        }
    }
}
