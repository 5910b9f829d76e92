// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/signallog.h"

#include "serial/serialporthandlerinterface.h"
#include "serial/serialportjobinterface.h"
#include "serial/serialportqueueinterface.h"

#include <QMetaEnum>

namespace
{

// To the second: milliseconds are dropped, so times that differ only in those read the same. An
// invalid time gives an empty text.
QString text(const QDateTime &time)
{
    return time.toString(Qt::ISODate);
}

// QString::number keeps six significant digits and ignores the locale: 1.23456789 becomes
// "1.23457", and the values 1 and 2.5 become "1,2.5".
QString text(const QVector<double> &values)
{
    QStringList parts;
    for (double value : values)
        parts.append(QString::number(value));
    return parts.join(QLatin1Char(','));
}

// A QMap runs in key order, so the text is the same whatever order the values were put in, as
// "a=1;b=2".
QString text(const QMap<QString, QString> &values)
{
    QStringList parts;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        parts.append(it.key() + QLatin1Char('=') + it.value());
    return parts.join(QLatin1Char(';'));
}

QString text(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        // A signal without a result still shows its place: the event then ends in a comma and the
        // bracket.
        return QString();
    case QMetaType::QByteArray:
        // Only the size is recorded, so an event tells how much data came but not whether it was
        // the right data.
        return QStringLiteral("%1 bytes").arg(value.toByteArray().size());
    case QMetaType::QDateTime:
        return text(value.toDateTime());
    case QMetaType::Double:
        // The same six digits as in the lists above, where the variant's own toString() would give
        // more of them.
        return QString::number(value.toDouble());
    default:
        // Whole numbers and texts come out as they are, and a bool as "true" or "false".
        return value.toString();
    }
}

// The enumerator's name, such as "ActionEepromWritten".
template<class Enum> QString text(Enum value)
{
    // The enum must be registered with Q_ENUM or Q_ENUM_NS for its names to be known. A value
    // without an enumerator gives an empty text.
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(value));
}

} // namespace

// A template, so one body serves each interface with signals of these names and arguments. Passing
// this as context ends the connections when the log is destroyed, so a watched object may outlive
// it.
template<class T> void SignalLog::watchResults(T *object)
{
    connect(object, &T::error, this, [this](const QString &message) { add("error", { message }); });
    connect(object, &T::dataWritten, this, [this](const QString &name, const QString &value) {
        add("dataWritten", { name, value });
    });
    connect(object, &T::dataRead, this, [this](const QString &name, const QString &value) {
        add("dataRead", { name, value });
    });
    connect(object, &T::measurementsRead, this,
            [this](const QDateTime &, const QMap<QString, QString> &values) {
                // The time is left out, so an expected event can be written without knowing when
                // the measurement came.
                add("measurementsRead", { text(values) });
            });
    connect(object, &T::actionFinished, this, [this](SerialPortActionType action, const QVariant &result) {
        add("actionFinished", { text(action), text(result) });
    });
    connect(object, &T::valueRead, this, [this](SerialPortValueType type, const QVariant &value) {
        add("valueRead", { text(type), text(value) });
    });
}

// For jobs and queues only: the handler's overload of watch() does not call it and records
// logRead, with all entries in one event, instead.
template<class T> void SignalLog::watchBlocksAndLog(T *object)
{
    connect(object, &T::logValueRead, this,
            [this](int index, const QVector<double> &values, const QDateTime &time) {
                add("logValueRead", { QString::number(index), text(values), text(time) });
            });
    // The titles are joined with the same comma as arguments, so two titles look like two
    // arguments: "logTitlesRead(a,b)".
    connect(object, &T::logTitlesRead, this,
            [this](const QStringList &titles) { add("logTitlesRead", { titles.join(QLatin1Char(',')) }); });
    connect(object, &T::eepromBlockRead, this, [this](ushort blockIndex, const QByteArray &data) {
        // Wrapped in a variant to reach the branch for byte arrays: 32 bytes of block 5 are
        // recorded as "eepromBlockRead(5,32 bytes)".
        add("eepromBlockRead", { QString::number(blockIndex), text(QVariant(data)) });
    });
    connect(object, &T::eepromBlockWritten, this,
            [this](ushort blockIndex) { add("eepromBlockWritten", { QString::number(blockIndex) }); });
}

