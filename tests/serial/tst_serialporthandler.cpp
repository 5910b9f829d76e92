// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/utils.h"
#include "serial/serialporthandler.h"
#include "serial/serialportjobtransmitfirmwareblock.h"
#include "serial/serialportqueue.h"
#include "support/eventloopwait.h"
#include "support/fakeserialport.h"
#include "support/signallog.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <set>

using HandlerCall = std::function<void(SerialPortHandler &)>;
// Qt's meta-type system has to know this type before a data table can hold it: both
// addColumn<HandlerCall>() and QFETCH(HandlerCall, ...) pass the callable through a QVariant. The
// macro has to stand at global scope, after the alias it names.
Q_DECLARE_METATYPE(HandlerCall)

namespace
{

// Builds the shell's whole answer to one log request: the echoed command, the line itself and the
// closing prompt. The index is plain in the echo but padded to five digits in the line, so index 1
// gives "--read=1" and then "00001=".
QString logLine(int index, const QString &data, bool damaged = false)
{
    // Flipping the lowest bit always yields a different number, so a damaged line keeps its form
    // and data and fails on the checksum alone; 0x3a would become 0x3b.
    const int checksum = Utils::checksum(data) ^ (damaged ? 0x01 : 0x00);
    // Each arg() call fills the lowest marker still left, so the data must hold no %1-style text,
    // or the checksum would land inside it.
    return QStringLiteral("$ log --read=%1\r\n%2=%3#%4\r\n$ ")
        .arg(index)
        .arg(index, 5, 10, QLatin1Char('0'))
        .arg(data)
        .arg(checksum, 2, 16, QLatin1Char('0'));
}

QByteArray eepromBlock(int block)
{
    // Byte i holds (3 * block + i) modulo 256, so block 5 runs from 15 to 78. Neighbouring blocks
    // therefore differ and a swapped or shifted block shows up, though the pattern repeats every
    // 256 blocks.
    QByteArray bytes(64, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((block * 3 + i) & 0xff);
    return bytes;
}

QByteArray eepromImage()
{
    // 1024 blocks of 64 bytes in ascending order make 65536 bytes, with block n at offset 64 * n.
    QByteArray image;
    for (int block = 0; block < 1024; ++block)
        image.append(eepromBlock(block));
    return image;
}

// Answers like a device does: the shell's commands, EEPROM blocks and their raw bytes.
struct Device {
    // Counts the entries without the title line: index 0 is the title, and the entries are 1 to
    // logEntries.
    int logEntries = 0;
    // Indexes whose next answer carries a wrong checksum. Answering takes the index out, so a
    // repeated request gets a good line.
    std::set<int> damagedOnce;
    // Blocks that never answer. Unlike damagedOnce this set is not used up, so repeated requests
    // stay unanswered too.
    std::set<int> silentBlocks;

    QString answer(const FakeSerialPort::Write &write)
    {
        // Raw writes are told apart by size alone. A 64-byte EEPROM block gets the prompt and
        // "Done" in one answer, since the write_block command before it matches nothing below and
        // stays silent; a 16-byte firmware piece gets nothing.
        if (write.raw)
            return write.data.size() == 64 ? QStringLiteral("\r\nPlease input 64 bytes\r\n\r\nDone\r\n")
                                           : QString();
        // Commands come with line ends around them, and the anchored patterns below match only
        // once these are gone.
        const QString command = write.text.trimmed();
        QRegularExpressionMatch match;
        if (command == "show swver")
            return "$ show swver\r\nshow: swver=1.0\r\n$ ";
        if (command == "log --count")
            return QStringLiteral("$ log --count\r\ncount=%1\r\n$ ").arg(logEntries);
        if ((match = QRegularExpression("^log --read=(\\d+)$").match(command)).hasMatch()) {
            const int index = match.captured(1).toInt();
            // Both %1 markers take the index, so entry 2 reads "2019-03-04T13:02:00,2.5,40". The
            // minute has a fixed leading zero, which keeps the time well formed for indexes up to
            // 9.
            const QString data = index == 0 ? QStringLiteral("time,co2,t")
                                            : QStringLiteral("2019-03-04T13:0%1:00,%1.5,40").arg(index);
            // erase() returns how many elements it removed: 1 on the first request for a damaged
            // index, 0 on each later one.
            return logLine(index, data, damagedOnce.erase(index) > 0);
        }
        if ((match = QRegularExpression("^eeprom --read_block (\\d+)$").match(command)).hasMatch()) {
            const int block = match.captured(1).toInt();
            if (silentBlocks.count(block))
                return QString();
            return "$ " + command + "\r\n" + QString::fromLatin1(eepromBlock(block).toHex()) + "\r\nDone\r\n";
        }
        // Confirms whatever assignment was sent, so "set a=1" is answered with "set: a=1" and the
        // reported value equals the requested one.
        if ((match = QRegularExpression("^set (.*)$").match(command)).hasMatch())
            return "$ " + command + "\r\nset: " + match.captured(1) + "\r\n$ ";
        // Everything else stays silent, including "b" and "reboot --really"; tests that need an
        // answer to those feed it themselves.
        return QString();
    }
};

} // namespace

// Each test works on a new handler, queue and fake port. It calls the handler, lets the port
// answer through a responder or feed(), and compares the written commands and the logged signals.
// Reports of jobs reach the log only once the event loop has run, so most tests wait with
// EventLoopWait; refusals and a lost line are checked without waiting.
class TestSerialPortHandler : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void connectToDevice();
    void openFailureIsReportedOnce();
    void operationsNeedConnectionAndName();
    void setValuesFromTextSkipsMalformedLines();
    void queuedSignalsArriveFromTheEventLoop_data();
    void queuedSignalsArriveFromTheEventLoop();
    void logRead_data();
    void logRead();
    void readLogWhileReading();
    void cancelledLogReadLeavesNothingBehind();
    void implausibleLogCountIsRefused();
    void backupAssemblesTheImage();
    void backupFailureCancelsTheRest();
    void restoreWritesEveryBlock();
    void restoreRefusesAnImageOfTheWrongSize_data();
    void restoreRefusesAnImageOfTheWrongSize();
    void firmwareUpdate();
    void firmwareUpdateAfterRestart_data();
    void firmwareUpdateAfterRestart();
    void firmwareUpdateFails_data();
    void firmwareUpdateFails();
    void firmwareIsQueuedAPieceAtATime();
    void lostLineIsReportedOnceAndDropsTheJobs();
    void portClosedAsAnAnswerEndsKeepsNoAnswerTime();

private:
    void connectDevice();

