// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialport.h"
#include "support/eventloopwait.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace
{

// The far end of a pseudo-terminal plays the device; the transport opens the near end by path.
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        int slave = -1;
        char name[128] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        ::close(slave);
        // The predicate in receive() also runs when nothing has arrived. A blocking read there
        // would stall the event loop that has to carry the bytes.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        path = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal() { hangUp(); }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return master >= 0; }
    QString slavePath() const { return path; }
    int masterDescriptor() const { return master; }

    // A failed QCOMPARE returns from this helper only, so the calling test carries on after the
    // failure is recorded.
    void send(const QByteArray &bytes) const
    {
        QCOMPARE(::write(master, bytes.constData(), bytes.size()), bytes.size());
    }

    // Everything that arrives until `count` bytes are there or the wait gives up.
    QByteArray receive(int count) const
    {
        QByteArray received;
        // Wakes the wait for each arrival.
        const QSocketNotifier readable(master, QSocketNotifier::Read);
        // Each check takes at most 256 bytes, and a read that finds nothing adds nothing. The
        // result can be longer than `count`, so surplus bytes show up in the caller's comparison.
        EventLoopWait::until([&] {
            char buffer[256];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, int(n));
            return received.size() >= count;
        });
        return received;
    }

    // Resetting the descriptor to -1 lets the destructor run after lineLost() without closing the
    // same number twice.
    void hangUp()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }

private:
    int master = -1;
    QString path;
};

// Taking unsigned char lets values such as 0x84 stand in the list without a narrowing error where
// char is signed. Appending one by one keeps zero bytes.
QByteArray bytes(std::initializer_list<unsigned char> values)
{
    QByteArray result;
    for (unsigned char value : values)
        result.append(char(value));
    return result;
}

} // namespace

// Runs a real SerialPort against a pseudo-terminal. QtTest calls init() before each test and each
// data row, so every case starts with a fresh terminal and an open port.
class TestSerialPort : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void openAndClose();
    void lineSettings();
    void writeText_data();
    void writeText();
    void writeBytes();
    void receive_data();
    void receive();
    void openMissingPort();
    void lineLost();

private:
    // Members are destroyed in reverse order, so the port goes before the terminal it is connected
    // to.
    std::unique_ptr<PseudoTerminal> terminal;
    std::unique_ptr<SerialPort> port;
};

void TestSerialPort::init()
{
    // The old port has to go first: replacing the terminal hangs up its line, which an open port
    // would report as lost.
    port.reset();
    terminal = std::make_unique<PseudoTerminal>();
    QVERIFY(terminal->isValid());
    port = std::make_unique<SerialPort>(terminal->slavePath());
    QVERIFY(!port->isOpen());
    // Expected messages are registered before open() logs them. One that never appears fails the
    // test.
    QTest::ignoreMessage(QtDebugMsg, qPrintable("Opening port " + terminal->slavePath()));
    QTest::ignoreMessage(QtDebugMsg, "Port opened!");
    QVERIFY(port->open());
}

void TestSerialPort::openAndClose()
{
    QVERIFY(port->isOpen());
    QCOMPARE(port->portName(), terminal->slavePath());
    port->close();
    QVERIFY(!port->isOpen());
}

void TestSerialPort::lineSettings()
{
    termios settings {};
    // Both ends of a pseudo-terminal share one set of line settings on Linux, so the master shows
    // what the transport applied to the near end.
    QCOMPARE(tcgetattr(terminal->masterDescriptor(), &settings), 0);
    QCOMPARE(cfgetispeed(&settings), speed_t(B115200));
    QCOMPARE(cfgetospeed(&settings), speed_t(B115200));
    QCOMPARE(settings.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    // With IXON set, incoming 0x11 and 0x13 would act as flow control instead of arriving as data.
    QCOMPARE(settings.c_iflag & (IXON | IXOFF), tcflag_t(0));
}

void TestSerialPort::writeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("command") << "\r\nshow meas\r\n" << QByteArray("\r\nshow meas\r\n");
    // Each letter becomes one byte: ä is 0x84 and ö is 0x94, where UTF-8 would send two bytes
    // apiece.
    QTest::newRow("ä and ö") << QString::fromUtf8("set a=ä ö") << QByteArray("set a=\x84 \x94");
    QTest::newRow("all six letters") << QString::fromUtf8("äöÄÖåÅ")
                                     << bytes({ 0x84, 0x94, 0x8E, 0x99, 0x86, 0x8F });
    // Characters outside the six letters go out as their Latin-1 code, here é as 0xE9.
    QTest::newRow("other Latin-1") << QString::fromUtf8("é") << bytes({ 0xE9 });
}

