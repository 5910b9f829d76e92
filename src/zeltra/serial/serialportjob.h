// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialportjobinterface.h"

#include <QBasicTimer>
#include <QString>

class SerialPortInterface;

// The mechanics every job shares: the time-out, collecting the reply, the restart budget.
class SerialPortJob : public SerialPortJobInterface
{
    Q_OBJECT
public:
    static constexpr int maxRestartAttempts = 5;
    // Far beyond the longest real answers (the self-test banner, a block dump): collected text
    // past it is a device talking without answering, and the job fails as on a time-out.
    static constexpr int maxReplyLength = 8192;

    SerialPortJob(SerialPortInterface *port, SerialPortJobType jobType, QObject *parent = nullptr);

    void start() override;
    void stop() override;
    bool restart() override;
    SerialPortJobType type() const override;
    void setTimeout(int milliseconds) override;
    int timeout() const override;
    bool isRunning() const override;
    bool canRestart() const override;
    QString refusal() const override;
    void setFirstAnswerBound(int milliseconds) override;
    int attempt() const override;
    QString takeTextAfterAnswer() override;
    void receive(const QString &text) override;

protected slots:
    virtual void dataReady(QString data);
    virtual void onTimeOut();

protected:
    void timerEvent(QTimerEvent *event) override;
    virtual void sendCommand() = 0;
    virtual void processReply(const QString &reply) = 0;

    // Lets a job judge a repeated answer on its own, without the text that came before it.
    void clearReceivedText();
    // Keeps what followed the answer for the next job, which may be waiting for it.
    void keepTextAfterAnswer(const QString &text);
    // A name or value that would end the shell line early, or erase it with the shell's line
    // editing keys, could smuggle in another command.
    static bool fitsOnShellLine(const QString &text);
    // The end of a reply, as a message can show it.
    static QString printable(const QString &reply);

    SerialPortInterface *port;

private:
    SerialPortJobType jobType;
    // Timers without objects of their own: a job lives for one exchange, a poll every few milliseconds.
    QBasicTimer timer;
    QBasicTimer firstAnswerTimer;
    QMetaObject::Connection listening;
    int timeoutMs = 500;
    int firstAnswerMs = 0;
    QString receivedText;
    QString refusalText;
    QString textAfterAnswer;
    bool running = false;
    // An answer that will not change when asked again.
    bool finalRefusal = false;
    int restartAttemptsLeft = maxRestartAttempts;
};