    // Shared with the handler, and kept here so that tests can ask which jobs are waiting.
    QSharedPointer<SerialPortQueue> queue;
    SerialPortHandler *handler = nullptr;
    // Borrowed: init() hands the owning pointer to the handler, so this one is valid only until
    // cleanup().
    FakeSerialPort *port = nullptr;
    SignalLog *log = nullptr;
    Device device;
};

void TestSerialPortHandler::init()
{
    // The handler is built on the queue and gets its port before the log starts to watch it. The
    // test keeps only a bare pointer to the port, as the local shared pointer ends with this
    // function.
    queue = QSharedPointer<SerialPortQueue>::create();
    handler = new SerialPortHandler(queue);
    const auto shared = QSharedPointer<FakeSerialPort>::create();
    port = shared.data();
    handler->setSerialPort(shared);
    log = new SignalLog;
    log->watch(handler);
    // Entries, damage and silent blocks set by an earlier test must not leak into the next one.
    device = Device();
}

void TestSerialPortHandler::cleanup()
{
    // Taken down in reverse: the log watches the handler, and the handler uses the queue, whose
    // last reference held here goes at the end.
    delete log;
    delete handler;
    queue.reset();
}

void TestSerialPortHandler::connectDevice()
{
    // The responder reads the device member at the time of each write, so a test may change the
    // device after connecting and still see the change in the answers.
    port->setResponder([this](const FakeSerialPort::Write &write) { return device.answer(write); });
    handler->connectToDevice();
    QVERIFY(EventLoopWait::until([&] { return handler->isConnected(); }));
    // Forgets the connect exchange, so that tests can compare events and writes from index 0 with
    // their own traffic only.
    log->events.clear();
    port->writes.clear();
}

void TestSerialPortHandler::connectToDevice()
{
    QCOMPARE(handler->portName(), QString("ttyFAKE0"));
    handler->connectToDevice();
    QVERIFY(port->isOpen());
    QCOMPARE(port->texts(), QStringList { "\r\nshow swver\r\n" });
    port->feed("$ show swver\r\nshow: swver=1.0\r\n$ ");
    // The answer is complete at this point, yet the state changes only when its report has passed
    // through the event loop.
    QVERIFY(!handler->isConnected());
    QVERIFY(EventLoopWait::until([&] { return handler->isConnected(); }));
    QCOMPARE(log->events, QStringList { "connected()" });
}

