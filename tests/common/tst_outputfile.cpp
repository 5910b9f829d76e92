// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/outputfile.h"
#include "support/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{

enum class Target {
    RegularFile,
    NewName,
    Link,
    DanglingLink,
    LinkToLink,
    Fifo,
    Descriptor,
    NullDevice,
    OtherOwner,
};

enum class Fault {
    FileSizeLimit,
    Folder,
    MissingFolder,
    LinkLoop,
    ReadOnlyFile,
    FullDevice,
};

struct stat statusOf(const QString &path, bool follow = true)
{
    struct stat status = {};
    const QByteArray name = QFile::encodeName(path);
    if ((follow ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status)) != 0)
        status.st_mode = 0;
    return status;
}

bool makeDevice(const QString &path, unsigned minor)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}

bool isRoot()
{
    return ::geteuid() == 0;
}

// The reader of a FIFO: it opens as the writer does, and takes everything until the writer closes.
std::future<QByteArray> readAway(const QString &path)
{
    return std::async(std::launch::async, [path] { return TestFiles::readAll(path); });
}

// A limit on the size of every file the process writes, until the end of its scope.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before);
        signalBefore = std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = { bytes, before.rlim_max };
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, signalBefore);
    }

private:
    struct rlimit before = {};
    void (*signalBefore)(int) = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Fault)

class TestOutputFile : public QObject
{
    Q_OBJECT
private slots:
    void writesEachKindOfTarget_data();
    void writesEachKindOfTarget();
    void failureLeavesTheOldFile_data();
    void failureLeavesTheOldFile();
};

void TestOutputFile::writesEachKindOfTarget_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("regular file, mode kept") << Target::RegularFile << true;
    QTest::newRow("new name") << Target::NewName << true;
    QTest::newRow("link, target replaced") << Target::Link << true;
    QTest::newRow("dangling link, target made") << Target::DanglingLink << true;
    QTest::newRow("link to a link") << Target::LinkToLink << true;
    QTest::newRow("FIFO") << Target::Fifo << false;
    QTest::newRow("open descriptor") << Target::Descriptor << false;
    QTest::newRow("character device") << Target::NullDevice << false;
    QTest::newRow("another user's file") << Target::OtherOwner << true;
}

void TestOutputFile::writesEachKindOfTarget()
{
    QFETCH(Target, target);
    QFETCH(bool, replaced);
    QTemporaryDir folder;
    const QString file = folder.filePath("target");
    QString name = file;
    const QByteArray content(100000, 'n');
    if (target != Target::NewName && target != Target::DanglingLink && target != Target::Fifo
        && target != Target::Descriptor && target != Target::NullDevice) {
        QVERIFY(TestFiles::writeFile(file, "old"));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    }
    if (target == Target::Link || target == Target::DanglingLink || target == Target::LinkToLink) {
        name = folder.filePath("link");
        QVERIFY(QFile::link("target", name));
    }
    if (target == Target::LinkToLink) {
        name = folder.filePath("outer");
        QVERIFY(QFile::link(folder.filePath("link"), name));
    }
    // A second name of the FIFO lets the test end its reader whatever became of the first.
    const QString fifoKept = folder.filePath("fifo");
    if (target == Target::Fifo) {
        QCOMPARE(::mkfifo(QFile::encodeName(fifoKept).constData(), 0600), 0);
        QVERIFY(::link(QFile::encodeName(fifoKept).constData(), QFile::encodeName(file).constData()) == 0);
    }
    int pipeEnds[2] = { -1, -1 };
    if (target == Target::Descriptor) {
        QCOMPARE(::pipe2(pipeEnds, O_CLOEXEC), 0);
        name = QStringLiteral("/proc/self/fd/%1").arg(pipeEnds[1]);
    }
    if (target == Target::NullDevice && (!isRoot() || !makeDevice(file, 3)))
        QSKIP("no device can be made here");
    if (target == Target::OtherOwner
        && (!isRoot() || ::chown(QFile::encodeName(file).constData(), 65534, 65534)))
        QSKIP("only root gives a file away");
    const struct stat before = statusOf(file);
    std::future<QByteArray> read;
    if (target == Target::Fifo)
        read = readAway(file);
    if (target == Target::Descriptor)
        read = std::async(std::launch::async, [&pipeEnds] {
            QFile end;
            return end.open(pipeEnds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) ? end.readAll()
                                                                                            : QByteArray();
        });

    QString reason;
    const bool written = OutputFile::write(name, content, &reason);
    if (target == Target::Descriptor)
        ::close(pipeEnds[1]);
    if (target == Target::Fifo) {
        const int writer = ::open(QFile::encodeName(fifoKept).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }

    QVERIFY2(written, qPrintable(reason));
    const struct stat after = statusOf(file);
    QCOMPARE(after.st_ino != before.st_ino, replaced);
    if (read.valid())
        QCOMPARE(read.get(), content);
    else if (target != Target::NullDevice)
        QCOMPARE(TestFiles::readAll(file), content);
    if (name.startsWith(folder.path()) && name != file) {
        QVERIFY(S_ISLNK(statusOf(name, false).st_mode));
        QVERIFY(QFileInfo(name).isSymLink());
    }
    if (before.st_mode != 0) {
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_rdev, before.st_rdev);
    }
    QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    left.removeAll("link");
    left.removeAll("outer");
    left.removeAll("fifo");
    QCOMPARE(left, target == Target::Descriptor ? QStringList() : QStringList { "target" });
}

void TestOutputFile::failureLeavesTheOldFile_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("file-size limit") << Fault::FileSizeLimit << "File too large";
    QTest::newRow("a folder") << Fault::Folder << "Is a directory";
    QTest::newRow("no such folder") << Fault::MissingFolder << "No such file or directory";
    QTest::newRow("links in a loop") << Fault::LinkLoop << "Too many levels of symbolic links";
    QTest::newRow("read-only file") << Fault::ReadOnlyFile << "not writable";
    QTest::newRow("full device") << Fault::FullDevice << "No space left on device";
}

void TestOutputFile::failureLeavesTheOldFile()
{
    QFETCH(Fault, fault);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString file = folder.filePath("target");
    QString name = file;
    if (fault == Fault::Folder)
        QVERIFY(QDir().mkdir(file));
    else if (fault == Fault::FullDevice && (!isRoot() || !makeDevice(file, 7)))
        QSKIP("no device can be made here");
    else if (fault != Fault::FullDevice)
        QVERIFY(TestFiles::writeFile(file, "old"));
    if (fault == Fault::MissingFolder)
        name = folder.filePath("gone/target");
    if (fault == Fault::LinkLoop) {
        name = folder.filePath("a");
        QVERIFY(QFile::link(folder.filePath("b"), name));
        QVERIFY(QFile::link(name, folder.filePath("b")));
    }
    if (fault == Fault::ReadOnlyFile) {
        if (isRoot())
            QSKIP("root writes a read-only file");
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
    }
    const struct stat before = statusOf(file);
    QStringList entries
        = QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    // Past the limit by its last bytes only, which a write buffered to the close would lose.
    const QByteArray content(100000, 'n');
    QString error;
    bool written = true;
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (fault == Fault::FileSizeLimit)
            limit = std::make_unique<FileSizeLimit>(content.size() - 4);
        written = OutputFile::write(name, content, &error);
    }

    QVERIFY(!written);
    QVERIFY2(error.contains(reason), qPrintable(error));
    const struct stat after = statusOf(file);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    if (S_ISREG(before.st_mode))
        QCOMPARE(TestFiles::readAll(file), QByteArray("old"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), entries);
}

QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
