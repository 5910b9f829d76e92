#include "procedures/readlogprocedure.h"

#include "serial/serialporthandlerinterface.h"

ReadLogProcedure::ReadLogProcedure(SerialPortHandlerInterface *handler, QObject *parent)
    : DeviceProcedure(handler, { JobReadLog, JobReadLogValue }, parent)
{
}

void ReadLogProcedure::begin()
{
    using Handler = SerialPortHandlerInterface;
    listen(&Handler::logReadProgress, &ReadLogProcedure::progress);
    listen(&Handler::logRead, [this](const QStringList &titles, const QVector<LogValue> &entries) {
        logTitles = titles;
        logEntries = entries;
        succeed();
    });
    failWithoutLogOption();
    handler->readLog();
}

void ReadLogProcedure::abandon()
{
    handler->cancelLogRead();
}