void TestSerialPortHandler::openFailureIsReportedOnce()
{
    port->openSucceeds = false;
    handler->connectToDevice();
    // Not a lost line: the port was never open. The reason is the port's own.
    const QString failure = "Unable to open port ttyFAKE0: No such file or directory.";
    QCOMPARE(log->events, QStringList { "connectFailed(" + failure + ")" });
    QVERIFY(port->writes.isEmpty());
    // The same failure takes another signal here: connectToDevice() reports connectFailed, while a
    // direct openPort() returns false and reports error. The log still holds the first event, so
    // the comparison below covers both.
    QVERIFY(!handler->openPort());
    QCOMPARE(log->events, QStringList({ "connectFailed(" + failure + ")", "error(" + failure + ")" }));
}

void TestSerialPortHandler::operationsNeedConnectionAndName()
{
    // ignoreMessage() hides one matching message and also fails the test if that message never
    // comes, so the refusal is checked as well as silenced.
    QTest::ignoreMessage(QtWarningMsg, "Unable to add job false false");
    handler->readValue("swver");
    handler->readMeasurements();
    handler->setValue("a", "1");
    handler->readLog();
    handler->backupEeprom();
    QVERIFY(port->writes.isEmpty());

    connectDevice();
    // Now the connection is there and the empty name is what stops both calls.
    QTest::ignoreMessage(QtWarningMsg, "Unable to add job true true");
    handler->readValue(QString());
    handler->setValue(QString(), "1");
    QVERIFY(port->writes.isEmpty());
}

void TestSerialPortHandler::setValuesFromTextSkipsMalformedLines()
{
    connectDevice();
    QTest::ignoreMessage(QtDebugMsg, "Invalid key value pair (\"b\")");
    // The leading blanks are not part of the name, "b" has no equals sign and is skipped with a
    // message, and the blank lines at the end lead to no write. The two good lines are sent in
    // their order.
    handler->setValuesFromText("  a=1\r\nb\r\nc=2\r\n\r\n");
    // The result of the wait is not needed: the comparison after it makes the same check and
    // prints both lists when they differ.
    EventLoopWait::until([&] {
        return log->events == QStringList { "dataWritten(a,1)", "dataWritten(c,2)", "allJobsDone()" };
    });
    QCOMPARE(log->events, (QStringList { "dataWritten(a,1)", "dataWritten(c,2)", "allJobsDone()" }));
    QCOMPARE(port->texts(), (QStringList { "\r\nset a=1\r\n", "\r\nset c=2\r\n" }));
}

void TestSerialPortHandler::queuedSignalsArriveFromTheEventLoop_data()
{
    QTest::addColumn<HandlerCall>("call");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("events");
    const QString allDone = "allJobsDone()";
    QTest::newRow("read value") << HandlerCall([](auto &h) { h.readValue("x"); }) << "show: x=1\r\n$ "
                                << QStringList { "dataRead(x,1)", allDone };
    // The call asks for 2 but the device confirms 3, which proves that the signal carries the
    // device's answer and not the requested value.
    QTest::newRow("write value") << HandlerCall([](auto &h) { h.setValue("x", "2"); }) << "set: x=3\r\n$ "
                                 << QStringList { "dataWritten(x,3)", allDone };
    QTest::newRow("measurements") << HandlerCall([](auto &h) { h.readMeasurements(); })
                                  << "show: meas=\"co2=400\"\r\n$ "
                                  << QStringList { "measurementsRead(co2=400)", allDone };
    // The device sends a time without a zone, and the Z in the expected event shows that it is
    // taken as UTC.
    QTest::newRow("device clock") << HandlerCall([](auto &h) { h.readDate(); }) << "2020-01-02T03:04:05\r\n$ "
                                  << QStringList { "valueRead(ValueDeviceClock,2020-01-02T03:04:05Z)", allDone };
    QTest::newRow("device model") << HandlerCall([](auto &h) { h.readDeviceModel(); })
                                  << "Model: ZT-100\r\nSerial: 1"
                                  << QStringList { "valueRead(ValueDeviceModel,ZT-100)", allDone };
    // Without the log option only the availability is reported: no logRead follows, and the read
    // ends there.
    QTest::newRow("log availability, count kept back")
        << HandlerCall([](auto &h) { h.readLog(); }) << "No LOG option installed!\r\n$ "
        << QStringList { "valueRead(ValueLogAvailable,false)", allDone };
    QTest::newRow("erase log") << HandlerCall([](auto &h) { h.eraseLog(); }) << "Log erased!\r\n$ "
                               << QStringList { "actionFinished(ActionLogErased,)", allDone };
    // An invalid time fails the job before it needs an answer, hence the empty reply. An error is
    // not followed by allJobsDone.
    QTest::newRow("job error") << HandlerCall([](auto &h) { h.setDate(QDateTime()); }) << QString()
                               << QStringList { "error(Set device clock failed: Unable to set time, invalid "
                                                "timestamp given: )" };
}

