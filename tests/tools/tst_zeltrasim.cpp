// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/configurationloader.h"
#include "support/devicestack.h"
#include "support/eventloopwait.h"
#include "support/simulatorprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <csignal>
#include <poll.h>
#include <random>
#include <set>
#include <termios.h>
#include <unistd.h>

namespace
{

// Drives the simulator program from outside and checks its answers, its files and its exit codes.
// Most tests start it through SimulatorProcess and talk to its pseudo-terminal through RawPort,
// whose exchange() sends bytes and gathers output until an expected text or a deadline. The
// catalogue test goes through DeviceStack instead, and two tests run the program directly with
// QProcess. Functions ending in _data supply the rows that Qt Test feeds to the function of the
// same name. This limit bounds the waits.
constexpr int timeoutMs = 10000;

// Talks to the simulator's port directly, byte for byte, as no well-behaved tool would.
class RawPort
{
public:
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal, and
    // O_NONBLOCK lets exchange() depend on poll() alone for waiting. A failed open leaves a
    // negative descriptor, which isOpen() reports.
    explicit RawPort(const QString &path)
        : descriptor(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        termios settings {};
        if (descriptor >= 0 && tcgetattr(descriptor, &settings) == 0) {
            // Raw mode turns off echo, line editing and the translation of CR and LF on this side,
            // so bytes pass unchanged both ways.
            cfmakeraw(&settings);
            tcsetattr(descriptor, TCSANOW, &settings);
        }
    }
    ~RawPort()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    // A copy would close the same descriptor a second time.
    RawPort(const RawPort &) = delete;
    RawPort &operator=(const RawPort &) = delete;

    bool isOpen() const { return descriptor >= 0; }

    // Writes everything while draining the echo, so neither side's buffer fills up.
    QByteArray exchange(const QByteArray &bytes, const QByteArray &until, int waitMs = timeoutMs)
    {
        QByteArray answer;
        int written = 0;
        const QDeadlineTimer deadline(waitMs);
        // Both conditions must be met: everything written and the text seen. An empty text is
        // contained in any answer, so such a call returns once the last byte is written. At the
        // deadline the caller gets whatever has arrived and has to check it.
        while (!deadline.hasExpired() && (written < bytes.size() || !answer.contains(until))) {
            // POLLOUT is asked for only while bytes remain; a writable port would otherwise wake
            // poll() at once on every turn and keep the loop spinning.
            pollfd entry { descriptor, short(POLLIN | (written < bytes.size() ? POLLOUT : 0)), 0 };
            if (::poll(&entry, 1, 50) <= 0)
                continue;
            if (entry.revents & POLLOUT) {
                const ssize_t count
                    = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
                // A write may take only part of the bytes, so the next one continues from this
                // count. A failed write adds nothing and is tried again after the next poll.
                written += count > 0 ? int(count) : 0;
            }
            char buffer[4096];
            const ssize_t count = (entry.revents & POLLIN) ? ::read(descriptor, buffer, sizeof buffer) : 0;
            if (count > 0)
                answer.append(buffer, int(count));
        }
        return answer;
    }

private:
    int descriptor;
};

} // namespace

// The simulator itself: what it does with hostile input, how it announces its port, and
// whether the sample catalogue describes the model it plays.
class TestZeltraSim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void survivesUntrustedInput_data();
    void survivesUntrustedInput();
    void announcesAndWithdrawsPort();
    void endsWithItsParent_data();
    void endsWithItsParent();
    void catalogueDescribesSimulatedModel();
    void answersUnderOptions_data();
    void answersUnderOptions();
    void badEntryAlwaysFailsItsCheck();
    void answersItsCommandLine_data();
    void answersItsCommandLine();
};

void TestZeltraSim::initTestCase()
{
    // QSignalSpy can record the map carried by measurementsRead only if its type is registered.
    qRegisterMetaType<QMap<QString, QString>>();
}

