// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/eventloopwait.h"
#include "support/testfiles.h"
#include "support/windowsession.h"
#include "support/windowsessiontest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace
{

// Runs the main window against simulated transmitters to check that configuration profiles can be
// saved, loaded and refused. One test changes three values on a first device, saves them, loads
// the file into a second device and compares what that one saves in turn. The other loads faulty
// profiles and checks both the message and the commands the simulator received. File dialogs are
// answered from fileAnswers, so a path has to be queued before the menu action that asks for it is
// triggered.
constexpr int answerTimeoutMs = 20000;

// Looks for the alias in column 1 and returns the text in column 2 of the same row. An alias that
// is not in the table gives a null string, which fails a comparison with any expected text.
QString configurationValue(const WindowSession &s, const QString &alias)
{
    const auto *editor = s.window.findChild<QTableWidget *>("configuration");
    for (int row = 0; row < editor->rowCount(); ++row) {
        if (editor->item(row, 1) && editor->item(row, 1)->text() == alias)
            return editor->item(row, 2)->text();
    }
    return QString();
}

// The action's slots have run by the time this returns, so callers check the status text and
// fileAnswers straight afterwards.
void trigger(const WindowSession &s, const char *action)
{
    s.window.findChild<QAction *>(action)->trigger();
}

QString statusText(const WindowSession &s)
{
    return s.window.findChild<QLabel *>("resultStatus")->text();
}

} // namespace

// Configuration profiles through the window's menu, against simulated transmitters.
class tst_ProfileWindowE2e : public WindowSessionTest
{
    Q_OBJECT

private slots:
    void profileCommissionsAnotherDevice();
    void wrongLineSendsNothing_data();
    void wrongLineSendsNothing();
};

void tst_ProfileWindowE2e::profileCommissionsAnotherDevice()
{
    const QString profile = QDir::current().absoluteFilePath("station.profile");
    const QString again = QDir::current().absoluteFilePath("again.profile");
    // A file left by an earlier run could otherwise be read back as if this run had saved it.
    QFile::remove(profile);
    QFile::remove(again);
    {
        // The inner scope ends the first session before the second starts; only the profile on
        // disk carries over.
        WindowSession first;
        QVERIFY(first.start());
        QVERIFY(EventLoopWait::until([&] { return first.connected(); }, answerTimeoutMs));
        // Created after the connection is up, so that only the three writes below are counted.
        QSignalSpy written(&first.handler, &SerialPortHandlerInterface::dataWritten);
        first.handler.setValue("site", "Hill 7");
        first.handler.setValue("meas_interval", "30");
        first.handler.setValue("temp_offset", "-1.25");
        // The result is not checked here because the comparison that follows reports the actual
        // count on a timeout.
        EventLoopWait::until([&] { return written.count() == 3; }, answerTimeoutMs);
        QCOMPARE(written.count(), 3);
        fileAnswers << profile;
        trigger(first, "actionSaveConfigurationProfile");
        QVERIFY(fileAnswers.isEmpty());
        QCOMPARE(statusText(first), "Profile saved to " + profile + " (8 values)");
    }
    const QByteArray saved = TestFiles::readAll(profile);
    QVERIFY2(saved.startsWith("# model: ZT-500\nsite=Hill 7\n"), saved.constData());
    QVERIFY2(saved.contains("\nmeas_interval=30\n") && saved.contains("\ntemp_offset=-1.25\n"),
             saved.constData());

    WindowSession second;
    QVERIFY(second.start());
    QVERIFY(EventLoopWait::until([&] { return second.connected(); }, answerTimeoutMs));
    // The second device starts with another site name, so "Hill 7" further down can only come from
    // the profile.
    QCOMPARE(configurationValue(second, "site"), QString("J\u00e4rvenp\u00e4\u00e4"));
    fileAnswers << profile;
    trigger(second, "actionLoadConfigurationProfile");
    QVERIFY(fileAnswers.isEmpty());
    // Read back from the device and shown.
    QCOMPARE(configurationValue(second, "site"), QString("Hill 7"));
    QCOMPARE(configurationValue(second, "meas_interval"), QString("30"));
    QVERIFY2(statusText(second).startsWith("Profile station.profile loaded: 8 values set"),
             qPrintable(statusText(second)));
    // The second device now holds what the first did.
    fileAnswers << again;
    trigger(second, "actionSaveConfigurationProfile");
    // Equal bytes mean that the model line, the order and all eight values survived the round
    // trip, not just the three that were changed.
    QCOMPARE(TestFiles::readAll(again), saved);
}

void tst_ProfileWindowE2e::wrongLineSendsNothing_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("error");
    QTest::newRow("out of limits") << QByteArray("# model: ZT-500\nsite=Hill 7\n# quiet\nmeas_interval=0\n")
                                   << "line 4: meas_interval: 0 is outside 1 to 3600";
    QTest::newRow("unknown alias") << QByteArray("site=Hill 7\ncolour=blue\n")
                                   << "line 2: colour is not a parameter of this model";
    QTest::newRow("other model") << QByteArray("# model: ZT-900\nsite=Hill 7\n")
                                 << "line 1: model ZT-900 is not in the catalogue";
}

void tst_ProfileWindowE2e::wrongLineSendsNothing()
{
    QFETCH(QByteArray, profile);
    QFETCH(QString, error);
    const QString file = QDir::current().absoluteFilePath("wrong.profile");
    QVERIFY(TestFiles::writeFile(file, profile));
    WindowSession s;
    QVERIFY(s.start());
    QVERIFY(EventLoopWait::until([&] { return s.connected(); }, answerTimeoutMs));
    collectMessages = true;
    fileAnswers << file;
    trigger(s, "actionLoadConfigurationProfile");
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).startsWith("Nothing was sent: the profile " + file + " has errors."),
             qPrintable(messages.at(0)));
    QVERIFY2(messages.at(0).contains(error), qPrintable(messages.at(0)));
    // A synchronisation after it: anything sent would have reached the device before its reads.
    s.button("synchronizeButton")->click();
    // The count covers the whole session and site was already read while connecting, so the second
    // read belongs to this synchronisation.
    QVERIFY(EventLoopWait::until([&] { return s.simulator.received().count("show site") >= 2; },
                                 answerTimeoutMs));
    // Comparing the whole list also rules out a partial load, such as site being set before the
    // faulty line was found.
    QCOMPARE(s.simulator.setCommands(), QStringList { "set debug=0" });
    QCOMPARE(configurationValue(s, "site"), QString("J\u00e4rvenp\u00e4\u00e4"));
}

QTEST_MAIN(tst_ProfileWindowE2e)
#include "tst_profilewindowe2e.moc"
