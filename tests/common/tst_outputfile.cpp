// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/outputfile.h"
#include "support/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

// What the written name refers to. A new kind gets an existing file with "old" in it unless
// prepare() excludes it there, and needs a case in the switch if it takes more than that.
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
    InPlace,
};

// Reasons for a write to fail. Each has its set-up in failureLeavesTheOldFile() and the expected
// message in its data function.
enum class Fault {
    FileSizeLimit,
    Folder,
    MissingFolder,
    LinkLoop,
    ReadOnlyFile,
    FullDevice,
};

// With follow false the link itself is looked at, not what it points to. A mode of 0 stands for
// "does not exist", which is unambiguous because an existing file has its type in the mode.
struct stat statusOf(const QString &path, bool follow = true)
{
    struct stat status = {};
    const QByteArray name = QFile::encodeName(path);
    if ((follow ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status)) != 0)
        status.st_mode = 0;
    return status;
}

// The effective user decides what may be done to files, so rows that need root's rights, or their
// absence, ask this before they run.
bool isRoot()
{
    return ::geteuid() == 0;
}

// A limit on the size of every file the process writes, until the end of its scope.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before);
        // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with
        // an error that can be reported.
        signalBefore = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered; the hard one stays, since a process without privileges
        // could not raise it again in the destructor.
        const struct rlimit limit = { bytes, before.rlim_max };
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before);
        // Put back after the limit, so that there is no moment with the low limit in force and the
        // signal deadly again.
        std::signal(SIGXFSZ, signalBefore);
    }

private:
    // Limit and handler as found by the constructor, for the destructor to put back.
    struct rlimit before = {};
    void (*signalBefore)(int) = nullptr;
};

// A target of one kind in a folder of its own, and its reader where it needs one.
class TargetFolder
{
    // Declared first because file and name are initialised from it, and members are initialised in
    // the order of their declaration. It is also destroyed last, after the reader has ended.
    QTemporaryDir folder;

public:
    // The file that should hold the content in the end. It differs from name when the test writes
    // through a link or a descriptor.
    QString file = folder.filePath("target");
    // The name written to.
    QString name = file;

    // Not copyable: the FIFO's reader thread holds a pointer to this object, and two copies would
    // close the same pipe.
    TargetFolder() = default;
    TargetFolder(const TargetFolder &) = delete;
    TargetFolder &operator=(const TargetFolder &) = delete;
    // A check that failed early leaves no reader waiting.
    ~TargetFolder()
    {
        // get() leaves the future invalid, so nothing is read twice after a test that called
        // readBack() itself.
        if (reader.valid())
            readBack();
    }

    QString path() const { return folder.path(); }
    QStringList entries() const
    {
        // QDir::System is needed to list FIFOs, devices and links whose target is missing.
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    }

    // False when it cannot be made; skip tells why it cannot be here.
    bool prepare(Target target, QString *skip)
    {
        if (target == Target::NullDevice && (!isRoot() || !TestFiles::makeDevice(file, 3)))
            *skip = QStringLiteral("no device can be made here");
        if ((target == Target::OtherOwner || target == Target::InPlace) && !isRoot())
            *skip = QStringLiteral("only root gives a file away");
        // True with skip filled in means "nothing went wrong, but not here"; callers check the
        // result first and skip after that.
        if (!skip->isEmpty())
            return true;
        // The remaining kinds start from an existing file with "old" in it. Its mode is set
        // explicitly, so the umask has no say in the mode that must be kept.
        if (target != Target::NewName && target != Target::DanglingLink && target != Target::Fifo
            && target != Target::Descriptor && target != Target::NullDevice
            && (!TestFiles::writeFile(file, "old")
                || ::chmod(QFile::encodeName(file).constData(), 0640) != 0))
            return false;
        switch (target) {
        case Target::Link:
        case Target::DanglingLink:
            name = folder.filePath("link");
            // The link holds the bare name "target", which the system resolves from the link's own
            // folder and not from the current one.
            return QFile::link("target", name);
        case Target::LinkToLink:
            // Two steps, outer to link to target, the first with an absolute path and the second
            // with a relative one.
            name = folder.filePath("outer");
            return QFile::link("target", folder.filePath("link"))
                && QFile::link(folder.filePath("link"), name);
        case Target::Fifo:
            return prepareFifo();
        case Target::Descriptor:
            return preparePipe();
        case Target::OtherOwner:
            return ::chown(QFile::encodeName(file).constData(), 65534, 65534) == 0;
        // The sticky bit in 01777 lets other users add files but not rename over or remove root's,
        // so user 65534 can write the content but cannot swap the file.
        case Target::InPlace:
            // Root's file that every user may write, in a folder every user may add to.
            return ::chmod(QFile::encodeName(file).constData(), 0666) == 0
                && ::chmod(QFile::encodeName(folder.path()).constData(), 01777) == 0;
        default:
            return true;
        }
    }

