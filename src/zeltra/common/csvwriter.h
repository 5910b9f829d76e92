// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/outputfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// Writes a CSV file row by row; a file named is replaced only by commit, so a failure at any point
// leaves an existing file as it was and no partial one (a device or FIFO named is written to).
class CsvWriter
{
public:
    explicit CsvWriter(const QString &fileName);
    // Straight to an open device such as standard output, for a stream: the rows go out as they are
    // written, and what went out stays.
    explicit CsvWriter(QIODevice *device);
    CsvWriter(const CsvWriter &) = delete;
    CsvWriter &operator=(const CsvWriter &) = delete;

    bool open();
    // Time stamps in UTC with their Z instead of local times without an offset.
    void setUtcTimes(bool utc);
    // Local times with their UTC offset (+01:00), which tell the doubled autumn hour apart.
    void setLocalOffsets(bool offsets);
    // Each value in the shortest text that reads back as the same number, and times with milliseconds.
    void setFullPrecision(bool full);
    void writeTitles(const QStringList &titles);
    // The ISO time, then the values (six significant digits unless full precision); a NaN value is an
    // empty field.
    void writeRow(const QDateTime &time, const QVector<double> &values);
    void writeRow(qint64 utcMSecs, const double *values, int count);
    bool commit();
    // Drops what was written; the file named stays as it was.
    void cancel();
    QString errorString() const;

    // Quoted when it would split its field or line; a leading sign or at gets an apostrophe, so that a
    // spreadsheet shows the text instead of running it as a formula.
    static QString textField(const QString &text);

private:
    void appendTime(qint64 utcMSecs);
    bool writeOut();
    bool failed(const QString &what);

    OutputFile file;
    // The file's once open, or the device given.
    QIODevice *target = nullptr;
    bool ownFile = false;
    QByteArray buffer;
    QString error;
    bool writeFailed = false;
    bool utcTimes = false;
    bool localOffsets = false;
    bool fullPrecision = false;
    // The local offset holds for a quarter hour of UTC: zones change offsets only on such marks.
    qint64 offsetQuarter = -1;
    qint64 offsetMSecs = 0;
};