void TestZeltraSim::survivesUntrustedInput_data()
{
    QTest::addColumn<QByteArray>("input");
    // What the device says once it has dealt with the input, if it says anything.
    QTest::addColumn<QByteArray>("until");
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 random(7);
    QByteArray noise(200000, Qt::Uninitialized);
    for (char &c : noise)
        c = char(random());
    QTest::newRow("random bytes") << noise << QByteArray();
    QTest::newRow("endless line") << QByteArray(500000, 'x') << QByteArray();
    QTest::newRow("endless set") << QByteArray("\r\nset site=") + QByteArray(100000, 'y') << QByteArray();
    // The explicit length of 11 is needed because the text starts with a zero byte, where a plain
    // C string would end.
    QTest::newRow("control bytes") << QByteArray("\x00\x01\x7f\x7f\x7f\b\b\x1b[A\x00", 11) << QByteArray();
    // Waiting for the timeout message and the prompt keeps the next command from being sent while
    // the block is still incomplete.
    QTest::newRow("half a block") << QByteArray("\r\neeprom --write_block 9\r\n") + QByteArray(20, '\xff')
                                  << QByteArray("Timeout!\r\nzeltra$ ");
    // Twenty nines exceed the largest unsigned 64-bit number, about 1.8e19.
    QTest::newRow("bad block number")
        << QByteArray("\r\neeprom --read_block 99999999999999999999\r\n") << QByteArray();
}

void TestZeltraSim::survivesUntrustedInput()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, until);
    SimulatorProcess sim;
    QVERIFY(sim.start());
    RawPort port(sim.portPath());
    QVERIFY(port.isOpen());

    // For rows with an empty text this passes whatever comes back; the version query below is what
    // shows that the simulator still works.
    QVERIFY(port.exchange(input, until).contains(until));
    // The leading line break ends any unfinished line the input left behind. The answer may begin
    // with a long echo of that input, so a failure prints only its last 200 bytes.
    const QByteArray answer = port.exchange("\r\nshow swver\r\n", "show: swver=2.4.1\r\nzeltra$ ");
    QVERIFY2(answer.contains("show: swver=2.4.1\r\nzeltra$ "), answer.right(200).constData());
    QVERIFY(sim.stop());
}

void TestZeltraSim::announcesAndWithdrawsPort()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString link = folder.filePath("zeltra0");
    const QString portFile = folder.filePath("port");
    SimulatorProcess sim;
    QVERIFY(sim.start({ "--link", link, "--port-file", portFile }));

    QCOMPARE(QFile::symLinkTarget(link), sim.portPath());
    QFile file(portFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(file.readAll().trimmed()), sim.portPath());
    RawPort port(link);
    const QByteArray model = "show: model=ZT-500\r\nzeltra$ ";
    QVERIFY(port.exchange("\r\nshow model\r\n", model).contains(model));

    QVERIFY(sim.stop());
    // exists() follows the link and is false for a dangling one, so isSymLink() is needed to
    // notice a link left behind.
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
    QVERIFY(!QFileInfo::exists(portFile));
}

void TestZeltraSim::endsWithItsParent_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("terminated") << int(SIGTERM);
    QTest::newRow("interrupted") << int(SIGINT);
    // SIGKILL cannot be caught, so the parent has no chance to pass anything on to its child.
    QTest::newRow("killed") << int(SIGKILL);
}

// A benchmark or a test ended by a signal takes its simulator with it, which withdraws its port.
void TestZeltraSim::endsWithItsParent()
{
    QFETCH(int, signal);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString portFile = folder.filePath("port");
    // Wakes the event loop when the port file comes and goes.
    QFileSystemWatcher watcher { QStringList { folder.path() } };
    QProcess parent;
    // In the shell $0 is the simulator and $1 the port file, $$ is the shell's own process id and
    // $! the simulator's. The simulator's output is discarded so that the echoed id is the only
    // line to read, and wait keeps the shell alive as the parent.
    parent.start("sh", { "-c", "\"$0\" --parent $$ --port-file \"$1\" >/dev/null & echo $!; wait", ZELTRA_SIM_PATH,
                         portFile });
    QVERIFY(EventLoopWait::until([&] { return parent.canReadLine(); }, timeoutMs));
    const pid_t simulator = pid_t(parent.readLine().trimmed().toInt());
    // Text that is no number converts to 0, and kill() with 0 would signal the test's own process
    // group. The check therefore comes before the guard below.
    QVERIFY(simulator > 0);
    // Ends the simulator when a check fails before it has ended by itself.
    const auto cleanup = qScopeGuard([&] { ::kill(simulator, SIGKILL); });
    QVERIFY(EventLoopWait::until([&] { return QFileInfo::exists(portFile); }, timeoutMs));

    QCOMPARE(::kill(pid_t(parent.processId()), signal), 0);
    QVERIFY(parent.waitForFinished(timeoutMs));

    QVERIFY(EventLoopWait::until([&] { return !QFileInfo::exists(portFile); }, timeoutMs));
}

