// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/exportmeasurementstocsvdialog.h"

#include "common/displaytime.h"
#include "common/timeinput.h"
#include "ui_exportmeasurementstocsvdialog.h"

#include "common/measurementtypeutils.h"
#include "storage/localstorage.h"
#include "ui/storedrangeutils.h"

// Asks the operator for a stored device, a time range, the types to export and the form of the
// file. setMeasurementDefinitions() has to run before fillDevices(), which lists the devices and
// builds the type list from those definitions. From then on a change of device reloads the types,
// all of them checked, and resets the range through showLastDay(). The widgets themselves hold the
// choices, with ids and names kept as item data, and the getters read them back after the dialog
// has closed.
ExportMeasurementsToCsvDialog::ExportMeasurementsToCsvDialog(LocalStorage *storage, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ExportMeasurementsToCsvDialog>())
    , storage(storage)
{
    ui->setupUi(this);
    ui->exportDateTimeFrom->setDisplayFormat(DisplayTime::format());
    ui->exportDateTimeTo->setDisplayFormat(DisplayTime::format());
    connect(ui->deviceComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ExportMeasurementsToCsvDialog::onDeviceChanged);
    // The box for local offsets is greyed out while UTC is ticked. Its own tick stays, so it comes
    // back when UTC is unticked.
    connect(ui->utcTimesCheckBox, &QCheckBox::toggled, ui->localOffsetsCheckBox, &QCheckBox::setDisabled);
    // Both ends start at the same moment; showLastDay() replaces them once the devices are loaded.
    const QDateTime now = QDateTime::currentDateTime();
    ui->exportDateTimeFrom->setDateTime(now);
    ui->exportDateTimeTo->setDateTime(now);
}

ExportMeasurementsToCsvDialog::~ExportMeasurementsToCsvDialog() = default;

void ExportMeasurementsToCsvDialog::setMeasurementDefinitions(
    const QVector<MeasurementDefinition> &definitions)
{
    this->definitions = definitions;
}

void ExportMeasurementsToCsvDialog::fillDevices()
{
    // Adding the first item to an empty combo box already changes its index, before the serial and
    // the id are attached. The flag keeps onDeviceChanged() from querying the storage with that
    // half-made item.
    filling = true;
    const QVector<StoredDevice> devices = storage->loadDevices();
    for (const StoredDevice &device : devices) {
        ui->deviceComboBox->addItem(QStringLiteral("%1 - %2").arg(device.model, device.serial));
        const int index = ui->deviceComboBox->count() - 1;
        ui->deviceComboBox->setItemData(index, device.serial, SerialRole);
        ui->deviceComboBox->setItemData(index, device.id, DeviceIdRole);
    }
    ui->deviceComboBox->setCurrentIndex(0);
    filling = false;
    // Done by hand because the signal was held back above. With no devices stored, the id passed
    // on is 0.
    reloadMeasurementTypes();
    showLastDay();
}

void ExportMeasurementsToCsvDialog::selectDeviceBySerial(const DeviceDetails &device)
{
    // Searches the serial in the item data, not in the visible text, which also holds the model.
    // Without a match the current device stays selected.
    const int index = ui->deviceComboBox->findData(device.serial, SerialRole, Qt::MatchExactly);
    if (index >= 0)
        ui->deviceComboBox->setCurrentIndex(index);
}

void ExportMeasurementsToCsvDialog::onDeviceChanged(int)
{
    if (!filling) {
        reloadMeasurementTypes();
        showLastDay();
    }
}

void ExportMeasurementsToCsvDialog::showLastDay()
{
    const auto range = StoredRangeUtils::lastDay(storage, selectedDeviceId());
    ui->exportDateTimeFrom->setDateTime(range.first.toLocalTime());
    ui->exportDateTimeTo->setDateTime(range.second.toLocalTime());
}

void ExportMeasurementsToCsvDialog::reloadMeasurementTypes()
{
    ui->measurementTypeList->clear();
    const QMap<qint64, QString> types = storage->loadMeasurementTypes(selectedDeviceId());
    // The list shows translated or catalogue names, while NameRole keeps the stored name that
    // selectedMeasurementTypes() returns.
    for (const QString &name : MeasurementTypeUtils::inCatalogueOrder(types.values(), definitions)) {
        auto *item = new QListWidgetItem(MeasurementTypeUtils::displayName(name, definitions),
                                         ui->measurementTypeList);
        item->setCheckState(Qt::Checked);
        // Looks the id up backwards from the name, since the sorted list carries names without
        // ids.
        item->setData(TypeIdRole, types.key(name));
        item->setData(NameRole, name);
    }
}

qint64 ExportMeasurementsToCsvDialog::selectedDeviceId() const
{
    // An empty combo box gives an invalid variant, which reads as 0.
    return ui->deviceComboBox->currentData(DeviceIdRole).toLongLong();
}

QStringList ExportMeasurementsToCsvDialog::selectedMeasurementTypes() const
{
    QStringList selected;
    for (int row = 0; row < ui->measurementTypeList->count(); ++row) {
        const QListWidgetItem *item = ui->measurementTypeList->item(row);
        if (item->checkState() == Qt::Checked)
            selected.append(item->data(NameRole).toString());
    }
    return selected;
}

QDateTime ExportMeasurementsToCsvDialog::fromTime() const
{
    return TimeInput::fromLocal(ui->exportDateTimeFrom->dateTime(), TimeInput::End::First);
}

QDateTime ExportMeasurementsToCsvDialog::toTime() const
{
    return TimeInput::fromLocal(ui->exportDateTimeTo->dateTime(), TimeInput::End::Last);
}

void ExportMeasurementsToCsvDialog::setFileChoices(bool utcTimes, bool unitTitles, bool fullPrecision)
{
    ui->utcTimesCheckBox->setChecked(utcTimes);
    ui->unitTitlesCheckBox->setChecked(unitTitles);
    ui->fullPrecisionCheckBox->setChecked(fullPrecision);
}

bool ExportMeasurementsToCsvDialog::utcTimes() const
{
    return ui->utcTimesCheckBox->isChecked();
}

bool ExportMeasurementsToCsvDialog::unitTitles() const
{
    return ui->unitTitlesCheckBox->isChecked();
}

bool ExportMeasurementsToCsvDialog::fullPrecision() const
{
    return ui->fullPrecisionCheckBox->isChecked();
}

void ExportMeasurementsToCsvDialog::setLocalOffsets(bool offsets)
{
    ui->localOffsetsCheckBox->setChecked(offsets);
}

bool ExportMeasurementsToCsvDialog::localOffsets() const
{
    // A tick left in the greyed box does not count: with UTC and offsets both ticked this returns
    // false.
    return ui->localOffsetsCheckBox->isEnabled() && ui->localOffsetsCheckBox->isChecked();
}
