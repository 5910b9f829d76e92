// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialporthandler.h"

#include "common/logcategories.h"
#include "serial/serialportjobconnect.h"
#include "serial/serialportjoberaselog.h"
#include "serial/serialportjobfactoryreset.h"
#include "serial/serialportjobreaddate.h"
#include "serial/serialportjobreadeepromblock.h"
#include "serial/serialportjobreadlog.h"
#include "serial/serialportjobreadlogvalue.h"
#include "serial/serialportjobreadmeasurements.h"
#include "serial/serialportjobreadmodel.h"
#include "serial/serialportjobreadvalue.h"
#include "serial/serialportjobreboot.h"
#include "serial/serialportjobsetdate.h"
#include "serial/serialportjobsetvalue.h"
#include "serial/serialportjobtransmitfirmwareblock.h"
#include "serial/serialportjobupdatefirmware.h"
#include "serial/serialportjobwriteeepromblock.h"
#include "serial/serialportjobwritetoeeprom.h"
#include "serial/serialutils.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace
{

// Blocks are addressed by index, so block n covers the bytes from n * eepromBlockSize on. With
// 64-byte blocks the 1024 of them make an image of 65536 bytes, the last one starting at 65472.
constexpr int eepromBlockSize = SerialPortJobReadEepromBlock::blockSize;
constexpr int eepromBlockCount = 1024;
// The device accepts nothing else: every block write expects 64 raw bytes after its command.
constexpr int eepromImageSize = eepromBlockSize * eepromBlockCount;
constexpr int firmwarePieceSize = SerialPortJobTransmitFirmwareBlock::pieceSize;
// Log entries are numbered with five digits.
constexpr int maxLogEntries = 99999;

// Dividing by the highest index, not the count, lets the last block report exactly 100: block 0
// gives 0, block 512 gives 50 (50.04 truncated), block 1023 gives 100.
int eepromProgress(int block)
{
    return static_cast<int>(double(block) / (eepromBlockCount - 1) * 100);
}

} // namespace

// Builds a job on the port the queue holds at this moment. The result is null when there is no
// port, so callers test it before use. The job receives a plain pointer, which gives it no share
// in the port's ownership.
template<class Job, class... Arguments>
QSharedPointer<Job> SerialPortHandler::makeJob(Arguments &&...arguments)
{
    const auto port = queue->serialPort();
    if (!port) {
        qCWarning(lcSerial) << "No serial port to run a job on";
        return {};
    }
    return QSharedPointer<Job>::create(port.data(), std::forward<Arguments>(arguments)...);
}

// Does not ask whether a device is connected: the connect job and the firmware jobs go through
// here and must run without a confirmed connection.
template<class Job, class... Arguments> void SerialPortHandler::addJob(Arguments &&...arguments)
{
    if (const auto job = makeJob<Job>(std::forward<Arguments>(arguments)...))
        queue->addJob(job);
}

// Without a connection the request is dropped with neither a log line nor a signal.
template<class Job, class... Arguments> void SerialPortHandler::addJobIfConnected(Arguments &&...arguments)
{
    if (isConnected())
        addJob<Job>(std::forward<Arguments>(arguments)...);
}

