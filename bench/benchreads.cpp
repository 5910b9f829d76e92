// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchreads.h"

#include "benchdatabase.h"
#include "benchmeter.h"

#include "export/measurementexport.h"
#include "storage/linesampler.h"
#include "storage/localstorage.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <algorithm>

// Times reads of a store by repeating each one and keeping the smallest time, while the points,
// rows or text returned are those of the last run. linesMs and exportMs go through LocalStorage,
// whereas queryMs runs plain SQL on a connection. readmeQuery times nothing: it gives the
// dashboard's SQL with the time written into it, in a form queryMs can take as its statement. No
// state is kept between the calls.
QPair<double, int> BenchReads::linesMs(LocalStorage &store, qint64 deviceId, qint64 from, qint64 to, bool fitted)
{
    double best = 0;
    int points = 0;
    for (int run = 0; run < 3; ++run) {
        const BenchMeter meter;
        LineSampler sampler = fitted ? LineSampler::fitted(from, to, 1000) : LineSampler(from, to, 1000);
        store.loadLines(deviceId, sampler);
        const double ms = meter.elapsedMs();
        best = run == 0 ? ms : qMin(best, ms);
        // Counted afresh in each run, after the time is taken, so three runs of 500 points give
        // 500 and not 1500.
        points = 0;
        for (const QString &name : sampler.names())
            points += sampler.points(name).size();
    }
    return { best, points };
}

QPair<double, qint64> BenchReads::exportMs(LocalStorage &store, qint64 deviceId, qint64 from, qint64 to,
                                           const QString &output)
{
    double best = -1;
    qint64 rows = 0;
    for (int run = 0; run < 3; ++run) {
        // Built before the meter starts, so setting up the export is not in its time. Each run is
        // given the same output path.
        MeasurementExport exporter(&store, { deviceId, QDateTime::fromMSecsSinceEpoch(from, Qt::UTC),
                                             QDateTime::fromMSecsSinceEpoch(to, Qt::UTC),
                                             BenchDatabase::measurementNames(), {}, {}, output });
        const BenchMeter meter;
        exporter.exec();
        best = best < 0 ? meter.elapsedMs() : qMin(best, meter.elapsedMs());
        rows = exporter.rowsWritten();
    }
    return { best, rows };
}

double BenchReads::queryMs(QSqlDatabase &db, const QString &statement, QString &rows, int runs)
{
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        const BenchMeter meter;
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // A failure in any run ends them all with -1, and rows then keeps whatever the caller or
        // an earlier run put there.
        if (!query.exec(statement))
            return -1;
        QStringList all;
        while (query.next()) {
            QStringList fields;
            // Turning the fields into text is inside the measured time, as is joining them.
            for (int i = 0; i < query.record().count(); ++i)
                fields << query.value(i).toString();
            all << fields.join(QLatin1Char('|'));
        }
        const double ms = meter.elapsedMs();
        best = best < 0 ? ms : std::min(best, ms);
        rows = all.join(QLatin1Char('\n'));
    }
    return best;
}

QString BenchReads::readmeQuery(bool onServer, bool hourly, const QDateTime &now)
{
    QFile readme(QStringLiteral(ZELTRA_README));
    if (!readme.open(QIODevice::ReadOnly))
        return QString();
    const QString iso = now.toUTC().toString(Qt::ISODate);
    for (const QByteArray &line : readme.readAll().split('\n')) {
        QString query = QString::fromUtf8(line.trimmed());
        // The indentation is tested on the raw line, the rest on the trimmed one. The schema
        // prefix tells the server's query from the file's, and the first line that fits is taken.
        if (!line.startsWith("    SELECT serial, ") || query.contains(QLatin1String("zeltra.")) != onServer
            || query.contains(QLatin1String("hour")) != hourly)
            continue;
        // A fixed time makes the result independent of the clock: now() becomes
        // '2024-05-01T12:00:00Z'::timestamptz on the server. ISODate drops the milliseconds.
        return onServer ? query.replace(QLatin1String("now()"), QStringLiteral("'%1'::timestamptz").arg(iso))
                        : query.replace(QLatin1String("'now'"), QStringLiteral("'%1'").arg(iso));
    }
    // An unreadable README and one without a fitting line both give a null string.
    return QString();
}
