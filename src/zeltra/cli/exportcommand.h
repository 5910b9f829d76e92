// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/measurementexportrequest.h"
#include "storage/storeddevice.h"

#include <QCoreApplication>

#include <memory>

class CliContext;
class LocalStorage;
class QCommandLineParser;

// export: stored measurements of one device as the window's CSV, from the database alone.
class ExportCommand
{
    Q_DECLARE_TR_FUNCTIONS(ExportCommand)
public:
    static int run(CliContext &context, const QCommandLineParser &parser);
    static int check(CliContext &context, const QCommandLineParser &parser);

private:
    explicit ExportCommand(CliContext &context);
    ~ExportCommand();

    int parse(const QCommandLineParser &parser);
    int open(const QString &serial);
    // The device named, or the only one stored when none is.
    int findDevice(const QString &serial);
    int chooseNames(const QCommandLineParser &parser);
    int loadDefinitions();
    int write();

    CliContext &context;
    MeasurementExportRequest request;
    QString output;
    std::unique_ptr<LocalStorage> database;
    StoredDevice device;
};
