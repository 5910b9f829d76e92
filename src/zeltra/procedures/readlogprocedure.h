// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/logvalue.h"
#include "procedures/logprocedure.h"

#include <QStringList>
#include <QVector>

// The whole device log; the entry jobs repeat a damaged or unanswered entry themselves.
class ReadLogProcedure : public LogProcedure
{
    Q_OBJECT
public:
    explicit ReadLogProcedure(SerialPortHandlerInterface *handler, QObject *parent = nullptr);

    // After a failure, the entries read before it.
    const QStringList &titles() const { return logTitles; }
    const QVector<LogValue> &entries() const { return logEntries; }

protected:
    void beginOnDevice() override;
    void abandon() override;

private:
    QStringList logTitles;
    QVector<LogValue> logEntries;
};