void TestZeltraSim::catalogueDescribesSimulatedModel()
{
    QMap<QString, DeviceDefinition> catalogue;
    QVERIFY(ConfigurationLoader().load(catalogue, QStringLiteral(ZELTRA_CATALOGUE)));
    QCOMPARE(catalogue.keys(), QStringList { "ZT-500" });
    const DeviceDefinition model = catalogue.value("ZT-500");

    std::set<MeasurementType> types;
    std::set<MeasurementUnit> units;
    QStringList names;
    for (const MeasurementDefinition &measurement : model.measurements) {
        types.insert(measurement.type);
        units.insert(measurement.unit);
        names.append(measurement.name);
    }
    // Every kind and every unit but Undefined, so the tool shows each of them on the simulator.
    QCOMPARE(int(types.size()), int(MeasurementType::SolarRadiation));
    // The enumerator's number serves as the expected count of distinct units. That holds only
    // while Undefined is 0 and this enumerator closes an unbroken run, so adding a unit after it
    // means changing this line.
    QCOMPARE(int(units.size()), int(MeasurementUnit::WattsPerSquareMeter));
    std::set<ConfigurationValueType> valueTypes;
    QStringList aliases;
    for (const ConfigurationItem &item : model.configurationItems) {
        valueTypes.insert(item.type);
        aliases.append(item.alias);
    }
    QCOMPARE(int(valueTypes.size()), 3);

    SimulatorProcess sim;
    QVERIFY(sim.start());
    DeviceStack stack(sim.portPath());
    QVERIFY(stack.connectDevice());
    // The spies are connected before the requests go out, so no signal is missed.
    QSignalSpy read(&stack.handler, &SerialPortHandlerInterface::dataRead);
    QSignalSpy measured(&stack.handler, &SerialPortHandlerInterface::measurementsRead);
    stack.handler.readValues(aliases);
    stack.handler.readMeasurements();
    // The result is not needed here: on a timeout the next comparison fails and shows the count.
    EventLoopWait::until([&] { return measured.count() == 1; }, timeoutMs);
    QCOMPARE(measured.count(), 1);

    // One dataRead is expected for each alias, and all of them by now, since the measurements were
    // requested last.
    QCOMPARE(read.count(), aliases.size());
    for (const QList<QVariant> &arguments : read)
        QVERIFY2(!arguments.at(1).toString().isEmpty(), qPrintable(arguments.at(0).toString()));
    // QMap returns its keys in ascending order, so the catalogue's names are sorted to match.
    names.sort();
    const auto values = measured.at(0).at(1).value<QMap<QString, QString>>();
    QCOMPARE(values.keys(), names);
    QVERIFY(sim.stop());
}

void TestZeltraSim::answersUnderOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("commands");
    // What each command gets back; empty where the device stays quiet.
    QTest::addColumn<QStringList>("answers");
    QTest::newRow("float decimals") << QStringList { "--float-decimals", "3" }
                                    << QStringList { "show co2_gain", "set temp_offset=-1.25" }
                                    << QStringList { "show: co2_gain=1.000", "set: temp_offset=-1.250" };
    // The first command is answered and the second, identical one is not.
    QTest::newRow("silent after a command")
        << QStringList { "--silent-after", "1" } << QStringList { "show model", "show model" }
        << QStringList { "show: model=ZT-500", "" };
    const QStringList drift { "--drift" };
    QTest::newRow("drifting text") << drift << QStringList { "show operator", "show operator", "show operator" }
                                   << QStringList { "show: operator=Keldane~", "show: operator=Keldane~^",
                                                    "show: operator=Keldane~^~" };
    // Each read adds 60: 65, 125, 185.
    QTest::newRow("drifting whole number, past its maximum")
        << drift << QStringList { "show averaging", "show averaging", "show averaging" }
        << QStringList { "show: averaging=65", "show: averaging=125", "show: averaging=185" };
    QTest::newRow("drifting decimal, past its maximum")
        << drift << QStringList { "show co2_gain", "show co2_gain", "show co2_gain" }
        << QStringList { "show: co2_gain=3.00", "show: co2_gain=5.00", "show: co2_gain=7.00" };
    QTest::newRow("identity does not drift")
        << drift << QStringList { "show model", "show model" } << QStringList { "show: model=ZT-500", "show: model=ZT-500" };
    QTest::newRow("model text") << QStringList { "--model", "<b>Evil</b>" } << QStringList { "show model" }
                                << QStringList { "show: model=<b>Evil</b>" };
    // Numbering continues from one command to the next: x0 and x1, then x2 and x3.
    QTest::newRow("invented names") << QStringList { "--invent-names", "2" } << QStringList { "show meas", "show meas" }
                                    << QStringList { ";x0=1.0;x1=1.0\"", ";x2=1.0;x3=1.0\"" };
}

