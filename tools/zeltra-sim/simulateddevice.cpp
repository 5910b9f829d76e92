// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulateddevice.h"

#include "serialline.h"

#include "serial/dataparser.h"

namespace
{

// Plays the device as a state machine over the bytes that SerialLine delivers. onReceived() passes
// them to the handler of the current mode, and what the device says goes back through send(). A
// shell command may switch to raw block input or start a reset; the reset leads to the boot
// loader, which either takes a firmware image or lets the application start. Single-shot timers
// make the changes that no byte triggers, so code that leaves a mode early must also stop that
// mode's timer.
const QByteArray prompt = QByteArrayLiteral("zeltra$ ");
const QString loaderText = QStringLiteral("\r\nKeldane loader 1.3\r\nBOOT");
const QString banner = QStringLiteral("\r\nPerforming selftest...\r\nEEPROM... OK\r\nSensors... OK\r\n"
                                      "All tests passed.\r\n\r\nKeldane Zeltra ZT-500\r\n"
                                      "Compiled on 2024-03-18 10:42:07\r\nCopyright (c) Keldane\r\n");
// A raw block that stalls this long is abandoned, so a short block cannot swallow later commands.
constexpr int blockTimeoutMs = 1000;
// With the image size unknown, this much silence after a partial piece ends the image, and the longer
// one after a whole piece: the sender may only be slow to send the next.
constexpr int shortPieceMs = 100;
constexpr int wholePieceMs = 500;
// Added to every delay in enterStarting(), so the banner never comes at the same moment as the
// loader's last answer.
constexpr int restartMs = 500;
constexpr int maxNoise = 8;

QByteArray encode(const QString &text)
{
    return DataParser::toDeviceText(text).toLatin1();
}

} // namespace

// The shell is built from deviceState and faults, so both must stay declared before it in the
// class. The device begins in shell mode and sends nothing by itself; loader text and banner
// appear only after a reset or power cycle. line is not owned and has to outlive the device.
SimulatedDevice::SimulatedDevice(const SimOptions &options, SerialLine *line, QObject *parent)
    : QObject(parent)
    , options(options)
    , line(line)
    , deviceState(options)
    , faults(options.seed ^ 0x9e3779b9u)
    , shell(deviceState, options.badChecksumRate, options.badEntry, faults)
    , firmware(options.firmwareSize, options.refusePiece)
    , silent(options.silent)
    , commandsLeft(options.silentAfter)
{
    for (QTimer *timer : { &resetTimer, &bootTimer, &blockTimer, &pieceTimer, &startTimer })
        timer->setSingleShot(true);
    connect(line, &SerialLine::received, this, &SimulatedDevice::onReceived);
    connect(&resetTimer, &QTimer::timeout, this, &SimulatedDevice::enterBootLoader);
    connect(&bootTimer, &QTimer::timeout, this, &SimulatedDevice::startApplication);
    connect(&startTimer, &QTimer::timeout, this, &SimulatedDevice::startApplication);
    connect(&blockTimer, &QTimer::timeout, this, &SimulatedDevice::onBlockTimeout);
    // An end by silence takes the same path as an end by data, so installing and restarting are
    // written once.
    connect(&pieceTimer, &QTimer::timeout, this, [this] { finishFirmware(firmware.endOnSilence()); });
}

// A device that hung answers again once it is switched off and on.
void SimulatedDevice::powerCycle()
{
    silent = options.silent;
    // Ends the count for good: --silent-after takes effect once, not again after each power cycle.
    commandsLeft = -1;
    // A timer left running would fire into the new mode; the block timer, for one, would put the
    // boot loader back into the shell.
    for (QTimer *timer : { &resetTimer, &bootTimer, &blockTimer, &pieceTimer, &startTimer })
        timer->stop();
    enterBootLoader();
}

