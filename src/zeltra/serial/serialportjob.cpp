// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serialportjob.h"

#include "common/logcategories.h"
#include "serial/dataparser.h"
#include "serial/serialportinterface.h"

#include <QTimerEvent>

#include <algorithm>
#include <utility>

SerialPortJob::SerialPortJob(SerialPortInterface *port, SerialPortJobType jobType, QObject *parent)
    : SerialPortJobInterface(parent)
    , port(port)
    , jobType(jobType)
{
}

void SerialPortJob::start()
{
    // Connected once: a restarted job must not receive each chunk twice.
    if (!listening)
        listening = connect(port, &SerialPortInterface::dataReady, this, &SerialPortJob::dataReady,
                            Qt::DirectConnection);
    refusalText.clear();
    textAfterAnswer.clear();
    timer.start(timeoutMs, this);
    if (firstAnswerMs > 0)
        firstAnswerTimer.start(firstAnswerMs, this);
    running = true;
    sendCommand();
}

void SerialPortJob::stop()
{
    running = false;
    receivedText.clear();
    timer.stop();
    firstAnswerTimer.stop();
    disconnect(std::exchange(listening, QMetaObject::Connection()));
}

bool SerialPortJob::restart()
{
    if (finalRefusal)
        return false;
    --restartAttemptsLeft;
    if (restartAttemptsLeft > 0) {
        qCDebug(lcSerial) << Q_FUNC_INFO << "Restarted";
        start();
        return true;
    }
    qCDebug(lcSerial) << Q_FUNC_INFO << "Job failed after" << maxRestartAttempts << "restart attempts";
    return false;
}

SerialPortJobType SerialPortJob::type() const
{
    return jobType;
}

void SerialPortJob::setTimeout(int milliseconds)
{
    timeoutMs = milliseconds;
    // A running time-out starts over with the new length.
    if (timer.isActive())
        timer.start(timeoutMs, this);
}

int SerialPortJob::timeout() const
{
    return timeoutMs;
}

bool SerialPortJob::isRunning() const
{
    return running;
}

bool SerialPortJob::canRestart() const
{
    return true;
}

QString SerialPortJob::refusal() const
{
    return refusalText;
}

void SerialPortJob::setFirstAnswerBound(int milliseconds)
{
    firstAnswerMs = milliseconds;
    if (firstAnswerTimer.isActive())
        firstAnswerTimer.start(firstAnswerMs, this);
}

int SerialPortJob::attempt() const
{
    return maxRestartAttempts - restartAttemptsLeft + 1;
}

QString SerialPortJob::takeTextAfterAnswer()
{
    return std::exchange(textAfterAnswer, QString());
}

void SerialPortJob::receive(const QString &text)
{
    dataReady(text);
}

void SerialPortJob::keepTextAfterAnswer(const QString &text)
{
    textAfterAnswer = text;
}

void SerialPortJob::dataReady(QString data)
{
    if (!running)
        return;
    // The queue may drop this job while it reports; hold it until the report has returned.
    const auto self = sharedFromThis();
    firstAnswerTimer.stop();
    receivedText.append(data);
    if (receivedText.size() > maxReplyLength) {
        qCDebug(lcSerial) << Q_FUNC_INFO << "No answer in" << receivedText.size() << "characters";
        refusalText = tr("its reply was longer than %1 characters").arg(maxReplyLength);
        stop();
        emit timedOut();
        return;
    }
    processReply(receivedText);
    if (running && DataParser::parseUnknownCommand(receivedText)) {
        finalRefusal = true;
        refusalText = tr("it does not know the command: \"%1\"").arg(printable(receivedText));
        stop();
        emit timedOut();
    }
}

void SerialPortJob::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == timer.timerId() || event->timerId() == firstAnswerTimer.timerId())
        onTimeOut();
    else
        SerialPortJobInterface::timerEvent(event);
}

void SerialPortJob::onTimeOut()
{
    const auto self = sharedFromThis();
    // Line ends alone are line noise, not a reply.
    const QString reply = receivedText.trimmed();
    // Has to come before stop(), which clears the text. A silent device leaves the refusal empty,
    // and the queue tells the two cases apart by that.
    if (!reply.isEmpty())
        refusalText = tr("its reply was not understood: \"%1\"").arg(printable(reply));
    stop();
    emit timedOut();
}

QString SerialPortJob::printable(const QString &reply)
{
    constexpr int shown = 60;
    QString text = reply;
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    text = text.simplified();
    // A text of 75 characters is shown as an ellipsis and its last 60.
    return text.size() > shown ? QChar(0x2026) + text.right(shown) : text;
}

void SerialPortJob::clearReceivedText()
{
    receivedText.clear();
}

bool SerialPortJob::fitsOnShellLine(const QString &text)
{
    return std::none_of(text.cbegin(), text.cend(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}