// Most reports are forwarded queued, so listeners run after the queue has finished its own step.
// jobFailed and replyRefused are connected twice: the direct connection updates this object at
// once, and the forwarded signal follows from the event loop.
SerialPortHandler::SerialPortHandler(QSharedPointer<SerialPortQueueInterface> queue, QObject *parent)
    : SerialPortHandlerInterface(parent)
    , queue(std::move(queue))
{
    // Queued connections carry their arguments inside events, for which Qt must know the argument
    // types, so this comes before the connects.
    SerialUtils::registerMetaTypes();
    using Queue = SerialPortQueueInterface;
    // In this body the plain name means the constructor's parameter, which the initialiser list
    // has already moved from. The member has to be reached through this.
    const Queue *source = this->queue.data();
    const auto queued = Qt::QueuedConnection;
    const auto direct = Qt::DirectConnection;
    connect(source, &Queue::error, this, &SerialPortHandler::error, queued);
    connect(source, &Queue::dataWritten, this, &SerialPortHandler::dataWritten, queued);
    connect(source, &Queue::dataRead, this, &SerialPortHandler::dataRead, queued);
    connect(source, &Queue::measurementsRead, this, &SerialPortHandler::measurementsRead, queued);
    connect(source, &Queue::allJobsDone, this, &SerialPortHandler::allJobsDone, queued);
    connect(source, &Queue::logValueRead, this, &SerialPortHandler::onLogValueRead, queued);
    connect(source, &Queue::logTitlesRead, this, &SerialPortHandler::onLogTitlesRead, queued);
    connect(source, &Queue::actionFinished, this, &SerialPortHandler::actionFinished, queued);
    connect(source, &Queue::valueRead, this, &SerialPortHandler::onValueRead, queued);
    connect(source, &Queue::replyRefused, this, &SerialPortHandler::replyRefused, queued);
    connect(source, &Queue::jobFailed, this, &SerialPortHandler::jobFailed, queued);
    connect(source, &Queue::answeringChanged, this, &SerialPortHandler::answeringChanged, queued);
    connect(source, &Queue::jobRestarted, this, &SerialPortHandler::jobRestarted, queued);
    // These receivers must see the queue as it is inside the reporting job's emission.
    connect(source, &Queue::jobFinished, this, &SerialPortHandler::onJobFinished, direct);
    connect(source, &Queue::jobFailed, this, &SerialPortHandler::onJobFailed, direct);
    // Keeps the reason of a refused connect reply until the job fails. onJobFailed() then uses it
    // to tell a device that answered wrongly from one that stayed silent.
    connect(
        source, &Queue::replyRefused, this,
        [this](SerialPortJobType type, const QString &reason) {
            if (type == JobConnect)
                connectRefusal = reason;
        },
        direct);
    connect(source, &Queue::eepromBlockRead, this, &SerialPortHandler::onEepromBlockRead, direct);
    connect(source, &Queue::eepromBlockWritten, this, &SerialPortHandler::onEepromBlockWritten, direct);
}

// The queue is shared and may outlive this object, so its jobs are cleared and its port closed
// explicitly.
SerialPortHandler::~SerialPortHandler()
{
    clearJobs();
    closePort();
}

// The old port is disconnected before the queue gets the new one; otherwise a late error from the
// old port would reach onPortError() and close its successor. A new port starts unconnected until
// connectToDevice() succeeds on it.
void SerialPortHandler::setSerialPort(QSharedPointer<SerialPortInterface> port)
{
    if (const auto old = queue->serialPort())
        disconnect(old.data(), nullptr, this, nullptr);
    deviceConnected = false;
    resetLog();
    queue->setSerialPort(port);
    // Within one thread this slot runs inside the port's emission. open() depends on that, because
    // its flag is set only while the queue is opening the port.
    if (port)
        connect(port.data(), &SerialPortInterface::error, this, &SerialPortHandler::onPortError);
}

void SerialPortHandler::readValue(const QString &name)
{
    if (!isConnected() || name.isEmpty()) {
        qCWarning(lcSerial) << "Unable to add job" << isConnected() << name.isEmpty();
        return;
    }
    addJob<SerialPortJobReadValue>(name);
}

// Names are checked one by one, so an empty name is skipped and the others are still queued.
void SerialPortHandler::readValues(const QStringList &names)
{
    for (const QString &name : names)
        readValue(name);
}

void SerialPortHandler::readMeasurements()
{
    addJobIfConnected<SerialPortJobReadMeasurements>();
}

void SerialPortHandler::setValue(const QString &name, const QString &value)
{
    if (!name.isEmpty())
        addJobIfConnected<SerialPortJobSetValue>(name, value);
}

