// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/measurementreading.h"
#include "storage/measurementrecord.h"
#include "storage/sqlstatement.h"

#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVector>

#include <functional>
#include <memory>

class LineSampler;

// Per device, measurement type and interval of two lengths, the first, lowest, highest and last value
// with their times, kept in the transaction of each poll, so that a long range is drawn from a few
// thousand rows instead of every value.
class MeasurementSummary
{
public:
    using TypeNames = QHash<qint64, QString>;
    // Runs the statement on the query, or with none the query as it was prepared; the text says what for.
    using Execute = std::function<bool(QSqlQuery &, const SqlStatement &, const QString &)>;
    // On a server the summary is made with the schema and kept by the server for every writer, so it
    // never lags behind the tables, whoever writes them.
    enum class Dialect { Sqlite, Postgres };

    MeasurementSummary(QSqlDatabase &database, Execute execute, Dialect dialect = Dialect::Sqlite);
    ~MeasurementSummary();
    MeasurementSummary(const MeasurementSummary &) = delete;
    MeasurementSummary &operator=(const MeasurementSummary &) = delete;

    // Creates the summary, or brings it up to the few polls stored since; without it (a read-only file
    // of an earlier version, or one too far behind) the readers take the slow path.
    bool prepare();
    void reset();
    bool isAvailable() const;
    // Too many polls behind for prepare(): upgradeSlice() until lastId reaches newestId, then prepare().
    bool isBehind() const;
    // Summarises the next slice of polls in a transaction of its own; lastId is the last poll
    // summarised since, newestId the newest stored.
    bool upgradeSlice(qint64 &lastId, qint64 &newestId);

    // Both inside the poll's transaction.
    bool addValue(qint64 deviceId, qint64 time, qint64 typeId, double value);
    bool markSummarised(qint64 measurementId);
    // The poll's valid readings of known names, then its mark; nothing while the summary is not there,
    // nor on a server, which keeps it itself.
    bool addPoll(qint64 deviceId, qint64 time, qint64 measurementId,
                 const QVector<MeasurementReading> &readings, const QMap<QString, qint64> &typeIds);

    // For the server's own upkeep of the summary: how a new interval is merged into a stored one, and
    // the levels as rows (number, length in milliseconds).
    static QString mergeClause();
    static QString levelRows();
    // For a file: triggers that summarise again the intervals of the rows another program deletes or
    // changes.
    static QStringList fileCorrectionTriggers();
    static QStringList fileCorrectionTriggerNames();
    // A file's statements that delete the intervals lying wholly in the range, from included.
    static QVector<SqlStatement> wholeIntervalsDeletion(qint64 from, qint64 to);

    static TypeNames namesOf(const QMap<QString, qint64> &typeIds);
    // The names the device has values for, keyed by type id.
    QMap<qint64, QString> types(qint64 deviceId, const TypeNames &names);
    // Every value of the records, for a store without the summary.
    static void sampleRecords(const QVector<MeasurementRecord> &records, LineSampler &sampler);

    QVector<qint64> typeIds(qint64 deviceId);
    // Feeds the sampler from the coarsest intervals that fit its columns, and the stored values only where
    // an interval straddles a column's edge or the range's ends.
    bool sample(qint64 deviceId, LineSampler &sampler, const TypeNames &names);

private:
    struct Level {
        int number;
        qint64 length;
    };
    bool hasTables() const;
    bool createTables();
    // The statements of a trigger that make the intervals of one row again.
    static QString resummarise(const QString &pollId, const QString &typeId);
    bool readState(qint64 &lastId, qint64 &newestId);
    // The polls after lastId up to newestId, and the state.
    bool summariseFrom(qint64 lastId, qint64 newestId);
    // The polls of ids after `after` up to `upTo`, into the stored intervals.
    bool summariseSlice(qint64 after, qint64 upTo);
    // First and last, both included: of buckets, or of times.
    using Spans = QVector<QPair<qint64, qint64>>;
    static QString spanTable(const Spans &spans);
    bool sampleLevel(qint64 deviceId, int level, const Spans &buckets, LineSampler &sampler,
                     const TypeNames &names);
    bool sampleValues(qint64 deviceId, const Spans &spans, LineSampler &sampler, const TypeNames &names);
    static int lineFor(qint64 typeId, QHash<qint64, int> &lines, LineSampler &sampler,
                       const TypeNames &names);
    bool straddles(const LineSampler &sampler, qint64 from, qint64 to) const;
    static qint64 bucketOf(qint64 time, qint64 length);

    static const QVector<Level> levels;

    QSqlDatabase &database;
    Execute execute;
    Dialect dialect;
    bool available = false;
    bool behind = false;
    std::unique_ptr<QSqlQuery> upsert;
    std::unique_ptr<QSqlQuery> mark;
};