// Connect before the job is started, since signals sent earlier are not recorded. Watching the
// same object twice records its signals twice.
void SignalLog::watch(SerialPortJobInterface *job)
{
    using Job = SerialPortJobInterface;
    watchResults(job);
    watchBlocksAndLog(job);
    connect(job, &Job::timedOut, this, [this] { add("timedOut"); });
    connect(job, &Job::finished, this, [this] { add("finished"); });
    connect(job, &Job::failed, this,
            [this](SerialPortJobType type) { add("failed", { text(type) }); });
}

// Jobs and their queue can be watched by one log; their events then stand in one list, in the
// order the signals arrived.
void SignalLog::watch(SerialPortQueueInterface *queue)
{
    using Queue = SerialPortQueueInterface;
    watchResults(queue);
    watchBlocksAndLog(queue);
    connect(queue, &Queue::allJobsDone, this, [this] { add("allJobsDone"); });
    connect(queue, &Queue::jobFinished, this,
            [this](SerialPortJobType type) { add("jobFinished", { text(type) }); });
    connect(queue, &Queue::jobFailed, this,
            [this](SerialPortJobType type) { add("jobFailed", { text(type) }); });
}

void SignalLog::watch(SerialPortHandlerInterface *handler)
{
    using Handler = SerialPortHandlerInterface;
    watchResults(handler);
    connect(handler, &Handler::connected, this, [this] { add("connected"); });
    connect(handler, &Handler::logRead, this,
            [this](const QStringList &titles, const QVector<LogValue> &logData) {
                add("logRead", { titles.join(QLatin1Char(',')), logText(logData) });
            });
    connect(handler, &Handler::logReadFailed, this,
            [this](const QString &reason, const QStringList &titles, const QVector<LogValue> &logData) {
                // The reason comes first, then whatever titles and entries the signal carried, in
                // the form logRead has.
                add("logReadFailed", { reason, titles.join(QLatin1Char(',')), logText(logData) });
            });
    connect(handler, &Handler::connectFailed, this,
            [this](const QString &reason) { add("connectFailed", { reason }); });
    connect(handler, &Handler::logReadProgress, this,
            [this](int percentage) { add("logReadProgress", { QString::number(percentage) }); });
    connect(handler, &Handler::allJobsDone, this, [this] { add("allJobsDone"); });
    connect(handler, &Handler::actionFailed, this,
            [this](SerialPortActionType action) { add("actionFailed", { text(action) }); });
    connect(handler, &Handler::connectionLost, this,
            [this](const QString &reason) { add("connectionLost", { reason }); });
    connect(handler, &Handler::firmwareUpdateFailed, this,
            [this](const QString &reason) { add("firmwareUpdateFailed", { reason }); });
}

void SignalLog::add(const char *name, const QStringList &arguments)
{
    // Both places are filled in one call, so a "%1" or "%2" inside an argument stays as it is.
    // Without arguments the brackets are empty, as in "finished()".
    events.append(QStringLiteral("%1(%2)").arg(QLatin1String(name), arguments.join(QLatin1Char(','))));
}

// Entries are parted by a bar and each time from its values by a slash: two entries read
// "time/1,2.5|time/3,4". No entries give an empty text.
QString SignalLog::logText(const QVector<LogValue> &logData)
{
    QStringList entries;
    for (const LogValue &entry : logData)
        entries.append(text(entry.time) + QLatin1Char('/') + text(entry.values));
    return entries.join(QLatin1Char('|'));
}