void SerialPortHandler::setValues(const QStringList &pairs)
{
    for (const QString &pair : pairs) {
        // Exactly one equals sign is accepted. "a=1" sets a value and "a=" sets an empty one,
        // while "a=b=c" splits into three parts and is skipped. "=1" passes here, but setValue()
        // drops it for its empty name.
        const QStringList parts = pair.split(QLatin1Char('='), Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (parts.size() == 2)
            setValue(parts.at(0), parts.at(1));
        else
            qCDebug(lcSerial) << "Invalid key value pair" << parts;
    }
}

// Takes one pair per line with either line ending. A blank line in the middle splits into a single
// part, which setValues() logs and skips. Spaces around the equals sign stay part of the name and
// the value.
void SerialPortHandler::setValuesFromText(const QString &text)
{
    setValues(text.trimmed().remove(QLatin1Char('\r')).split(QLatin1Char('\n'), Qt::KeepEmptyParts));
}

// The firmware state goes first: once the current piece is disconnected, nothing it reports while
// the queue is being cleared can queue another piece.
void SerialPortHandler::clearJobs()
{
    dropFirmware();
    queue->clear();
}

void SerialPortHandler::closePort()
{
    queue->close();
    deviceConnected = false;
    lastAnswerTime = QDateTime();
    resetLog();
}

QString SerialPortHandler::portName() const
{
    return queue->portName();
}

// Queues just the question for the number of entries. The answer comes back through onValueRead()
// to onLogCountRead(), which queues the reads of the titles and entries.
void SerialPortHandler::readLog()
{
    if (logCount >= 1) {
        qCDebug(lcSerial) << Q_FUNC_INFO << "Already reading log";
        return;
    }
    addJobIfConnected<SerialPortJobReadLog>();
}

void SerialPortHandler::writeToEeprom()
{
    addJobIfConnected<SerialPortJobWriteToEeprom>();
}

// Empties the whole queue, so commands unrelated to the log that are still waiting are dropped
// too.
void SerialPortHandler::cancelLogRead()
{
    clearJobs();
    resetLog();
}

void SerialPortHandler::resetLog()
{
    logTitles.clear();
    logValues.clear();
    // A negative count means that no log read is under way. Zero is a valid count, that of an
    // empty log whose titles are still awaited.
    logCount = -1;
}

void SerialPortHandler::eraseLog()
{
    addJobIfConnected<SerialPortJobEraseLog>();
}

void SerialPortHandler::setDate(const QDateTime &time)
{
    addJobIfConnected<SerialPortJobSetDate>(time);
}

void SerialPortHandler::readDate()
{
    addJobIfConnected<SerialPortJobReadDate>();
}

void SerialPortHandler::readDeviceModel()
{
    addJobIfConnected<SerialPortJobReadModel>();
}

// Opens the line without asking whether a device answers, so isConnected() does not become true
// through this. A failure is reported by error(), where connectToDevice() uses connectFailed().
bool SerialPortHandler::openPort()
{
    const QString failure = open();
    if (!failure.isEmpty())
        emit error(failure);
    return failure.isEmpty();
}

// Empty when the port is open, otherwise what went wrong, for the operator.
QString SerialPortHandler::open()
{
    openFailure.clear();
    bool opened = false;
    {
        // While the flag is set, onPortError() stores the port's message as the reason for the
        // failure. Without it a failed open would be treated as a lost line and announced by
        // connectionLost(). The guard restores the flag however the block is left.
        const QScopedValueRollback<bool> guard(opening, true);
        opened = queue->open();
    }
    if (opened)
        return QString();
    qCDebug(lcSerial) << "Unable open port" << portName() << openFailure;
    if (portName().isEmpty())
        return tr("No serial port is selected.");
    // The two-argument arg() fills both places in one pass, so a percent sign with a digit in the
    // port's name is not taken for a placeholder.
    return openFailure.isEmpty() ? tr("Unable to open port %1.").arg(portName())
                                 : tr("Unable to open port %1: %2.").arg(portName(), openFailure);
}

QDateTime SerialPortHandler::lastAnswer() const
{
    return lastAnswerTime;
}

// True once a connect job has succeeded and its posted report has run; an open port is not enough.
bool SerialPortHandler::isConnected() const
{
    return deviceConnected;
}

void SerialPortHandler::factoryReset()
{
    addJobIfConnected<SerialPortJobFactoryReset>();
}

void SerialPortHandler::rebootAndWaitForRestart()
{
    addJobIfConnected<SerialPortJobReboot>(SerialPortJobReboot::WaitForRestart);
}

void SerialPortHandler::rebootAndWaitForResetNotice()
{
    addJobIfConnected<SerialPortJobReboot>(SerialPortJobReboot::WaitForResetNotice);
}

// Queues the boot loader job and the first piece together; each later piece is queued when the one
// before it is answered. An image of exactly the maximum size is accepted. If the boot loader does
// not answer, onJobFailed() removes the waiting piece.
void SerialPortHandler::updateFirmware(const QByteArray &image)
{
    if (image.size() > SerialPortJobTransmitFirmwareBlock::maxImageSize) {
        emit firmwareUpdateFailed(tr("The firmware image of %1 bytes is larger than the %2 bytes a Zeltra "
                                     "transmitter can hold.")
                                      .arg(image.size())
                                      .arg(SerialPortJobTransmitFirmwareBlock::maxImageSize));
        return;
    }
    dropFirmware();
    firmwareImage = image;
    addJob<SerialPortJobUpdateFirmware>();
    sendNextFirmwarePiece();
}

// Queued behind the piece now on the line, so the queue never runs dry in between.
void SerialPortHandler::sendNextFirmwarePiece()
{
    // Progress counts the piece about to be sent as done: an image of two and a half pieces
    // reports 40, 80 and 100. An empty image skips the division and goes straight to the closing
    // empty piece.
    const int size = firmwareImage.size();
    const double progress
        = size == 0 ? 100 : double(std::min(firmwareOffset + firmwarePieceSize, size)) / size * 100;
    const auto piece = makeJob<SerialPortJobTransmitFirmwareBlock>(
        firmwareImage.mid(firmwareOffset, firmwarePieceSize), progress);
    if (!piece)
        return;
    // Direct: the next piece must be queued before this one reports that it has finished.
    connect(piece.data(), &SerialPortJobInterface::actionFinished, this,
            &SerialPortHandler::onFirmwarePieceAnswered, Qt::DirectConnection);
    // Kept so that dropFirmware() can disconnect the piece and firmwareFailure() can ask whether
    // it was refused.
    firmwarePiece = piece;
    queue->addJob(piece);
}

void SerialPortHandler::onFirmwarePieceAnswered(SerialPortActionType action)
{
    if (action == ActionFirmwareSent) {
        dropFirmware();
        return;
    }
    // The offset moves only after an answer, so it marks the start of the piece still awaiting
    // one. Capping it at the image's size makes the next mid() return an empty piece and tells
    // firmwareFailure() that all data was answered.
    firmwareOffset = std::min(firmwareOffset + firmwarePieceSize, int(firmwareImage.size()));
    // After the last piece an empty one waits for the device to confirm the end.
    sendNextFirmwarePiece();
}

// Leaves the queue alone: clearJobs() and cancelFirmwareUpdate() take the jobs out themselves. The
// disconnect matters because a piece may still be held by the queue and report later.
void SerialPortHandler::dropFirmware()
{
    if (firmwarePiece)
        disconnect(firmwarePiece.data(), nullptr, this, nullptr);
    firmwarePiece.clear();
    firmwareImage.clear();
    firmwareOffset = 0;
}

// Works from the offset, the image and the current piece, so it must be called before
// dropFirmware() resets them.
QString SerialPortHandler::firmwareFailure() const
{
    if (firmwareOffset >= firmwareImage.size()) {
        return tr("The device did not confirm the update within %1 seconds of the last piece.")
            .arg(SerialPortJobTransmitFirmwareBlock::endTimeoutMs / 1000);
    }
    // Rounds up to count a short last piece. If a piece were 100 bytes, an image of 250 would have
    // (250 + 99) / 100 = 3 pieces, and offset 100 would be piece 2.
    const int pieces = (firmwareImage.size() + firmwarePieceSize - 1) / firmwarePieceSize;
    const int piece = firmwareOffset / firmwarePieceSize + 1;
    if (firmwarePiece && firmwarePiece->wasRefused())
        return tr("The device refused piece %1 of %2.").arg(piece).arg(pieces);
    return tr("The device did not answer piece %1 of %2.").arg(piece).arg(pieces);
}

void SerialPortHandler::cancelFirmwareUpdate()
{
    dropFirmware();
    queue->removeJobs(JobTransmitFirmwareBlock);
    queue->removeJobs(JobUpdateFirmware);
}

void SerialPortHandler::cancelEepromBackup()
{
    queue->removeJobs(JobReadEepromBlock);
}

void SerialPortHandler::cancelEepromRestore()
{
    queue->removeJobs(JobWriteEepromBlock);
}

void SerialPortHandler::backupEeprom()
{
    eepromBackup.clear();
    // One byte short of the image: the last block's bytes grow it to its full size.
    eepromBackup.fill('\0', eepromImageSize - 1);
    if (!isConnected())
        return;
    // All blocks are queued at once. onEepromBlockRead() recognises the end by finding no read job
    // left in the queue.
    for (int block = 0; block < eepromBlockCount; ++block)
        addJob<SerialPortJobReadEepromBlock>(ushort(block), eepromProgress(block));
}

void SerialPortHandler::restoreEeprom(const QByteArray &image)
{
    // An image of the wrong size is turned away before any block is queued, so no part of it
    // reaches the device.
    if (image.size() != eepromImageSize) {
        qCWarning(lcSerial) << "Refusing to restore an EEPROM image of" << image.size() << "bytes instead of"
                            << eepromImageSize;
        emit actionFailed(ActionEepromRestored);
        return;
    }
    blocksRestored = 0;
    if (!isConnected())
        return;
    for (int block = 0; block < eepromBlockCount; ++block) {
        // Each job gets its own slice; block 3, for instance, takes bytes 192 to 255.
        addJob<SerialPortJobWriteEepromBlock>(
            ushort(block), image.mid(block * eepromBlockSize, eepromBlockSize), eepromProgress(block));
    }
}

// Old jobs are cleared so that the connect job does not wait behind them, and an old refusal is
// forgotten so that it cannot explain a new failure. A port that does not open is reported at
// once; the device's answer arrives later through onJobFinished() or onJobFailed().
void SerialPortHandler::connectToDevice()
{
    clearJobs();
    connectRefusal.clear();
    const QString failure = open();
    if (failure.isEmpty())
        addJob<SerialPortJobConnect>();
    else
        emit connectFailed(failure);
}

void SerialPortHandler::onValueRead(SerialPortValueType type, QVariant value)
{
    switch (type) {
    // The log count is used here to start reading the entries and is not passed on as a value.
    case ValueLogCount:
        onLogCountRead(value.toInt());
        break;
    case ValueDeviceClock:
    case ValueLogAvailable:
    case ValueDeviceModel:
        emit valueRead(type, value);
        break;
    }
}

void SerialPortHandler::onLogValueRead(int index, QVector<double> values, QDateTime time, int checksumRepeats)
{
    if (!isReadingLog())
        return;
    qCDebug(lcSerial) << Q_FUNC_INFO << "Got log value" << index << "which contains" << values.size()
                      << "entries";
    // Entries are stored in order of arrival, and the index is merely logged.
    // endLogReadAtFailedEntry() relies on this order when it names the entry that failed.
    logValues.append({ values, time, checksumRepeats });
    checkIfLogRead();
}

void SerialPortHandler::onLogTitlesRead(QStringList titles)
{
    if (!isReadingLog())
        return;
    qCDebug(lcSerial) << Q_FUNC_INFO << "Got" << titles.size() << "log titles";
    logTitles = titles;
    checkIfLogRead();
}

// The answer's time as it came, with no posted event for every exchange; connected() in its turn
// with the other reports, outside the job's emission.
void SerialPortHandler::onJobFinished(SerialPortJobType type)
{
    // In UTC: the local time would ask the system for its time zone on every answer.
    lastAnswerTime = QDateTime::currentDateTimeUtc();
    if (type != JobConnect)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Set just before the signal, so a slot of connected() can already queue jobs that
            // need a connection.
            deviceConnected = true;
            emit connected();
        },
        Qt::QueuedConnection);
}

