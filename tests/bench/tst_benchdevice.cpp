// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/eventloopwait.h"

#include <QDirIterator>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

// The device benchmark's temporary folders, however its runs end.
class TestBenchDevice : public QObject
{
    Q_OBJECT
private slots:
    void killedRunLeavesNoFolder();
};

namespace
{

constexpr int timeoutMs = 120000;
const QString transcript = QStringLiteral("transcript.txt");

// The folders under root that hold a simulator's transcript.
QStringList simulatorFolders(const QString &root)
{
    QStringList folders;
    QDirIterator files(root, { transcript }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        folders << QFileInfo(files.next()).path();
    return folders;
}

// The simulator that writes the transcript in folder, by its command line.
pid_t simulatorOf(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + transcript);
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({ QStringLiteral("[0-9]*") }, QDir::Dirs);
    for (const QString &pid : pids) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().split('\0').contains(path))
            return pid_t(pid.toInt());
    }
    return 0;
}

// A killed run's simulator ends by its parent's death a moment later; until then it may still write.
void waitForExit(pid_t pid)
{
    const int descriptor = pid > 0 ? int(::syscall(SYS_pidfd_open, pid, 0)) : -1;
    if (descriptor < 0)
        return;
    QSocketNotifier notifier(descriptor, QSocketNotifier::Read);
    bool ended = false;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&ended] { ended = true; });
    EventLoopWait::until([&ended] { return ended; }, timeoutMs);
    ::close(descriptor);
}

// A run with its temporary files under root, killed once its simulator has a folder not among known:
// that folder, or an empty text when none came.
QString killOnceItHasAFolder(const QString &root, const QStringList &known)
{
    QProcess bench;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), root);
    bench.setProcessEnvironment(environment);
    bench.setStandardOutputFile(QProcess::nullDevice());
    QFileSystemWatcher watcher;
    QString found;
    // Each folder is watched before it is listed, so that whatever is made in it wakes the wait.
    const auto look = [&] {
        QStringList pending { root };
        while (!pending.isEmpty()) {
            const QString folder = pending.takeFirst();
            if (!watcher.directories().contains(folder))
                watcher.addPath(folder);
            const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
            for (const QFileInfo &entry : entries) {
                if (entry.isDir())
                    pending << entry.filePath();
                else if (entry.fileName() == transcript && !known.contains(folder))
                    found = folder;
            }
        }
        return !found.isEmpty() || bench.state() == QProcess::NotRunning;
    };
    bench.start(QStringLiteral(BENCH_DEVICE_PATH), { QStringLiteral("exchanges") });
    EventLoopWait::until(look, timeoutMs);
    const pid_t simulator = found.isEmpty() ? 0 : simulatorOf(found);
    if (bench.state() == QProcess::Running)
        ::kill(pid_t(bench.processId()), SIGKILL);
    bench.waitForFinished(-1);
    waitForExit(simulator);
    return found;
}

} // namespace

// A killed run cannot remove its folder; the next run removes it before it makes its own.
void TestBenchDevice::killedRunLeavesNoFolder()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString first = killOnceItHasAFolder(root.path(), {});
    QVERIFY(!first.isEmpty());
    const QString second = killOnceItHasAFolder(root.path(), { first });
    QVERIFY(!second.isEmpty());
    QVERIFY2(!QFileInfo::exists(first), qPrintable(first));
    QCOMPARE(simulatorFolders(root.path()), QStringList { second });
}

QTEST_GUILESS_MAIN(TestBenchDevice)
#include "tst_benchdevice.moc"
