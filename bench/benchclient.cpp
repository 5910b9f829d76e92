// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchclient.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

namespace
{

// Times queries in the sqlite3 command-line client, run as a child process with its script on
// standard input. The scan and the CSV export build their select from the same join, so both read
// the same rows, and hand it to one runner that repeats the script and keeps the fastest time the
// client reports. Plain statements go through a separate call that checks only the exit code.
QString valueJoin(const QString &columns, qint64 deviceId, const QDateTime &from, const QDateTime &to)
{
    // The range includes both ends, in milliseconds since the epoch.
    return QStringLiteral("select %1 from measurement_value, measurement_metadata where "
                          "measurement_value.measurement_id = measurement_metadata.id and "
                          "measurement_metadata.device_id = %2 and measurement_metadata.timestamp between %3 "
                          "and %4;\n")
        .arg(columns)
        .arg(deviceId)
        .arg(from.toMSecsSinceEpoch())
        .arg(to.toMSecsSinceEpoch());
}

} // namespace

double BenchClient::bestRunMs(const QString &path, const QString &script, int runs)
{
    QProcess client;
    client.start(QStringLiteral("sqlite3"), { path });
    client.write((QStringLiteral(".timer on\n") + script.repeated(runs)).toUtf8());
    // End of input makes the client exit; without it the unlimited wait below would not return.
    client.closeWriteChannel();
    if (!client.waitForFinished(-1) || client.exitCode() != 0) {
        QTextStream(stderr) << "sqlite3 failed: " << client.readAllStandardError() << "\n";
        return -1;
    }
    const QString output = QString::fromUtf8(client.readAllStandardOutput());
    double best = -1;
    // Each timed statement prints its own line, so process start-up is not counted.
    auto it = QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")).globalMatch(output);
    while (it.hasNext()) {
        const double seconds = it.next().captured(1).toDouble();
        best = best < 0 ? seconds : qMin(best, seconds);
    }
    // 0.012 seconds becomes 12 ms; output without a timer line gives -1.
    return best < 0 ? -1 : best * 1000;
}

double BenchClient::scanMs(const QString &path, qint64 deviceId, const QDateTime &from, const QDateTime &to)
{
    return bestRunMs(
        path, valueJoin(QStringLiteral("count(*), sum(measurement_value.value)"), deviceId, from, to), 3);
}

double BenchClient::csvMs(const QString &path, qint64 deviceId, const QDateTime &from, const QDateTime &to,
                          int types, const QString &outputPath)
{
    QStringList columns { QStringLiteral("measurement_metadata.timestamp") };
    // Type ids are taken to run from 1 without gaps. The max picks the one non-null value of its
    // type within a poll's group.
    for (int type = 1; type <= types; ++type)
        columns << QStringLiteral("max(case when measurement_value.measurement_type_id = %1 then "
                                  "measurement_value.value end)")
                       .arg(type);
    QString select = valueJoin(columns.join(QLatin1String(", ")), deviceId, from, to);
    // The grouping has to go before the terminator, which occurs only at the statement's end.
    select.replace(QLatin1String(";\n"), QLatin1String(" group by measurement_metadata.id;\n"));
    return bestRunMs(path,
                     QStringLiteral(".mode csv\n.output %1\n").arg(outputPath) + select
                         + QStringLiteral(".output stdout\n"),
                     3);
}

bool BenchClient::run(const QString &path, const QString &sql)
{
    return QProcess::execute(QStringLiteral("sqlite3"), { path, sql }) == 0;
}