void SimulatedDevice::onReceived(const QByteArray &bytes)
{
    if (silent)
        return;
    if (mode == Mode::Firmware) {
        feedFirmware(bytes);
        return;
    }
    QByteArray echo;
    for (int i = 0; i < bytes.size(); ++i) {
        const char byte = bytes.at(i);
        // The mode is looked up again for each byte because a handler may change it midway: a
        // block command and its data can arrive in one read.
        switch (mode) {
        case Mode::Shell:
            feedShell(byte, echo);
            break;
        case Mode::ReceiveBlock:
            feedBlock(byte);
            break;
        case Mode::BootLoader:
            // Bytes before the 'b' are ignored and those after it already belong to the image.
            // Returning without sending echo loses nothing, as no byte of this read went to the
            // shell.
            if (byte == 'b') {
                bootTimer.stop();
                firmware.start();
                mode = Mode::Firmware;
                feedFirmware(bytes.mid(i + 1));
                return;
            }
            break;
        case Mode::Resetting:
        case Mode::Starting:
        case Mode::Firmware:
            break;
        }
    }
    send(echo);
}

void SimulatedDevice::feedShell(char byte, QByteArray &echo)
{
    if (!editor.feed(byte, echo))
        return;
    // The echo has to leave before the command's answer, and is then cleared so that onReceived()
    // does not send it twice.
    send(echo);
    echo.clear();
    runLine();
}

void SimulatedDevice::runLine()
{
    bool overflowed = false;
    const QString text = DataParser::fromDeviceText(QString::fromLatin1(editor.takeLine(overflowed)));
    // onReceived() tests this only once per read, while the count below can silence the device
    // between two lines of the same read.
    if (silent)
        return;
    // Empty lines, as the tool sends before each command, are no commands.
    if (!text.trimmed().isEmpty() && commandsLeft >= 0 && --commandsLeft < 0) {
        // With --silent-after 2 the count goes 2, 1, 0 over two answered commands, and the third
        // takes it to -1 and ends here. A count that starts at -1 means no limit.
        silent = true;
        return;
    }
    if (overflowed) {
        answer(QStringLiteral("Line too long!\r\n"));
        return;
    }
    const CommandShell::Reply reply = shell.execute(text);
    switch (reply.action) {
    case CommandShell::Reply::Action::None:
        // A flood has no prompt either. The other two actions send their text without a prompt and
        // are spared the drop and noise faults, which live in answer().
        if (floods(text))
            send(QByteArray(options.flood, 'x'), options.latencyMs);
        else
            answer(reply.text);
        break;
    case CommandShell::Reply::Action::ReceiveBlock:
        send(encode(reply.text), options.latencyMs);
        // A block that timed out leaves its bytes behind, so they must go before the next one
        // starts.
        block.clear();
        blockIndex = reply.block;
        mode = Mode::ReceiveBlock;
        blockTimer.start(blockTimeoutMs);
        break;
    case CommandShell::Reply::Action::Reboot:
        send(encode(reply.text), options.latencyMs);
        mode = Mode::Resetting;
        resetTimer.start(options.resetDelayMs);
        break;
    }
}

void SimulatedDevice::feedBlock(char byte)
{
    // The LF of the command's CR LF is not data.
    if (block.isEmpty() && editor.takesLineFeed(byte))
        return;
    block += byte;
    // Restarted by each byte, so the limit applies to the gap between bytes and not to the whole
    // block.
    blockTimer.start(blockTimeoutMs);
    if (block.size() < DeviceState::eepromBlockSize)
        return;
    blockTimer.stop();
    // Written only when complete, so a block that times out leaves the EEPROM as it was. Old and
    // new parts are equally long, which keeps later blocks at their offsets.
    deviceState.eeprom.replace(blockIndex * DeviceState::eepromBlockSize, DeviceState::eepromBlockSize,
                               block);
    mode = Mode::Shell;
    answer(QStringLiteral("\r\nDone\r\n"));
}

