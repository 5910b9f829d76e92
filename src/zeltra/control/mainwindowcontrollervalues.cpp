// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/mainwindowcontroller.h"

#include "common/displaytime.h"
#include "common/logcategories.h"
#include "preferences/settingsinterface.h"
#include "serial/serialporthandlerinterface.h"
#include "ui/graphsettings.h"
#include "ui/mainwindowinterface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// Passes what the device reports on to the view, stores its measurement polls, and keeps unit and
// graph choices in the settings. A poll is joined with the last reported measurement state, shown,
// then stored; polls that could not be stored yet are retried at the next poll and by a timer
// until none is held. Counters of lost and late polls live across calls, so that one line or
// message can sum up an outage. An operator's edit waits in editsSent until the device's echo or a
// failure takes it off again.
void MainWindowController::onDataRead(QString name, QString value)
{
    if (name == QLatin1String("hwver")) {
        view->setHwVersion(value);
        // Identity values are kept as well as shown: the graph dialog is opened with them, and the
        // text about a silent device names it by its serial.
        deviceDetails.hwVersion = value;
    } else if (name == QLatin1String("swver")) {
        view->setSwVersion(value);
        deviceDetails.swVersion = value;
    } else if (name == QLatin1String("serial")) {
        view->setSerialNumber(value);
        deviceDetails.serial = value;
    } else if (name == QLatin1String("model")) {
        view->setModelNumber(value);
        // This is the model as a detail of the device. The deviceModel used to look up the
        // catalogue is set in onValueRead, once the model is accepted.
        deviceDetails.model = value;
    } else if (name == QLatin1String("meas_state")) {
        updateMeasurementState(value);
    } else if (name == QLatin1String("health")) {
        updateDeviceHealth(value);
    } else {
        // A name not matched above is taken for a configuration value.
        view->setConfigurationValue(name, value);
    }
}

// A text that is no number counts as state 0. Starting a running timer begins its interval anew,
// so a report of a state other than ready also puts off the next tick.
void MainWindowController::updateMeasurementState(const QString &text)
{
    const MeasurementState state = MeasurementState::fromInt(text.toInt());
    measurementState = state;
    // Until the device is ready, its state is asked for again now and then.
    if (state == MeasurementState::Ready)
        availabilityTimer.stop();
    else
        availabilityTimer.start();
    view->setDeviceState(state);
}

void MainWindowController::updateDeviceHealth(const QString &text)
{
    // No value is passed on as -1, to keep it apart from a health of 0, which toInt would make of
    // an empty text.
    if (text.isEmpty()) {
        view->setDeviceHealth(-1);
        return;
    }
    // remove changes the string in place, hence the copy. "85%" gives 85, "120%" is cut to 100,
    // and a text without a number gives 0.
    QString digits = text;
    view->setDeviceHealth(std::clamp(digits.remove(QLatin1Char('%')).toInt(), 0, 100));
}

void MainWindowController::onValueRead(SerialPortValueType type, QVariant value)
{
    switch (type) {
    case ValueDeviceClock:
        view->setDeviceClock(value.toDateTime());
        view->setDeviceClockRunning(true);
        // Only "Set to UTC" waits for it; any other clock read must leave the dialog alone.
        if (waitingFor == WaitDialogReason::SettingClock)
            endWaiting();
        break;
    case ValueLogAvailable:
        if (!value.toBool()) {
            // The log read is finished before the warning, because tell may run a box's event loop
            // and return only when the box is closed.
            if (waitingFor == WaitDialogReason::ReadingLog)
                finishLogRead();
            tell(QMessageBox::Warning, tr("No LOG option installed to device, unable to read or clear log."));
        }
        break;
    case ValueDeviceModel: {
        const QString model = value.toString();
        qCDebug(lcControl) << "Got model:" << model;
        // Checked first: without a catalogue no model can be found, and "not supported" would give
        // the operator the wrong reason.
        if (!catalogueError.isEmpty()) {
            refuseDevice(
                tr("Device %1 cannot be shown: there is no device catalogue. %2").arg(model, catalogueError));
        } else if (selectModel(model)) {
            // Set only after selectModel took the model, since profiles are loaded and saved by
            // the catalogue entry of this name.
            deviceModel = model;
        } else {
            qCDebug(lcControl) << "Model not supported, supported models are: " << catalogue.keys();
            refuseDevice(tr("Device %1 not supported. Please update Zelto Tool.").arg(model));
        }
        break;
    }
    default:
        break;
    }
}