void TestZeltraSim::answersUnderOptions()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, answers);
    SimulatorProcess sim;
    QVERIFY(sim.start(options));
    RawPort port(sim.portPath());
    for (int i = 0; i < commands.size(); ++i) {
        const QByteArray command = "\r\n" + commands.at(i).toLatin1() + "\r\n";
        // The answer's text comes before the prompt, so the prompt after the leading empty line
        // does not end the exchange early.
        const QByteArray expected = answers.at(i).toLatin1() + "\r\nzeltra$ ";
        const QByteArray answer
            = port.exchange(command, expected, answers.at(i).isEmpty() ? 1000 : timeoutMs);
        // The port may still echo the command, so the answer need not be empty. The echo "show
        // model" has no colon, while a reply such as "show: model=ZT-500" does.
        if (answers.at(i).isEmpty())
            QVERIFY2(!answer.contains(": "), answer.constData());
        else
            QVERIFY2(answer.contains(expected), answer.constData());
    }
    QVERIFY(sim.stop());
}

void TestZeltraSim::badEntryAlwaysFailsItsCheck()
{
    // The same seed, so both logs hold the same entries.
    SimulatorProcess plain;
    QVERIFY(plain.start());
    SimulatorProcess faulty;
    QVERIFY(faulty.start({ "--bad-entry", "2" }));
    RawPort plainPort(plain.portPath());
    RawPort faultyPort(faulty.portPath());
    const auto entry = [](RawPort &port, int index) {
        // No empty line first: its prompt would end the exchange before the answer.
        const QByteArray answer
            = port.exchange(QByteArray("log --read=") + QByteArray::number(index) + "\r\n", "\r\nzeltra$ ");
        // Cuts off the echoed command, so that only the entry from its first "0000" onwards is
        // compared.
        return answer.mid(answer.indexOf("0000"));
    };

    const QByteArray good = entry(plainPort, 2);
    const QByteArray bad = entry(faultyPort, 2);
    QVERIFY(good.contains('#'));
    // The text before '#' must agree, so the difference required next lies at the '#' or after it.
    QCOMPARE(bad.left(bad.indexOf('#')), good.left(good.indexOf('#')));
    QVERIFY(bad != good);
    // Reading again gives the same bad bytes, so a retry does not get past the error, and the
    // neighbouring entry is untouched.
    QCOMPARE(entry(faultyPort, 2), bad);
    QCOMPARE(entry(faultyPort, 3), entry(plainPort, 3));
    QVERIFY(plain.stop());
    QVERIFY(faulty.stop());
}

void TestZeltraSim::answersItsCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("version") << QStringList { "--version" } << 0 << "zeltra-sim " ZELTO_VERSION "\n"
                             << QString();
    QTest::newRow("version, short") << QStringList { "-v" } << 0 << "zeltra-sim " ZELTO_VERSION "\n"
                                    << QString();
    QTest::newRow("help names the version option")
        << QStringList { "--help" } << 0 << "--version" << QString();
    // A rejected option is reported on the error stream, with status 2 and nothing on standard
    // output.
    QTest::newRow("unknown option") << QStringList { "--colour" } << 2 << QString()
                                    << "Unknown option 'colour'.";
}

// What it prints for its options, and where, without opening a port.
void TestZeltraSim::answersItsCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess sim;
    sim.start(QStringLiteral(ZELTRA_SIM_PATH), arguments);
    QVERIFY(sim.waitForFinished(timeoutMs));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    const QString printed = QString::fromLocal8Bit(sim.readAllStandardOutput());
    const QString complained = QString::fromLocal8Bit(sim.readAllStandardError());
    // Both streams go into the failure message, since either may explain an unexpected status.
    QVERIFY2(sim.exitCode() == exitCode, qPrintable(printed + complained));
    // An empty expectation means the stream must stay silent; otherwise the text only has to occur
    // somewhere in it.
    QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.contains(out), qPrintable(printed));
    QVERIFY2(err.isEmpty() ? complained.isEmpty() : complained.contains(err), qPrintable(complained));
    if (exitCode == 0 && arguments.first().startsWith(QLatin1String("-v")))
        QCOMPARE(printed, out);
}

// Runs with a QCoreApplication, so the event loop works without a display.
QTEST_GUILESS_MAIN(TestZeltraSim)
#include "tst_zeltrasim.moc"