// Runs inside the failing job's emission. Where jobs form a series, the remaining ones are removed
// before the failure is announced, so a slot that starts a new series at once does not lose its
// jobs.
void SerialPortHandler::onJobFailed(SerialPortJobType type)
{
    switch (type) {
    case JobConnect: {
        const QString port = portName();
        closePort();
        if (!connectRefusal.isEmpty()) {
            emit connectFailed(tr("The device on %1 answered, but %2. Check that %1 is the port of a Zeltra "
                                  "transmitter and that the device uses a baud rate of 115200.")
                                   .arg(port, std::exchange(connectRefusal, QString())));
            break;
        }
        emit connectFailed(
            tr("No device answered on %1. Check that the cable is connected, that the device is powered, "
               "that %1 is the port the device is on, and that the device uses a baud rate of 115200.")
                .arg(port));
        break;
    }
    case JobReadModel:
        emit error(tr("Unable to determine connected device type"));
        break;
    case JobReadLog:
        endFailedLogRead(tr("The device did not say how many entries its log holds."));
        break;
    case JobReadLogValue:
        endLogReadAtFailedEntry();
        break;
    case JobUpdateFirmware:
        qCDebug(lcSerial)
            << "Firmware update job failed, bootloader was not accessible. Canceling firmware update";
        cancelFirmwareUpdate();
        emit firmwareUpdateFailed(tr("The device's boot loader did not answer."));
        break;
    case JobTransmitFirmwareBlock: {
        qCDebug(lcSerial) << "Firmware transfer job failed. Canceling firmware update";
        // Must precede the cancel, which empties the image and the offset; afterwards the text
        // would blame a missing confirmation whichever piece had failed.
        const QString reason = firmwareFailure();
        cancelFirmwareUpdate();
        emit firmwareUpdateFailed(reason);
        break;
    }
    case JobReadEepromBlock:
        cancelEepromBackup();
        emit actionFailed(ActionEepromBackedUp);
        break;
    case JobWriteEepromBlock:
        cancelEepromRestore();
        emit actionFailed(ActionEepromRestored);
        break;
    default:
        break;
    }
}