void MainWindowController::onMeasurementsRead(QDateTime timestamp, QMap<QString, QString> values)
{
    // The state is the last one the device reported, not one read with this poll.
    const MeasurementMetadata metadata { measurementState, timestamp };
    QVector<MeasurementReading> readings;
    readings.reserve(values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // The device's "N" stands for no value: the reading is kept but marked invalid, with 0.0
        // as a filler that must not be read as a measurement.
        const bool valid = it.value() != QLatin1String("N");
        readings.append({ it.key(), valid, valid ? it.value().toDouble() : 0.0 });
    }
    view->showMeasurements(metadata, readings);
    // Late polls are reported before the new one: reportLateStore may clear the storage line, and
    // would otherwise wipe out what reportStorage has just said about this poll.
    reportLateStore(storageHandler.storeHeld(false));
    reportStorage(storageHandler.addMeasurements(metadata, readings));
    reportServer();
}

void MainWindowController::reportServer()
{
    const ServerStatus status = storageHandler.storage()->serverStatus();
    // Without a server state nothing is touched, so the view and the remembered state stay as they
    // were.
    if (status.state == ServerStatus::State::None)
        return;
    view->setServerConnection(status.connection);
    // The state before is needed to tell the end of an outage from ordinary sending, which would
    // otherwise give a message at every poll.
    const ServerStatus::State before = std::exchange(serverState, status.state);
    // tr takes its plural count as an int, so a larger number is cut to the highest int:
    // 3000000000 is shown as 2147483647.
    const int kept = int(std::min<qint64>(status.keptLocally, std::numeric_limits<int>::max()));
    switch (status.state) {
    case ServerStatus::State::Sending:
        // The line goes with the outage; what it kept back is told as an outcome.
        if (before == ServerStatus::State::Unreachable || before == ServerStatus::State::Refused) {
            view->setServerStatus(QString(), false);
            view->showStatusMessage(tr("%n polls sent to the server", nullptr, int(status.caughtUp)));
        }
        break;
    case ServerStatus::State::Unreachable:
        view->setServerStatus(
            tr("Measurement server %1 not reachable since %2; %n polls kept locally", nullptr, kept)
                .arg(status.host, DisplayTime::text(status.since)),
            true);
        break;
    case ServerStatus::State::Refused:
        view->setServerStatus(
            tr("Measurement server %1 refuses the polls; %n polls kept locally", nullptr, kept).arg(status.host), true);
        // The flag is set before the box opens: polls go on in the box's event loop and come
        // through here again. The status line is still renewed each time.
        if (!serverRefusalTold) {
            serverRefusalTold = true;
            tell(QMessageBox::Warning,
                 tr("%1\n\nThe polls are kept in the local file and sent once the server takes "
                    "them.")
                     .arg(status.reason));
        }
        break;
    case ServerStatus::State::None:
        break;
    }
}

