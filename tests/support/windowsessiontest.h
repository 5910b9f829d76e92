#pragma once

#include "support/workfolder.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

class QWidget;

// The base of a test case of window sessions. It runs in a work folder with the sample catalogue.
// A message box or file dialog that the test does not answer would stop the session in its modal
// loop: it is closed, and fails the test.
class WindowSessionTest : public QObject
{
    Q_OBJECT

protected:
    // A test's own answer to the modal widget; true when it has dealt with it.
    virtual bool answerModal(QWidget *modal);

protected slots:
    void initTestCase();
    void init();
    void cleanup();

private:
    void onModalTimer();

    WorkFolder folder;
    QTimer modalTimer;
    QStringList unexpected;
};