void TestSerialPortHandler::queuedSignalsArriveFromTheEventLoop()
{
    QFETCH(HandlerCall, call);
    QFETCH(QString, reply);
    QFETCH(QStringList, events);
    connectDevice();
    // Removes the device's own answers, so the reply of the row is the only one the job sees.
    port->setResponder({});

    call(*handler);
    if (!reply.isEmpty())
        port->feed(reply);
    // The heart of the test: the reply has been handled inside feed(), but nothing may be reported
    // before control returns to the event loop. A signal emitted directly would already be in the
    // log.
    QVERIFY(log->events.isEmpty());
    EventLoopWait::until([&] { return log->events == events; });
    QCOMPARE(log->events, events);
}

void TestSerialPortHandler::logRead_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QList<int>>("damaged");
    QTest::addColumn<QStringList>("events");
    const QString titles = "time,co2,t";
    // The title line is read even when the log is empty, so logRead still arrives with the titles
    // and no entries, and without any progress.
    QTest::newRow("no entries") << 0 << QList<int> {}
                                << QStringList { "valueRead(ValueLogAvailable,true)", "logRead(" + titles + ",)" };
    // Progress runs from 0 at the first entry to 100 at the last. A single entry is both, and
    // reports 100.
    QTest::newRow("one entry") << 1 << QList<int> {}
                               << QStringList { "valueRead(ValueLogAvailable,true)", "logReadProgress(100)",
                                                "logRead(" + titles + ",2019-03-04T13:01:00Z/1.5,40)" };
    const QStringList three {
        "valueRead(ValueLogAvailable,true)", "logReadProgress(0)", "logReadProgress(50)", "logReadProgress(100)",
        "logRead(" + titles
            + ",2019-03-04T13:01:00Z/1.5,40|2019-03-04T13:02:00Z/2.5,40|2019-03-04T13:03:00Z/"
              "3.5,40)"
    };
    QTest::newRow("three entries") << 3 << QList<int> {} << three;
    // The expected events are those of the undamaged row: asking again for the titles and for
    // entry 2 leaves no trace in the signals.
    QTest::newRow("three entries, damaged answers asked again") << 3 << QList<int> { 0, 2 } << three;
}

void TestSerialPortHandler::logRead()
{
    QFETCH(int, entries);
    QFETCH(QList<int>, damaged);
    QFETCH(QStringList, events);
    connectDevice();
    device.logEntries = entries;
    device.damagedOnce = std::set<int>(damaged.cbegin(), damaged.cend());

    handler->readLog();
    // The queue runs empty once between the count and the entries it brings.
    events.insert(1, "allJobsDone()");
    events.append("allJobsDone()");
    EventLoopWait::until([&] { return log->events == events; });
    QCOMPARE(log->events, events);
    // The repeat is visible only in the writes: a damaged title line is requested twice, an intact
    // one once.
    QCOMPARE(port->texts().count("\r\nlog --read=0\r\n"), damaged.contains(0) ? 2 : 1);

    // The read is over: the next one asks for the count again.
    port->writes.clear();
    handler->readLog();
    // The event loop has not run since the call, so the count cannot have led to entry requests
    // yet.
    QCOMPARE(port->texts(), QStringList { "\r\nlog --count\r\n" });
}