void SerialPortHandler::endLogReadAtFailedEntry()
{
    if (logCount < 0)
        return;
    // Removed at once so that no further entry is requested, while the report itself is posted. Qt
    // delivers posted events in order, so the entries already read are stored before the failure
    // is put together.
    queue->removeJobs(JobReadLogValue);
    // The entries read before this one are still on their way through the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cancelled, or the port closed, in the meantime.
            if (logCount < 0)
                return;
            // With titles and four entries received, the failed entry is the fifth. Missing titles
            // mean that the first request of the read failed, marked here by 0.
            const int entry = logTitles.isEmpty() ? 0 : logValues.size() + 1;
            endFailedLogRead(entry == 0 ? tr("The device did not send the titles of its log.")
                                        : tr("Log entry %1 of %2 could not be read: the device did not "
                                             "answer it correctly.")
                                              .arg(entry)
                                              .arg(logCount));
        },
        Qt::QueuedConnection);
}

void SerialPortHandler::onEepromBlockRead(ushort blockIndex, QByteArray data)
{
    // A full block inside the buffer is overwritten in place. The last one starts at 65472, where
    // just 63 bytes remain, so its 64 bytes bring the buffer to 65536.
    eepromBackup.replace(blockIndex * eepromBlockSize, data.size(), data);
    if (!queue->hasJob(JobReadEepromBlock))
        emit actionFinished(ActionEepromBackedUp, eepromBackup);
}

