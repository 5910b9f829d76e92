// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/configurationitem.h"
#include "common/displayunits.h"
#include "common/logvalue.h"
#include "common/measurementdefinition.h"
#include "common/measurementstate.h"
#include "storage/devicedetails.h"
#include "storage/localstorage.h"
#include "ui/exportselection.h"
#include "ui/graphsettings.h"
#include "ui/waitdialogreason.h"

#include <QDateTime>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The view the controller drives; the window's signals carry the operator's intents.
class MainWindowInterface
{
public:
    virtual ~MainWindowInterface() = default;

    virtual void closeWaitDialog() = 0;
    virtual void setReadLogEnabled(bool enabled) = 0;
    virtual void showMessageBox(QMessageBox::Icon icon, const QString &text) = 0;
    virtual QString getSaveFileName(const QString &caption, const QString &directory, const QString &filter)
        = 0;
    virtual QString getOpenFileName(const QString &caption, const QString &directory, const QString &filter)
        = 0;
    virtual QString getExistingDirectory(const QString &caption, const QString &directory) = 0;
    virtual void setHwVersion(const QString &version) = 0;
    virtual void setSwVersion(const QString &version) = 0;
    virtual void setSerialNumber(const QString &serial) = 0;
    virtual void setModelNumber(const QString &model) = 0;
    virtual void setDeviceHealth(int percent) = 0;
    virtual void setDeviceClock(const QDateTime &time) = 0;
    virtual void setConfigurationValue(const QString &alias, const QString &value) = 0;
    virtual void showMeasurements(const MeasurementMetadata &metadata,
                                  const QVector<MeasurementReading> &readings)
        = 0;
    virtual QStringList configurationAliases() = 0;
    virtual void closeAll() = 0;
    virtual void setConnected(bool connected) = 0;
    virtual void setDeviceState(MeasurementState state) = 0;
    virtual void addPort(const QString &text, const QString &location) = 0;
    virtual void setSelectedPortIndex(int index) = 0;
    virtual void refreshPortList(const QString &preferredPort) = 0;
    virtual void setConfigurationItems(const QVector<ConfigurationItem> &items) = 0;
    virtual void setMeasurementTypes(const QVector<MeasurementDefinition> &definitions) = 0;
    virtual void setPollutantUnitIndex(int index) = 0;
    virtual void setTemperatureUnitIndex(int index) = 0;
    virtual void setConnectEnabled(bool enabled) = 0;
    // Until setConnected: says that the device on the port is being looked for, Connect disabled.
    virtual void setConnecting(const QString &portName) = 0;
    virtual void showProgressWaitDialog(WaitDialogReason reason, const QString &title) = 0;
    virtual void showBusyWaitDialog(WaitDialogReason reason, const QString &title) = 0;
    virtual bool askYesNo(const QString &title, const QString &text) = 0;
    // problem: why the read ended before the whole log; empty when it did not.
    virtual void showLog(const QStringList &titles, const QVector<LogValue> &entries, const QString &problem)
        = 0;
    virtual void setWaitDialogProgress(int percent) = 0;
    // What the operation under the wait dialog waits for now; cleared when the dialog closes.
    virtual void setWaitDialogNote(const QString &text) { Q_UNUSED(text) }
    // The dialog starts from the file choices in out; false when cancelled, out unchanged.
    virtual bool selectMeasurementsToExport(const DeviceDetails &device, LocalStorage *storage,
                                            const QVector<MeasurementDefinition> &definitions,
                                            ExportSelection &out)
        = 0;
    virtual void showGraphDialog(const DeviceDetails &device, LocalStorage *storage,
                                 const QVector<MeasurementDefinition> &definitions, const DisplayUnits &units,
                                 const GraphSettings &settings)
        = 0;
    virtual void setDeviceClockRunning(bool running) = 0;
    virtual void readGraphSettings(GraphSettings &out) = 0;
    virtual void setDisplayUnits(const DisplayUnits &units) = 0;
    virtual QString selectedPortName() = 0;
    // Whether live measurements reach the database; an empty text shows nothing.
    virtual void setStorageStatus(const QString &text, bool problem) = 0;
    // The outcome of an operation, beside the device state for a few seconds.
    virtual void showStatusMessage(const QString &text) = 0;
    // A fault that ends by itself (no answer, a failed read while no operation of the operator's waits), in
    // view until the device answers again; an empty text takes it away.
    virtual void setFaultStatus(const QString &text) { Q_UNUSED(text) }
    // How the polls reach the measurement server; an empty text shows nothing.
    virtual void setServerStatus(const QString &text, bool problem) = 0;
    // The server's address, role and encryption for the About box; empty without a connection.
    virtual void setServerConnection(const QString &text) = 0;
    // The files in use, for the About box.
    virtual void setCatalogueFile(const QString &path) = 0;
    virtual void setDatabaseFile(const QString &path) = 0;
    // A connected device that stopped answering: the warning replaces the device state, and what it
    // showed last is greyed and no longer runs on. True again when it answers.
    virtual void setDeviceAnswering(bool answering, const QString &warning)
    {
        Q_UNUSED(answering)
        Q_UNUSED(warning)
    }
    // The port and the state of its link, always in view; problem when the device cannot be reached.
    virtual void setLinkStatus(const QString &text, bool problem)
    {
        Q_UNUSED(text)
        Q_UNUSED(problem)
    }
    // What to do with values the device took but has not written to its EEPROM, before an operation
    // that would lose them.
    enum class UnwrittenAnswer { Write, GoOn, Cancel };
    virtual UnwrittenAnswer askAboutUnwritten(const QString &title, const QString &text)
    {
        Q_UNUSED(title)
        Q_UNUSED(text)
        return UnwrittenAnswer::GoOn;
    }
    // Asked when the operator closes the window; false keeps it open.
    virtual void setCloseGuard(std::function<bool()> guard) { Q_UNUSED(guard) }
    // The device took a configuration value that it keeps only until Write to EEPROM.
    virtual void setConfigurationValueSent(const QString &alias) { Q_UNUSED(alias) }
    // Every configuration value the device took is in its EEPROM now.
    virtual void setConfigurationWritten() { }
    // The device did not take the operator's configuration value, for reason: in view until the value is
    // edited or read again.
    virtual void setConfigurationValueRefused(const QString &alias, const QString &reason)
    {
        Q_UNUSED(alias)
        Q_UNUSED(reason)
    }
    // Forgets everything a device showed: identity, clock, configuration values and live values.
    virtual void clearDevice() { }
};