void TestSerialPortHandler::readLogWhileReading()
{
    connectDevice();
    port->setResponder({});
    handler->readLog();
    port->feed("$ log --count\r\ncount=2\r\n$ ");
    // The first entry request is written only after the report of the count has come through the
    // loop, so the read is in its second stage from here on.
    EventLoopWait::until([&] { return port->lastText() == QString("\r\nlog --read=0\r\n"); });
    QCOMPARE(port->lastText(), QString("\r\nlog --read=0\r\n"));
    QTest::ignoreMessage(QtDebugMsg, "virtual void SerialPortHandler::readLog() Already reading log");
    handler->readLog();

    // Cancelling ends the read at once, without the event loop, so the next readLog() is accepted
    // and starts with the count.
    handler->cancelLogRead();
    port->writes.clear();
    handler->readLog();
    QCOMPARE(port->texts(), QStringList { "\r\nlog --count\r\n" });
}

void TestSerialPortHandler::cancelledLogReadLeavesNothingBehind()
{
    connectDevice();
    port->setResponder({});
    handler->readLog();
    port->feed("$ log --count\r\ncount=1\r\n$ ");
    EventLoopWait::until([&] { return port->lastText() == QString("\r\nlog --read=0\r\n"); });
    QCOMPARE(port->lastText(), QString("\r\nlog --read=0\r\n"));
    // Both answers are recognised, but their reports still wait in the event loop when the
    // operator cancels.
    port->feed(logLine(0, "time,old"));
    port->feed(logLine(1, "2000-01-01T00:00:00,9"));
    handler->cancelLogRead();
    // Drops what was logged before the cancel, so that only late reports can show up below.
    log->events.clear();
    QCoreApplication::processEvents();
    // The queue still reports that it is empty, but neither the old titles nor the old entry come
    // through.
    QCOMPARE(log->events, QStringList { "allJobsDone()" });

    log->events.clear();
    port->setResponder([this](const FakeSerialPort::Write &write) { return device.answer(write); });
    device.logEntries = 1;
    handler->readLog();
    // Five events make a full read of one entry: availability, allJobsDone after the count,
    // progress, logRead and the final allJobsDone.
    EventLoopWait::until([&] { return log->events.size() == 5; });
    QCOMPARE(log->events.size(), 5);
    // Titles or an entry left over from the cancelled read would appear in this logRead, as
    // "time,old" or as a second entry from the year 2000.
    QCOMPARE(log->events.mid(2, 2),
             (QStringList { "logReadProgress(100)", "logRead(time,co2,t,2019-03-04T13:01:00Z/1.5,40)" }));
}

void TestSerialPortHandler::implausibleLogCountIsRefused()
{
    connectDevice();
    device.logEntries = 100000;
    QTest::ignoreMessage(QtWarningMsg,
                         "void SerialPortHandler::onLogCountRead(int) Refusing a log of 100000 entries");
    handler->readLog();
    EventLoopWait::until([&] {
        return log->events
            == QStringList { "valueRead(ValueLogAvailable,true)",
                             "error(The device reported 100000 log entries, more than a log can hold)",
                             "allJobsDone()" };
    });
    QCOMPARE(log->events,
             (QStringList { "valueRead(ValueLogAvailable,true)",
                            "error(The device reported 100000 log entries, more than a log can hold)",
                            "allJobsDone()" }));
    // The refusal comes before any entry is requested, so the count stays the only command.
    QCOMPARE(port->texts(), QStringList { "\r\nlog --count\r\n" });
}

void TestSerialPortHandler::backupAssemblesTheImage()
{
    connectDevice();
    // The log keeps only a short text for the image, such as its size; the spy keeps the
    // arguments, from which the bytes are read below.
    QSignalSpy actions(handler, &SerialPortHandlerInterface::actionFinished);
    handler->backupEeprom();
    // 1024 block reports, one for the finished image and allJobsDone.
    EventLoopWait::until([&] { return log->events.size() == (1024 + 2); }, 60000);
    QCOMPARE(log->events.size(), 1024 + 2);
    QCOMPARE(port->texts().first(), QString("\r\neeprom --read_block 0\r\n"));
    QCOMPARE(port->texts().last(), QString("\r\neeprom --read_block 1023\r\n"));
    // The image is complete inside the last block's report, before its progress passes the queue.
    QCOMPARE(log->events.mid(1022),
             (QStringList { "actionFinished(ActionEepromBlockRead,99)", "actionFinished(ActionEepromBackedUp,65536 bytes)",
                            "actionFinished(ActionEepromBlockRead,100)", "allJobsDone()" }));
    // Index 1023 holds the image and not the last block: reports 0 to 1022 belong to the first
    // 1023 blocks, and the image overtakes the report of the last one.
    const QByteArray image = actions.at(1023).at(1).toByteArray();
    QCOMPARE(image.size(), 65536);
    // Block 5 starts at 5 * 64 = 320. This names a misplaced block more clearly than the
    // comparison of the full image.
    QCOMPARE(image.mid(320, 64), eepromBlock(5));
    QCOMPARE(image, eepromImage());
}