void SerialPortHandler::onEepromBlockWritten(ushort)
{
    ++blocksRestored;
    // The end is told by the queue holding no more write jobs, not by the counter.
    if (!queue->hasJob(JobWriteEepromBlock))
        emit actionFinished(ActionEepromRestored, QVariant());
}

void SerialPortHandler::onPortError(QString description)
{
    if (opening) {
        openFailure = description;
        return;
    }
    // The line is gone: every job still waiting would only time out.
    closePort();
    emit connectionLost(description);
}

// Called after the titles and after each entry, since the read is complete only when both are
// there. With five entries the progress runs 0, 25, 50, 75, 100, and the fifth entry brings
// logRead() instead of a further percentage.
void SerialPortHandler::checkIfLogRead()
{
    if (logValues.size() != logCount) {
        qCDebug(lcSerial) << Q_FUNC_INFO << "Got" << logValues.size() << "/" << logCount << "log values";
        // With a single entry the titles alone leave nothing else to wait for.
        const int percentage
            = logCount == 1 ? 100 : static_cast<int>(double(logValues.size()) / (logCount - 1) * 100);
        emit logReadProgress(percentage);
    } else if (logTitles.isEmpty()) {
        qCDebug(lcSerial) << Q_FUNC_INFO << "Got all log values, but log titles are msising";
    } else {
        qCDebug(lcSerial) << Q_FUNC_INFO << "All log values read";
        emit logRead(logTitles, logValues);
        logTitles.clear();
        logValues.clear();
        logCount = -1;
    }
}