void SimulatedDevice::onBlockTimeout()
{
    mode = Mode::Shell;
    answer(QStringLiteral("\r\nTimeout!\r\n"));
}

void SimulatedDevice::feedFirmware(const QByteArray &bytes)
{
    const QByteArray answers = firmware.feed(bytes);
    // The silence that ends an image of unknown size starts once the piece is answered.
    if (firmware.waitsForEnd())
        pieceTimer.start((firmware.holdsShortPiece() ? shortPieceMs : wholePieceMs) + options.piecePaceMs);
    else
        pieceTimer.stop();
    finishFirmware(answers);
}

void SimulatedDevice::finishFirmware(const QByteArray &answers)
{
    const int pace = answers.isEmpty() ? 0 : options.piecePaceMs;
    // The mode is tested as well, so that a finished image is installed only once.
    if (!firmware.isComplete() || mode != Mode::Firmware) {
        send(answers, pace);
        // A refused image is not installed: the device starts what it had.
        if (firmware.isFinished() && mode == Mode::Firmware)
            enterStarting(0);
        return;
    }
    // The end is told once the image is in flash.
    const int flashMs = pace
        + (options.flashRate > 0 ? int(qint64(firmware.image().size()) * 1000 / options.flashRate) : 0);
    // The last '.' is held back until the flash time is over. At the default rate an image of
    // 1048576 bytes takes 500 ms, and the application starts 500 ms later, at 1000 ms.
    const int end = answers.lastIndexOf('.');
    send(answers.left(end), pace);
    send(answers.mid(end), flashMs);
    deviceState.installFirmware(firmware.image());
    enterStarting(flashMs);
}

void SimulatedDevice::enterStarting(int delayMs)
{
    mode = Mode::Starting;
    startTimer.start(delayMs + restartMs);
}

void SimulatedDevice::answer(const QString &text)
{
    const bool command = !text.isEmpty();
    // A dropped answer loses its prompt too. An empty text is exempt, so a bare line end always
    // brings a prompt.
    if (command && chance(options.dropRate))
        return;
    QByteArray bytes = encode(text) + prompt;
    if (command && chance(options.noiseRate)) {
        // Line noise never forms a line end, a prompt or a log checksum mark.
        std::uniform_int_distribution<int> count(1, maxNoise), value(0, 255);
        // A refused byte is drawn again without being counted, so the number of noise bytes is
        // exactly the one drawn.
        for (int i = count(faults); i > 0;) {
            const char c = char(value(faults));
            if (c != '\r' && c != '\n' && c != '$' && c != '#') {
                bytes += c;
                --i;
            }
        }
    }
    send(bytes, options.latencyMs);
}

void SimulatedDevice::send(const QByteArray &bytes, int delayMs)
{
    line->send(bytes, delayMs);
}

void SimulatedDevice::enterBootLoader()
{
    deviceState.parameters.revert();
    // Forgets a half-typed line, which would otherwise become the start of the first command after
    // the restart.
    editor.reset();
    mode = Mode::BootLoader;
    send(encode(loaderText));
    bootTimer.start(options.bootWindowMs);
}

// Reached when the boot window passes without a 'b', or after a firmware transfer. The banner
// bypasses latency and faults.
void SimulatedDevice::startApplication()
{
    editor.reset();
    mode = Mode::Shell;
    send(encode(banner) + prompt);
}

// The whole line is compared, apart from outer spaces: with --flood-only date, " date " floods but
// "date 1" does not.
bool SimulatedDevice::floods(const QString &command) const
{
    return options.flood > 0 && !command.trimmed().isEmpty()
        && (options.floodOnly.isEmpty() || command.trimmed() == options.floodOnly);
}

bool SimulatedDevice::chance(double probability)
{
    // A probability of 0 draws no number, so a fault that is off does not shift the random
    // sequence of the others. Draws stay below 1, so 1 always hits.
    return probability > 0 && std::uniform_real_distribution<double>(0.0, 1.0)(faults) < probability;
}