void TestSerialPortHandler::backupFailureCancelsTheRest()
{
    connectDevice();
    device.silentBlocks = { 2 };
    handler->backupEeprom();
    handler->readValue("after");
    // The device model knows no value called "after", so this responder adds it and passes
    // everything else on.
    port->setResponder([this](const FakeSerialPort::Write &write) {
        return write.text == "\r\nshow after\r\n" ? QString("show: after=1\r\n$ ") : device.answer(write);
    });
    QVERIFY(EventLoopWait::until([&] { return log->events.contains("actionFailed(ActionEepromBackedUp)"); }, 20000));
    EventLoopWait::until([&] { return log->events.last() == QString("allJobsDone()"); });
    QCOMPARE(log->events.last(), QString("allJobsDone()"));
    QCOMPARE(log->events.filter("actionFinished(ActionEepromBackedUp").size(), 0);
    QVERIFY(log->events.contains("dataRead(after,1)"));
    // Blocks 0 and 1 are asked once each and silent block 2 five times; none of the later blocks
    // is requested. The unrelated read queued behind the backup survives the cancel.
    QCOMPARE(port->texts().filter("read_block").size(), 2 + 5);
}

void TestSerialPortHandler::restoreWritesEveryBlock()
{
    connectDevice();
    const QByteArray image = eepromImage();
    handler->restoreEeprom(image);
    EventLoopWait::until([&] { return log->events.size() == (1024 + 2); }, 60000);
    QCOMPARE(log->events.size(), 1024 + 2);

    // Each block takes two writes, the command and its 64 raw bytes. Block n is therefore at 2n
    // and 2n + 1, which puts block 1 at 2 and 3, with the image bytes from offset 64.
    QCOMPARE(port->writes.size(), 2 * 1024);
    QCOMPARE(port->writes.at(2).text, QString("\r\neeprom --write_block 1\r\n"));
    QCOMPARE(port->writes.at(3).data, image.mid(64, 64));
    QCOMPARE(port->writes.last().data, image.right(64));
    // As in the backup, the end of the whole restore is reported ahead of the last block's
    // progress.
    QCOMPARE(log->events.mid(1023),
             (QStringList { "actionFinished(ActionEepromRestored,)", "actionFinished(ActionEepromBlockWritten,100)", "allJobsDone()" }));
}

void TestSerialPortHandler::restoreRefusesAnImageOfTheWrongSize_data()
{
    // Only 65536 bytes are accepted, so the rows sit one byte to either side of it as well as far
    // below.
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("100 bytes") << 100;
    QTest::newRow("one byte short") << 65535;
    QTest::newRow("one byte over") << 65537;
}

void TestSerialPortHandler::restoreRefusesAnImageOfTheWrongSize()
{
    QFETCH(int, size);
    connectDevice();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Refusing to restore an EEPROM image"));
    handler->restoreEeprom(QByteArray(size, 'x'));
    // No wait here: the refusal is reported inside the call, before anything is queued or written.
    QCOMPARE(log->events, QStringList { "actionFailed(ActionEepromRestored)" });
    QVERIFY(port->writes.isEmpty());
}