    // What the reader took, or the file's content.
    QByteArray readBack()
    {
        // The reader sees the end of the data only when the last writing end is closed. Setting
        // the member to -1 keeps a second call from closing a number that may be in use again.
        if (pipeEnds[1] >= 0)
            ::close(std::exchange(pipeEnds[1], -1));
        // With O_NONBLOCK the open fails at once if no reader is there, instead of waiting for
        // one. If the reader is still waiting, opening and closing gives it an empty result.
        if (reader.valid()) {
            // Ends a reader still waiting for a writer that never came.
            const int writer
                = ::open(QFile::encodeName(folder.filePath("fifo")).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            return reader.get();
        }
        return TestFiles::readAll(file);
    }

private:
    // A second name of the FIFO lets the test end its reader whatever became of the first.
    bool prepareFifo()
    {
        // If a write replaced "target" with a plain file, the waiting reader could still be
        // reached through "fifo".
        const QByteArray kept = QFile::encodeName(folder.filePath("fifo"));
        if (::mkfifo(kept.constData(), 0600) != 0
            || ::link(kept.constData(), QFile::encodeName(file).constData()) != 0)
            return false;
        // The reader must run alongside the test, because opening a FIFO for writing waits until
        // someone reads. launch::async rules out a reader that starts only at get().
        reader = std::async(std::launch::async, [this] { return TestFiles::readAll(file); });
        return true;
    }

    bool preparePipe()
    {
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            return false;
        // A path to the open writing end, valid only within this process and while the descriptor
        // stays open.
        name = QStringLiteral("/proc/self/fd/%1").arg(pipeEnds[1]);
        // Reading has to go on during the write: 100000 bytes are more than a Linux pipe holds by
        // default, 65536, so the writer would block. QFile takes over the reading end and closes
        // it.
        reader = std::async(std::launch::async, [this] {
            QFile end;
            return end.open(pipeEnds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) ? end.readAll()
                                                                                            : QByteArray();
        });
        return true;
    }

    // Reading end, then writing end; -1 means there is no pipe to close.
    int pipeEnds[2] = { -1, -1 };
    // A future from std::async waits for its thread when destroyed, so a reader that was never
    // ended would hang the test there.
    std::future<QByteArray> reader;
};

} // namespace

// Lets the enums be used as test data columns. It has to stand outside the unnamed namespace,
// since it specialises a template of Qt's.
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
    // True where a new file takes the old one's place, seen as a changed inode; false where the
    // content must go into the very object that is there.
    QTest::addColumn<bool>("replaced");
    QTest::newRow("regular file, mode kept") << Target::RegularFile << true;
    QTest::newRow("new name") << Target::NewName << true;
    QTest::newRow("link, target replaced") << Target::Link << true;
    QTest::newRow("dangling link, target made") << Target::DanglingLink << true;
    QTest::newRow("link to a link") << Target::LinkToLink << true;
    QTest::newRow("FIFO") << Target::Fifo << false;
    QTest::newRow("open descriptor") << Target::Descriptor << false;
    QTest::newRow("character device") << Target::NullDevice << false;
    QTest::newRow("another user's file, as root") << Target::OtherOwner << true;
    QTest::newRow("another user's file, written in place") << Target::InPlace << false;
}