void SerialPortHandler::endFailedLogRead(const QString &failure)
{
    // Copied because resetLog() empties the members. Resetting before the signal lets a slot start
    // a new read straight away, and the receiver still gets what was read so far.
    const QStringList titles = logTitles;
    const QVector<LogValue> values = logValues;
    resetLog();
    emit logReadFailed(failure, titles, values);
}

// Reports reach us through the event loop: those of a cancelled read may still arrive afterwards
// and must not slip into the next one.
bool SerialPortHandler::isReadingLog() const
{
    if (logCount >= 0)
        return true;
    qCDebug(lcSerial) << Q_FUNC_INFO << "No log read under way, dropping a late log report";
    return false;
}

void SerialPortHandler::onLogCountRead(int count)
{
    // 99999 entries are accepted and 100000 refused. On refusal the count stays as it was and no
    // entry is requested.
    if (count > maxLogEntries) {
        qCWarning(lcSerial) << Q_FUNC_INFO << "Refusing a log of" << count << "entries";
        emit error(tr("The device reported %1 log entries, more than a log can hold").arg(count));
        return;
    }
    // Set before the jobs are queued, because log reports are dropped while the count is negative.
    logCount = count;
    qCDebug(lcSerial) << Q_FUNC_INFO << "Log has" << count << "entries, reading them";
    // The upper bound is included because index 0 asks for the titles and the entries start at 1:
    // a count of 3 queues four jobs, and an empty log still has its titles read.
    for (int index = 0; index <= count; ++index)
        addJobIfConnected<SerialPortJobReadLogValue>(index);
}
