// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/readlogprocedure.h"

#include "serial/serialporthandlerinterface.h"

// No job failure ends it: the facade ends a failed read itself, with the entries read before it.
ReadLogProcedure::ReadLogProcedure(SerialPortHandlerInterface *handler, QObject *parent)
    : LogProcedure(handler, {}, parent)
{
}

void ReadLogProcedure::beginOnDevice()
{
    using Handler = SerialPortHandlerInterface;
    listen(&Handler::logReadProgress, &ReadLogProcedure::progress);
    listen(&Handler::logRead, [this](const QStringList &titles, const QVector<LogValue> &entries) {
        logTitles = titles;
        logEntries = entries;
        succeed();
    });
    listen(&Handler::logReadFailed,
           [this](const QString &reason, const QStringList &titles, const QVector<LogValue> &entries) {
               logTitles = titles;
               logEntries = entries;
               fail(reason);
           });
    failWithoutLogOption();
    handler->readLog();
}

void ReadLogProcedure::abandon()
{
    handler->cancelLogRead();
}
