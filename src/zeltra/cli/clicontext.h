// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/devicedefinition.h"
#include "cli/clidatabase.h"
#include "cli/clioutput.h"
#include "cli/devicesession.h"
#include "common/displayunits.h"
#include "common/jobresult.h"

#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>

class Job;
class QCommandLineParser;

// What every command works with: the global options, the output, the device and the catalogue, and
// the stop SIGINT or SIGTERM asks for.
class CliContext : public QObject
{
    Q_OBJECT
public:
    explicit CliContext(QObject *parent = nullptr);

    CliOutput &output() { return out; }
    DeviceSession &device() { return session; }
    // The arguments after the command's name.
    const QStringList &arguments() const { return commandArguments; }
    void setArguments(const QStringList &arguments) { commandArguments = arguments; }
    void setCatalogue(const QString &path) { catalogueGiven = path; }
    void setDatabase(const QString &given) { databaseGiven = given; }
    CliDatabase database() const { return CliDatabase(databaseGiven); }
    // The store of --database, first brought up to date where an earlier version wrote the file, with
    // its progress on stderr; nullptr with error when it cannot be opened or a stop came meanwhile.
    std::unique_ptr<LocalStorage> openDatabase(bool create, QString &error);
    // Brings an open store up to date, with its progress on stderr; false with error when a stop came.
    bool upgrade(LocalStorage &store, QString &error);

    int loadCatalogue(QMap<QString, DeviceDefinition> &catalogue);
    // The catalogue's entry for the model.
    int findDefinition(const QMap<QString, DeviceDefinition> &catalogue, const QString &model,
                       DeviceDefinition &definition);
    // The identity, and the device's entry in the catalogue.
    int identifyModel(DeviceIdentity &identity, DeviceDefinition &definition);
    QString cataloguePath() const { return catalogueFound; }
    int readFile(const QString &path, QByteArray &content);
    // --units and --temperature.
    int parseDisplayUnits(const QCommandLineParser &parser, DisplayUnits &units);

    // Runs the job with its progress on stderr until it ends; a stop cancels it.
    JobResult runJob(Job &job);
    // Waits on the event loop; false once stopped.
    bool pause(int milliseconds);
    bool isStopped() const { return stopped; }
    void stop();

signals:
    void stopRequested();

private:
    CliOutput out;
    DeviceSession session;
    QStringList commandArguments;
    QString catalogueGiven;
    QString catalogueFound;
    QString databaseGiven;
    bool stopped = false;
};
