// SPDX-License-Identifier: GPL-3.0-or-later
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

    // Answers given when answerModal has not dealt with a widget, reset before each test.
    // Yes/No questions are answered Yes.
    bool yesToQuestions = false;
    // Taken from the front, one per file dialog.
    QStringList fileAnswers;
    // Every message box is closed and its text kept here, instead of failing the test.
    bool collectMessages = false;
    QStringList messages;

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
