// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "catalogue/configurationprofile.h"
#include "catalogue/devicedefinition.h"
#include "common/displayunits.h"
#include "procedures/deviceidentity.h"
#include "storage/storeddevice.h"

#include <QCommandLineParser>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QTextStream>

class DeviceProcedure;
class LocalStorage;
class LocalStorageHandler;
class MeasurementExport;
class QEventLoop;
class SerialPortHandler;
class SerialPortQueue;

// The command line tool: parses the arguments, runs the device procedures one after another
// and prints their results. run() returns the exit status.
class LocalStorage;

class ZeltoCli : public QObject
{
    Q_OBJECT
public:
    enum ExitStatus {
        Done = 0,
        Failed = 1,
        UsageError = 2,
        NoAnswer = 3,
    };

    explicit ZeltoCli(QObject *parent = nullptr);
    ~ZeltoCli() override;

    int run(const QStringList &arguments);
    // Ends the work under way as if it had been cancelled, for SIGINT and SIGTERM.
    void stop();

private:
    struct Global {
        QString port;
        QString catalogue;
        QString database;
        bool json = false;
        bool quiet = false;
    };

    int runCommand(const QString &command, const QStringList &arguments);
    int info();
    int get(const QStringList &aliases);
    int apply(const QVector<ConfigurationProfile::Value> &values, const QByteArray &profile, bool commit);
    int measure(const QCommandLineParser &parser);
    int readLog(const QString &output);
    int clock(bool set);
    int backup(const QString &file);
    int restore(const QString &file, bool verify);
    int firmware(const QString &file);
    int exportMeasurements(const QCommandLineParser &parser);
    int runSimple(DeviceProcedure &procedure);
    int connectAndRun(DeviceProcedure &procedure, bool longWork = false);

    int connectDevice();
    int identify(DeviceIdentity &identity);
    // The identity, and the device's entry in the catalogue.
    int identifyModel(DeviceIdentity &identity, DeviceDefinition &definition);
    int loadCatalogue(QMap<QString, DeviceDefinition> &catalogue);
    int findDefinition(const QMap<QString, DeviceDefinition> &catalogue, const QString &model,
                       DeviceDefinition &definition);
    int runProcedure(DeviceProcedure &procedure, bool longWork = false);
    int readFile(const QString &path, QByteArray &content);
    // A file the command wrote, on standard output.
    int printFile(const QString &path);
    int parseDisplayUnits(const QCommandLineParser &parser, DisplayUnits &units);
    // The device named, or the only one stored when none is.
    int findStoredDevice(LocalStorage &storage, const QString &serial, StoredDevice &device);
    int fail(const QString &text, int status = Failed);
    int usage(const QString &text);
    int done(const QJsonObject &result = QJsonObject());
    void print(const QString &text);
    void printJson(const QJsonObject &object);
    QString databasePath() const;
    static QString windowFile();
    // Every command opens the database here: the store --database names, else the window's;
    // create is false where a missing file is an error. nullptr with the reason in error.
    std::unique_ptr<LocalStorage> openDatabase(bool create, QString &error) const;

    Global global;
    QString command;
    QString cataloguePath;
    QSharedPointer<SerialPortQueue> queue;
    SerialPortHandler *handler;
    QPointer<DeviceProcedure> current;
    QPointer<MeasurementExport> exporting;
    QEventLoop *waiting = nullptr;
    bool stopped = false;
    QTextStream out;
    QTextStream err;
};