void TestOutputFile::writesEachKindOfTarget()
{
    QFETCH(Target, target);
    QFETCH(bool, replaced);
    TargetFolder folder;
    QString skip;
    QVERIFY(folder.prepare(target, &skip));
    if (!skip.isEmpty())
        QSKIP(qPrintable(skip));
    // For a name that does not exist yet the inode stays 0, so a file made there counts as
    // replaced. For the descriptor it is 0 both before and after, which counts as not replaced.
    const struct stat before = statusOf(folder.file);
    const QByteArray content(100000, 'n');

    QString reason;
    bool written = false;
    // The file system's user of one thread only, without root's rights over files.
    if (target == Target::InPlace)
        written = std::async(std::launch::async, [&] {
                      ::setfsgid(65534);
                      ::setfsuid(65534);
                      return OutputFile::write(folder.name, content, &reason);
                  }).get();
    else
        written = OutputFile::write(folder.name, content, &reason);
    // Comes before the checks so that the pipe's writing end is closed and the reader ends even
    // when the write failed.
    const QByteArray read = folder.readBack();

    QVERIFY2(written, qPrintable(reason));
    const struct stat after = statusOf(folder.file);
    QCOMPARE(after.st_ino != before.st_ino, replaced);
    if (target != Target::NullDevice)
        QCOMPARE(read, content);
    // A link must still be a link after the write. The descriptor's name lies outside the folder
    // and is left out.
    if (folder.name.startsWith(folder.path()) && folder.name != folder.file)
        QVERIFY(S_ISLNK(statusOf(folder.name, false).st_mode));
    // Mode, owner and device number can be compared only if something existed before.
    if (before.st_mode != 0) {
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_rdev, before.st_rdev);
    }
    // Apart from the names the set-up made, just the target may remain; a temporary file left
    // behind would show here.
    QStringList left = folder.entries();
    left.removeAll("link");
    left.removeAll("outer");
    left.removeAll("fifo");
    QCOMPARE(left, target == Target::Descriptor ? QStringList() : QStringList { "target" });
}

void TestOutputFile::failureLeavesTheOldFile_data()
{
    QTest::addColumn<Fault>("fault");
    // Part of the expected message, searched for within the error text, so the rest of the wording
    // is free.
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
    // The name is made a folder, a device or a file with "old" in it, depending on the fault. The
    // rows for a missing folder and a link loop also get that file, as a bystander that must stay
    // as it is.
    if (fault == Fault::Folder)
        QVERIFY(QDir().mkdir(file));
    else if (fault == Fault::FullDevice && (!isRoot() || !TestFiles::makeDevice(file, 7)))
        QSKIP("no device can be made here");
    else if (fault != Fault::FullDevice)
        QVERIFY(TestFiles::writeFile(file, "old"));
    if (fault == Fault::MissingFolder)
        name = folder.filePath("gone/target");
    if (fault == Fault::LinkLoop) {
        // a points to b and b back to a, so following the name never reaches a file.
        name = folder.filePath("a");
        QVERIFY(QFile::link(folder.filePath("b"), name));
        QVERIFY(QFile::link(name, folder.filePath("b")));
    }
    if (fault == Fault::ReadOnlyFile) {
        // Permission bits do not hold root back, so the write would succeed and the row would
        // prove nothing.
        if (isRoot())
            QSKIP("root writes a read-only file");
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
    }
    const struct stat before = statusOf(file);
    // Taken after the set-up, so that any difference at the end comes from the failed write.
    QStringList entries
        = QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    // Past the limit by its last bytes only, which a write buffered to the close would lose.
    const QByteArray content(100000, 'n');
    QString error;
    bool written = true;
    {
        // The inner block lifts the limit before the checks run, since it would also hit files
        // that the test itself writes. The limit is 99996 bytes for a content of 100000.
        std::unique_ptr<FileSizeLimit> limit;
        if (fault == Fault::FileSizeLimit)
            limit = std::make_unique<FileSizeLimit>(content.size() - 4);
        written = OutputFile::write(name, content, &error);
    }

    QVERIFY(!written);
    QVERIFY2(error.contains(reason), qPrintable(error));
    const struct stat after = statusOf(file);
    // The same inode shows that no new file took the place of the old one, even for a moment that
    // ended in an error.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    // Only a regular file has the "old" to compare; the folder and the device are covered by
    // inode, mode and the listing.
    if (S_ISREG(before.st_mode))
        QCOMPARE(TestFiles::readAll(file), QByteArray("old"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), entries);
}

QTEST_GUILESS_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
