// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/measurementdefinition.h"
#include "storage/devicedetails.h"

#include <QDateTime>
#include <QDialog>
#include <QMap>
#include <QString>
#include <QVector>

#include <memory>

// Declares the dialog that turns a choice of device, time range and measurement types into values
// an export can use. The caller sets the definitions, fills the devices, runs the dialog and then
// reads the getters.
class LocalStorage;

namespace Ui
{
class ExportMeasurementsToCsvDialog;
}

// Lets the operator choose a stored device, a time range and the types to export.
class ExportMeasurementsToCsvDialog : public QDialog
{
    Q_OBJECT
public:
    // Keys for the data behind the shown texts: the first two belong to the rows of the device
    // box, the last two to the measurement list.
    enum Role {
        SerialRole = Qt::UserRole + 1,
        DeviceIdRole = Qt::UserRole + 2,
        TypeIdRole = Qt::UserRole + 3,
        NameRole = Qt::UserRole + 4,
    };

    ExportMeasurementsToCsvDialog(LocalStorage *storage, QWidget *parent = nullptr);
    ~ExportMeasurementsToCsvDialog() override;

    void setMeasurementDefinitions(const QVector<MeasurementDefinition> &definitions);
    void fillDevices();
    void selectDeviceBySerial(const DeviceDetails &device);
    void setFileChoices(bool utcTimes, bool unitTitles, bool fullPrecision);

    qint64 selectedDeviceId() const;
    // The names checked, in the list's order.
    QStringList selectedMeasurementTypes() const;
    QDateTime fromTime() const;
    QDateTime toTime() const;
    bool utcTimes() const;
    bool unitTitles() const;
    bool fullPrecision() const;
    // Offered only while the times are local.
    void setLocalOffsets(bool offsets);
    bool localOffsets() const;

private slots:
    void onDeviceChanged(int index);

private:
    void reloadMeasurementTypes();
    void showLastDay();

    std::unique_ptr<Ui::ExportMeasurementsToCsvDialog> ui;
    // Not owned: it must outlive the dialog, which queries it at each change of device.
    LocalStorage *storage;
    bool filling = false;
    QVector<MeasurementDefinition> definitions;
};
