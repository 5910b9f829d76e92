// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/devicedefinition.h"
#include "common/displayunits.h"
#include "common/measurementstate.h"
#include "procedures/deviceidentity.h"
#include "storage/localstoragehandler.h"

#include <QCoreApplication>

#include <memory>

// Only the static run() is public, and the constructor and destructor are private, so no other
// code can create or destroy a MeasureCommand. The options, the device's identity and definition,
// the database and the measurement state are members, so they carry over from one poll to the next
// while the object lives.
class CliContext;
class LocalStorage;
class QCommandLineParser;
class ReadMeasurementsProcedure;

// measure: polls the device's live values, prints each poll and keeps it with --store.
class MeasureCommand
{
    Q_DECLARE_TR_FUNCTIONS(MeasureCommand)
public:
    static int run(CliContext &context, const QCommandLineParser &parser);
    static int check(CliContext &context, const QCommandLineParser &parser);

private:
    explicit MeasureCommand(CliContext &context);
    // Defined out of line because unique_ptr needs the complete LocalStorage to delete it, and
    // this header only declares the name.
    ~MeasureCommand();

    int parse(const QCommandLineParser &parser);
    int prepare(bool store);
    int poll(bool first);
    LocalStorageHandler::Result store(const MeasurementMetadata &metadata,
                                      const QVector<MeasurementReading> &readings);
    // Writes the polls held back by another program's lock; the last time, until they are all stored.
    void storeHeld(bool last);
    void print(const ReadMeasurementsProcedure &read, LocalStorageHandler::Result result);

    CliContext &context;
    // No count: until stopped.
    int count = 0;
    double interval = 60;
    DisplayUnits units;
    DeviceIdentity identity;
    DeviceDefinition definition;
    std::unique_ptr<LocalStorage> database;
    LocalStorageHandler storage { nullptr };
    MeasurementState state;
    bool allStored = true;
    // Between the tries at the end: each try waits for the lock as long as a poll does.
    static constexpr int retryMSecs = 1000;
};