void TestSerialPortHandler::firmwareUpdate()
{
    // 33 bytes make two full pieces and one of a single byte. All values are 0x80 or above, so
    // sending them as text instead of raw bytes would show.
    QByteArray image;
    for (int i = 0; i < 33; ++i)
        image.append(char(0x80 + i));
    QSignalSpy actions(handler, &SerialPortHandlerInterface::actionFinished);
    handler->updateFirmware(image);
    // No connection is needed for an update, but nothing may be sent until the loader has shown
    // its prompt.
    QVERIFY(port->writes.isEmpty());

    port->feed("Keldane loader\r\nBOOT");
    // texts() leaves raw writes out: the first piece has already followed the "b", as the count in
    // the loop shows.
    QCOMPARE(port->texts(), QStringList { "b" });
    // Each "*" releases the next piece inside feed(). At piece 0 there are two writes, the "b" and
    // that piece; at piece 2 there are four, and mid(32, 16) yields the one byte left.
    for (int piece = 0; piece < 3; ++piece) {
        QCOMPARE(port->writes.size(), piece + 2);
        QVERIFY(port->writes.last().raw);
        QCOMPARE(port->writes.last().data, image.mid(16 * piece, 16));
        port->feed("*");
    }
    EventLoopWait::until([&] { return actions.size() == 4; });
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions.at(0).at(0).value<SerialPortActionType>(), ActionBootloaderReady);
    // Progress counts bytes and not pieces: 16 of 33 is about 48.5 percent, 32 of 33 about 97, and
    // the short last piece brings it to 100.
    const double expected[] = { 1600.0 / 33, 3200.0 / 33, 100.0 };
    for (int piece = 0; piece < 3; ++piece) {
        QCOMPARE(actions.at(piece + 1).at(0).value<SerialPortActionType>(), ActionFirmwareBlockSent);
        QCOMPARE(actions.at(piece + 1).at(1).toDouble(), expected[piece]);
    }
}

void TestSerialPortHandler::firmwareUpdateAfterRestart_data()
{
    QTest::addColumn<QStringList>("chunks");
    // The rows cut the same stream at different places. The reset notice ends one job and the
    // prompt belongs to the next, so text that arrives with the notice must be passed on, and a
    // prompt split as "BO" and "OT" put together.
    const QString notice = "reboot --really\r\nReseting device in 5 seconds\r\n";
    const QString loader = "\r\nKeldane loader 1.3\r\nBOOT";
    QTest::newRow("prompt in a read of its own") << QStringList { notice, loader };
    QTest::newRow("prompt in the notice's read") << QStringList { notice + loader };
    QTest::newRow("prompt and a line end in the notice's read") << QStringList { notice + loader + "\r\n" };
    QTest::newRow("prompt split over reads") << QStringList { notice + "\r\nKeldane loader 1.3\r\nBO", "OT\r\n" };
}

void TestSerialPortHandler::firmwareUpdateAfterRestart()
{
    QFETCH(QStringList, chunks);
    connectDevice();
    // Both jobs are queued before any answer: the update has to wait until the notice has ended
    // the restart job.
    handler->rebootAndWaitForResetNotice();
    handler->updateFirmware(QByteArray(20, 'f'));
    for (const QString &chunk : chunks)
        port->feed(chunk);
    QCOMPARE(port->texts(), (QStringList { "reboot --really\r\n", "b" }));
    QVERIFY(EventLoopWait::until([&] { return log->events.contains("actionFinished(ActionBootloaderReady,)"); }));
    QCOMPARE(log->events.mid(0, 2), (QStringList { "actionFinished(ActionResetNoticed,)", "actionFinished(ActionBootloaderReady,)" }));
}

void TestSerialPortHandler::firmwareUpdateFails_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("reason");
    // Pieces are counted from 1 and rounded up: 64 bytes are 4 pieces, 49 bytes are 3 full ones
    // and a single byte. In the last row both pieces of 32 bytes are accepted, and only the final
    // confirmation is absent.
    QTest::newRow("piece refused") << 64 << QStringList { "*", "!" } << "The device refused piece 2 of 4.";
    QTest::newRow("last piece refused")
        << 49 << QStringList { "*", "*", "*", "!" } << "The device refused piece 4 of 4.";
    QTest::newRow("piece unanswered")
        << 64 << QStringList { "*", "*" } << "The device did not answer piece 3 of 4.";
    QTest::newRow("end not confirmed")
        << 32 << QStringList { "*", "*" }
        << "The device did not confirm the update within 17 seconds of the last piece.";
}