void TestSerialPort::writeText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, wire);
    port->write(text);
    port->flush();
    QCOMPARE(terminal->receive(wire.size()), wire);
}

void TestSerialPort::writeBytes()
{
    // Raw bytes must bypass the letter mapping (0x84, 0x94), survive zeros at the start, middle
    // and end, and keep 0x0A from being expanded to 0x0D 0x0A by terminal output processing.
    const QByteArray block = bytes(
        { 0x00, 0x84, 0xFF, 0x0D, 0x0A, 0x24, 0x00, 0x94, 0x7F, 0x80, 0x11, 0x13, 0x2A, 0x21, 0x2E, 0x00 });
    port->write(block);
    port->flush();
    QCOMPARE(terminal->receive(block.size()), block);
}

void TestSerialPort::receive_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("text");
    QTest::newRow("prompt") << QByteArray("\r\n$ ") << "\r\n$ ";
    QTest::newRow("letter code") << QByteArray("L\x94k") << QString::fromUtf8("Lök");
    QTest::newRow("all six codes") << bytes({ 0x84, 0x94, 0x8E, 0x99, 0x86, 0x8F })
                                   << QString::fromUtf8("äöÄÖåÅ");
    // Five bytes arrive, but the text ends before the zero byte, so "xy" is dropped.
    QTest::newRow("cut at NUL") << bytes({ 'o', 'k', 0x00, 'x', 'y' }) << "ok";
    QTest::newRow("other Latin-1") << bytes({ 0xE9, 0xFF }) << QString::fromUtf8("éÿ");
}

void TestSerialPort::receive()
{
    QFETCH(QByteArray, wire);
    QFETCH(QString, text);
    QSignalSpy chunks(port.get(), &SerialPortInterface::dataReady);
    terminal->send(wire);
    QVERIFY(chunks.wait());
    QCOMPARE(chunks.count(), 1);
    QCOMPARE(chunks.at(0).at(0).toString(), text);
}

void TestSerialPort::openMissingPort()
{
    SerialPort missing(QStringLiteral("/dev/zeltra-no-such-port"));
    QSignalSpy errors(&missing, &SerialPortInterface::error);
    QTest::ignoreMessage(QtDebugMsg, "Opening port /dev/zeltra-no-such-port");
    QTest::ignoreMessage(QtDebugMsg, "Port open failed!");
    QVERIFY(!missing.open());
    QVERIFY(!missing.isOpen());
    QCOMPARE(errors.count(), 1);
    // The signal carries the system's text for the failed open, so errno has to be read before
    // another call can change it.
    QCOMPARE(errors.at(0).at(0).toString(), QString::fromLocal8Bit(strerror(ENOENT)));
}

void TestSerialPort::lineLost()
{
    QSignalSpy errors(port.get(), &SerialPortInterface::error);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Serial port .* lost: "));
    terminal->hangUp();
    QVERIFY(errors.wait());
    QVERIFY(!port->isOpen());
    QVERIFY(!errors.at(0).at(0).toString().isEmpty());
    // Gives a repeated hang-up notification the chance to arrive. The loss must be reported once,
    // with the port already closed by then.
    QCoreApplication::processEvents();
    QCOMPARE(errors.count(), 1);
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