// Told in the status bar for as long as it lasts.
void MainWindowController::reportStorage(LocalStorageHandler::Result result)
{
    if (result == LocalStorageHandler::Result::Failed)
        return tellPollsLost(1);
    // A held poll is not lost. The timer retries it even if no further poll arrives.
    if (result == LocalStorageHandler::Result::Held) {
        heldPollsTimer.start();
        view->setStorageStatus(tr("%n polls held back: %1; they are stored once the other program lets go",
                                  nullptr, storageHandler.heldCount())
                                   .arg(storageHandler.failureText()),
                               true);
        return;
    }
    // Reached only when this poll was neither lost nor held, so the outage is over: the line goes,
    // the loss is told once, and the count starts again from zero.
    if (unstoredPolls > 0) {
        view->setStorageStatus(QString(), false);
        view->showStatusMessage(tr("Measurements are stored again; %1 polls were lost").arg(unstoredPolls));
        unstoredPolls = 0;
    }
    // Told beside the device state, not in a box: nothing unattended may wait for an answer. Gone once
    // the device reports no more names than are stored.
    if (storageHandler.lastPollDroppedNames() == namesLineShown)
        return;
    // The line is set only when the condition changes, not at every poll.
    namesLineShown = storageHandler.lastPollDroppedNames();
    view->setStorageStatus(
        namesLineShown
            ? tr("Over %1 measurement names unknown to the catalogue: the further ones are shown, not stored")
                  .arg(LocalStorageHandler::maxOtherNames)
            : QString(),
        namesLineShown);
}

void MainWindowController::onHeldPollsTimer()
{
    reportLateStore(storageHandler.storeHeld(false));
}

// Polls may be stored in several goes, so their number is summed until none is held: 3 stored,
// then 2, are told once as 5. While some remain, the timer and the line stay.
void MainWindowController::reportLateStore(const LocalStorageHandler::LateStore &late)
{
    storedLate += late.stored;
    if (storageHandler.heldCount() > 0)
        return;
    heldPollsTimer.stop();
    // A loss goes before the good news: its line stays up, and the polls stored late are then not
    // mentioned.
    if (late.lost > 0)
        tellPollsLost(late.lost);
    else if (storedLate > 0) {
        view->setStorageStatus(QString(), false);
        view->showStatusMessage(tr("%n held polls stored late", nullptr, storedLate));
    }
    storedLate = 0;
}

// In the status bar alone: storing may work again by itself (space freed), and nobody need be there to
// close a box.
void MainWindowController::tellPollsLost(int polls)
{
    // The time is that of the first loss and stays until storing works again. One failed poll
    // followed by 4 lost held ones reads as 5 lost since the first.
    if (unstoredPolls == 0)
        unstoredSince = QDateTime::currentDateTime();
    unstoredPolls += polls;
    view->setStorageStatus(
        tr("Measurements are not being stored in %1 (is the disk full, or the file read-only?): %2 polls "
           "lost "
           "since %3")
            .arg(databaseFilePath(settings->value(QStringLiteral("local storage path")).toString()))
            .arg(unstoredPolls)
            .arg(DisplayTime::text(unstoredSince)),
        true);
}

void MainWindowController::onPollutantUnitIndexChanged(int index)
{
    settings->setValue(QStringLiteral("pollutant unit"), index);
    // Index 0 is ppm, and another index switches it off. The temperature choice in the same
    // structure is left as it is.
    displayUnits.ppm = index == 0;
    view->setDisplayUnits(displayUnits);
}

void MainWindowController::onTemperatureUnitIndexChanged(int index)
{
    settings->setValue(QStringLiteral("temperature unit"), index);
    // Index 0 is Celsius, so the order of the entries in the view must match this test.
    displayUnits.celsius = index == 0;
    view->setDisplayUnits(displayUnits);
}

void MainWindowController::onValueChanged(QString name, QString newValue)
{
    // The editor reports its own filling while the values are read back.
    if (synchronizing)
        return;
    // Noted before the value is sent, so that the answer finds the name. A value edited twice
    // stands here twice, once for each expected answer.
    editsSent.append(name);
    handler->setValue(name, newValue);
}

// The device's echo is what it took, which may be clamped; only the operator's own edits are told.
void MainWindowController::onDataWritten(const QString &name, const QString &value)
{
    view->setConfigurationValueSent(name);
    if (view->configurationAliases().contains(name))
        unwrittenValues.insert(name);
    // Takes off one entry only, so a second edit of the same value still waits for its own echo.
    // An echo of a value not edited by the operator is marked above but not told.
    if (editsSent.removeOne(name))
        tellOutcome(tr("%1 set to %2").arg(name, value));
}

