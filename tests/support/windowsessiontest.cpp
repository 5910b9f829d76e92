#include "support/windowsessiontest.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>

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
    modalTimer.start();
}

void WindowSessionTest::cleanup()
{
    modalTimer.stop();
    QCOMPARE(unexpected, QStringList());
}

void WindowSessionTest::onModalTimer()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || answerModal(modal))
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        unexpected << box->text();
        box->reject();
    } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        unexpected << dialog->windowTitle();
        dialog->reject();
    }
}