void TestSerialPortHandler::firmwareUpdateFails()
{
    QFETCH(int, size);
    QFETCH(QStringList, answers);
    QFETCH(QString, reason);
    QTest::ignoreMessage(QtDebugMsg, "Firmware transfer job failed. Canceling firmware update");
    handler->updateFirmware(QByteArray(size, 'f'));
    port->feed("BOOT");
    for (const QString &answer : qAsConst(answers))
        port->feed(answer);
    // After a refusal nothing more is sent, so there are as many pieces as answers. Otherwise one
    // more piece is out than was answered, up to the total: 64 bytes with two answers give min(3,
    // 4) = 3, and 32 bytes give min(3, 2) = 2.
    const int piecesSent
        = answers.last() == "!" ? answers.size() : qMin(answers.size() + 1, (size + 15) / 16);
    // The slowest row waits for the whole end timeout, so the limit is derived from that constant
    // with ten seconds to spare.
    QVERIFY(EventLoopWait::until([&] { return log->events.contains("allJobsDone()"); },
                                 SerialPortJobTransmitFirmwareBlock::endTimeoutMs + 10000));
    // Exactly one report of the failure, with its reason, and no actionFailed beside it.
    QCOMPARE(
        log->events.filter(QRegularExpression("^firmwareUpdateFailed|^actionFailed|^actionFinished\\(7")),
        QStringList { "firmwareUpdateFailed(" + reason + ")" });
    // The extra write is the "b" that answers the loader's prompt.
    QCOMPARE(port->writes.size(), 1 + piecesSent);
    QVERIFY(!queue->hasJob(JobTransmitFirmwareBlock));
}

void TestSerialPortHandler::firmwareIsQueuedAPieceAtATime()
{
    // As large as the device family holds: the pieces are made as they go, not all at once.
    const QByteArray image(SerialPortJobTransmitFirmwareBlock::maxImageSize, 'f');
    handler->updateFirmware(image);
    port->feed("BOOT");
    for (int piece = 0; piece < 3; ++piece)
        port->feed("*");
    // The "b" and four pieces: three confirmed and the fourth on its way.
    QCOMPARE(port->writes.size(), 5);
    // hasJob() looks at waiting jobs and not at the running one, so this shows that no further
    // piece has been made in advance.
    QVERIFY(!queue->hasJob(JobTransmitFirmwareBlock));
    QCOMPARE(port->writes.last().data, image.mid(48, 16));

    QSignalSpy failed(handler, &SerialPortHandlerInterface::firmwareUpdateFailed);
    // One byte above the limit is refused inside the call, so the spy has its signal without the
    // event loop.
    handler->updateFirmware(image + 'x');
    QCOMPARE(failed.count(), 1);
    QCOMPARE(
        failed.first().first().toString(),
        QString("The firmware image of 16777217 bytes is larger than the 16777216 bytes a Zeltra transmitter "
                "can hold."));
}

void TestSerialPortHandler::lostLineIsReportedOnceAndDropsTheJobs()
{
    connectDevice();
    port->setResponder({});
    // Three jobs are queued but only the first is written; the other two must disappear with the
    // line.
    handler->readValues({ "a", "b", "c" });
    QCOMPARE(port->texts(), QStringList { "\r\nshow a\r\n" });

    port->loseLine("Input/output error");
    const QStringList lost { "connectionLost(Input/output error)" };
    QCOMPARE(log->events, lost);
    QVERIFY(!port->isOpen());
    QVERIFY(!handler->isConnected());
    QVERIFY(!queue->hasJob(JobReadValue));
    // An answer that comes after the loss finds no job: it adds no event and starts no further
    // command.
    port->feed("show: a=1\r\n$ ");
    QCoreApplication::processEvents();
    QCOMPARE(log->events, lost);
    QCOMPARE(port->texts().size(), 1);

    // Connecting again opens the same line anew.
    port->setResponder([this](const FakeSerialPort::Write &write) { return device.answer(write); });
    handler->connectToDevice();
    QVERIFY(port->isOpen());
    QCOMPARE(port->lastText(), QString("\r\nshow swver\r\n"));
}

// An answer's time never outlives a close that came while its report was on its way through the loop.
void TestSerialPortHandler::portClosedAsAnAnswerEndsKeepsNoAnswerTime()
{
    connectDevice();
    QVERIFY(handler->lastAnswer().isValid());
    // A direct connection closes the port while the queue is still announcing the end of the job,
    // before the handler's report of the value has come through the event loop.
    connect(
        queue.data(), &SerialPortQueueInterface::jobFinished, handler,
        [this](SerialPortJobType type) {
            if (type == JobReadValue)
                handler->closePort();
        },
        Qt::DirectConnection);
    handler->readValue("swver");
    // The value is still delivered after the close, and handling it must not set the answer time
    // again.
    QVERIFY(EventLoopWait::until([&] { return log->events.contains("dataRead(swver,1.0)"); }));
    QVERIFY(!handler->isConnected());
    QVERIFY(!handler->lastAnswer().isValid());
}

// Runs the tests under a QCoreApplication, which provides the event loop without needing a
// display. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestSerialPortHandler)
#include "tst_serialporthandler.moc"