// The answer to the operator's own edit stays at the value, not in a line the next poll clears.
void MainWindowController::onSetValueFailed()
{
    // Taken and cleared even when no edit waits, or an old refusal would be given as the reason
    // for a later failure.
    const QString refusal = std::exchange(setRefusal, QString());
    if (editsSent.isEmpty())
        return;
    // The failure brings no name, so it is put down to the oldest edit waiting. This relies on
    // answers coming in the order the edits were sent.
    const QString name = editsSent.takeFirst();
    const QString reason = refusal.isEmpty() ? tr("it did not answer") : tr("it answered, but %1").arg(refusal);
    view->setConfigurationValueRefused(name, reason);
    tellOutcome(tr("%1 was not set: the device did not take the value").arg(name));
}

// Key, lowest and highest in turn, in the order of the keys; the numbers as the C locale writes them.
QStringList MainWindowController::valueRangesText(const ValueRanges &ranges)
{
    QStringList keys = ranges.keys();
    keys.sort();
    QStringList items;
    for (const QString &key : qAsConst(keys)) {
        const std::pair<double, double> range = ranges.value(key);
        // With 17 significant digits a double reads back as exactly the same number; 0.1 is
        // written as 0.10000000000000001.
        items << key << QString::number(range.first, 'g', 17) << QString::number(range.second, 'g', 17);
    }
    return items;
}

// A preferences file is edited by hand too: a range that does not read is left out.
ValueRanges MainWindowController::valueRanges(const QStringList &items)
{
    ValueRanges ranges;
    // Only whole groups of three are read: of 7 items the groups at 0 and 3 are used and the
    // seventh is ignored.
    for (int at = 0; at + 2 < items.size(); at += 3) {
        bool lowestRead = false;
        bool highestRead = false;
        const double lowest = items.at(at + 1).toDouble(&lowestRead);
        const double highest = items.at(at + 2).toDouble(&highestRead);
        if (lowestRead && highestRead && std::isfinite(lowest) && std::isfinite(highest))
            ranges.insert(items.at(at), { lowest, highest });
    }
    return ranges;
}

void MainWindowController::onShowGraphClicked()
{
    GraphSettings graph;
    // Invalid when never saved: the dialog then opens on the device's last stored day.
    graph.from = settings->value(QStringLiteral("graph from")).toDateTime();
    graph.to = settings->value(QStringLiteral("graph to")).toDateTime();
    graph.measurementTypes
        = settings->value(QStringLiteral("graph measurement types"), QStringList()).toStringList();
    graph.manualRange = settings->value(QStringLiteral("graph range manual"), false).toBool();
    graph.maximum = settings->value(QStringLiteral("graph maximum range"), 0.0).toDouble();
    graph.minimum = settings->value(QStringLiteral("graph minimum range"), 0.0).toDouble();
    // On unless the operator has switched it off, so a first graph shows the latest measurements.
    graph.showLatest = settings->value(QStringLiteral("graph show latest measurements"), true).toBool();
    graph.ranges = valueRanges(settings->value(QStringLiteral("graph value ranges")).toStringList());
    view->showGraphDialog(deviceDetails, storageHandler.storage(), measurementTypes, displayUnits, graph);
}

// The keys must stay the same as in onShowGraphClicked, or a choice saved here is not found when
// the dialog opens next.
void MainWindowController::onGraphDialogClosed()
{
    GraphSettings graph;
    view->readGraphSettings(graph);
    settings->setValue(QStringLiteral("graph from"), graph.from);
    settings->setValue(QStringLiteral("graph to"), graph.to);
    settings->setValue(QStringLiteral("graph range manual"), graph.manualRange);
    settings->setValue(QStringLiteral("graph maximum range"), graph.maximum);
    settings->setValue(QStringLiteral("graph minimum range"), graph.minimum);
    // Stored as a flat list of strings, which valueRanges turns back into ranges.
    settings->setValue(QStringLiteral("graph value ranges"), valueRangesText(graph.ranges));
    settings->setValue(QStringLiteral("graph measurement types"), graph.measurementTypes);
    settings->setValue(QStringLiteral("graph show latest measurements"), graph.showLatest);
}
