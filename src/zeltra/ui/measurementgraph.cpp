#include "ui/measurementgraph.h"

#include "ui_measurementgraph.h"

#include "common/measurementtypeutils.h"
#include "graph/graphseries.h"
#include "storage/localstorage.h"
#include "ui/storedrangeutils.h"
#include "ui/typecolors.h"

#include <QDebug>
#include <QHash>
#include <QScopedValueRollback>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Widens the range away from zero on both sides, so every point stays inside the axis whatever
// its sign; a flat line at zero still gets a band.
QPair<double, double> widened(double minimum, double maximum)
{
    double bottom = minimum - std::abs(minimum) * 0.01;
    double top = maximum + std::abs(maximum) * 0.01;
    if (!std::isfinite(bottom))
        bottom = minimum;
    if (!std::isfinite(top))
        top = maximum;
    if (bottom == top) {
        bottom -= 1.0;
        top += 1.0;
    }
    return { bottom, top };
}

}

MeasurementGraph::MeasurementGraph(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::MeasurementGraph>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    for (QDoubleSpinBox *spinBox : { ui->graphMinimumSpinBox, ui->graphMaximumSpinBox })
        spinBox->setRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());

    connect(ui->deviceComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MeasurementGraph::selectDevice);
    connect(ui->fromDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &MeasurementGraph::onDateChanged);
    connect(ui->toDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &MeasurementGraph::onDateChanged);
    connect(ui->buttonClear, &QPushButton::clicked, this, &MeasurementGraph::onClearClicked);
    connect(ui->list, &QListWidget::itemChanged, this, &MeasurementGraph::itemChanged);
    for (QDoubleSpinBox *spinBox : { ui->graphMinimumSpinBox, ui->graphMaximumSpinBox })
        connect(spinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &MeasurementGraph::onGraphManualRangeChanged);
    connect(ui->enableSettingsMinMaxForGraphcheckBox, &QCheckBox::clicked, this,
            &MeasurementGraph::onGraphManualRangeToggled);
    connect(ui->showLatestCheckBox, &QCheckBox::stateChanged, this, &MeasurementGraph::onShowLatestToggled);
}

MeasurementGraph::~MeasurementGraph() = default;

void MeasurementGraph::setDisplayUnits(const DisplayUnits &units)
{
    this->units = units;
    refresh();
}

void MeasurementGraph::setFrom(const QDateTime &from)
{
    ui->fromDateTimeEdit->setDateTime(from.toLocalTime());
}

void MeasurementGraph::setTo(const QDateTime &to)
{
    ui->toDateTimeEdit->setDateTime(to.toLocalTime());
}

void MeasurementGraph::setMinimum(double minimum)
{
    ui->graphMinimumSpinBox->setValue(minimum);
}

void MeasurementGraph::setMaximum(double maximum)
{
    ui->graphMaximumSpinBox->setValue(maximum);
}

void MeasurementGraph::setManualRange(bool manual)
{
    ui->enableSettingsMinMaxForGraphcheckBox->setChecked(manual);
    ui->graphMinimumSpinBox->setEnabled(manual);
    ui->graphMaximumSpinBox->setEnabled(manual);
}

void MeasurementGraph::setShowLatest(bool showLatest)
{
    ui->showLatestCheckBox->setChecked(showLatest);
    ui->toDateTimeEdit->setEnabled(!showLatest);
}

void MeasurementGraph::setStorage(LocalStorage *storage)
{
    this->storage = storage;
}

void MeasurementGraph::setMeasurementDefinitions(const QVector<MeasurementDefinition> &definitions)
{
    this->definitions = definitions;
}

void MeasurementGraph::fillDevices()
{
    updating = true;
    if (!storage) {
        qWarning() << "Database not set!";
        return;
    }
    ui->deviceComboBox->clear();
    const QVector<StoredDevice> devices = storage->loadDevices();
    for (const StoredDevice &device : devices) {
        ui->deviceComboBox->addItem(QStringLiteral("%1 - %2").arg(device.model, device.serial), device.id);
        ui->deviceComboBox->setItemData(ui->deviceComboBox->count() - 1, device.serial, SerialRole);
    }
}

void MeasurementGraph::selectDeviceBySerial(const DeviceDetails &device)
{
    const int index = device.serial.isEmpty()
        ? -1
        : ui->deviceComboBox->findData(device.serial, SerialRole, Qt::MatchExactly);
    if (index < 0)
        selectDevice(0);
    else
        ui->deviceComboBox->setCurrentIndex(index);
}

void MeasurementGraph::endUpdate()
{
    updating = false;
}

void MeasurementGraph::applySelection(const QStringList &names)
{
    // Kept as the selection even for types not listed yet, so that the lines appear once the
    // device's data is loaded.
    checkedTypes = names;
    {
        QScopedValueRollback<bool> quiet(updating, true);
        for (int row = 0; row < ui->list->count(); ++row) {
            QListWidgetItem *item = ui->list->item(row);
            item->setCheckState(names.contains(item->data(NameRole).toString()) ? Qt::Checked
                                                                                : Qt::Unchecked);
        }
    }
    reloadGraph();
}

void MeasurementGraph::showLastDay()
{
    const auto range
        = StoredRangeUtils::lastDay(storage, ui->deviceComboBox->currentData(DeviceIdRole).toUInt());
    setFrom(range.first);
    setTo(range.second);
}

void MeasurementGraph::refresh()
{
    if (updating)
        return;
    if (!storage) {
        qWarning() << "Database not set!";
        return;
    }
    // A hidden dialog is loaded when it is shown again.
    if (!isVisible())
        return;
    load();
    fillTypeList();
    reloadGraph();
}

void MeasurementGraph::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        refresh();
}

QStringList MeasurementGraph::selectedTypes() const
{
    return checkedTypes;
}

QDateTime MeasurementGraph::fromTime() const
{
    return ui->fromDateTimeEdit->dateTime().toUTC();
}

QDateTime MeasurementGraph::toTime() const
{
    return isShowLatest() ? QDateTime::currentDateTimeUtc() : ui->toDateTimeEdit->dateTime().toUTC();
}

double MeasurementGraph::minimum() const
{
    return ui->graphMinimumSpinBox->value();
}

double MeasurementGraph::maximum() const
{
    return ui->graphMaximumSpinBox->value();
}

bool MeasurementGraph::isManualRange() const
{
    return ui->enableSettingsMinMaxForGraphcheckBox->isChecked();
}

bool MeasurementGraph::isShowLatest() const
{
    return ui->showLatestCheckBox->isChecked();
}

void MeasurementGraph::selectDevice(int index)
{
    if (index >= 0 && index < ui->deviceComboBox->count())
        refresh();
}

void MeasurementGraph::onDateChanged()
{
    refresh();
}

void MeasurementGraph::onClearClicked()
{
    applySelection({});
}

void MeasurementGraph::itemChanged(QListWidgetItem *item)
{
    if (updating || !item)
        return;
    const QString name = item->data(NameRole).toString();
    if (item->checkState() != Qt::Unchecked) {
        if (!checkedTypes.contains(name))
            checkedTypes.append(name);
    } else {
        checkedTypes.removeAll(name);
    }
    reloadGraph();
}

void MeasurementGraph::onGraphManualRangeChanged()
{
    if (isManualRange())
        reloadGraph();
}

void MeasurementGraph::onGraphManualRangeToggled()
{
    ui->graphMinimumSpinBox->setEnabled(isManualRange());
    ui->graphMaximumSpinBox->setEnabled(isManualRange());
    reloadGraph();
}

void MeasurementGraph::onShowLatestToggled()
{
    ui->toDateTimeEdit->setEnabled(!isShowLatest());
    refresh();
}

void MeasurementGraph::load()
{
    const unsigned deviceId = ui->deviceComboBox->currentData(DeviceIdRole).toUInt();
    records = storage->loadMeasurements(fromTime(), toTime(), deviceId);
}

QStringList MeasurementGraph::listedTypes() const
{
    QStringList names;
    if (records.isEmpty())
        return names;
    for (const MeasurementReading &reading : records.first().readings) {
        if (!names.contains(reading.name))
            names.append(reading.name);
    }
    return names;
}

QString MeasurementGraph::typeText(const QString &name) const
{
    return QStringLiteral("%1 %2").arg(MeasurementTypeUtils::displayName(name, definitions),
                                       MeasurementTypeUtils::unitLabel(name, definitions, units));
}

void MeasurementGraph::fillTypeList()
{
    ui->list->clear();
    const QStringList names = listedTypes();
    for (const QString &name : names) {
        auto *item = new QListWidgetItem(typeText(name));
        item->setForeground(TypeColors::colorOf(name));
        item->setData(NameRole, name);
        item->setCheckState(checkedTypes.contains(name) ? Qt::Checked : Qt::Unchecked);
        ui->list->addItem(item);
    }
    ui->list->setEnabled(!names.isEmpty());
}

void MeasurementGraph::reloadGraph()
{
    if (updating || !storage || !isVisible())
        return;

    struct Line {
        GraphSeries series;
        MeasurementDefinition definition;
        bool known;
    };
    QVector<Line> lines;
    QHash<QString, int> lineOf;
    const QStringList names = listedTypes();
    for (const QString &name : names) {
        if (!checkedTypes.contains(name))
            continue;
        Line line { { typeText(name), TypeColors::colorOf(name), {} }, {}, false };
        line.known = MeasurementTypeUtils::findMeasurement(name, definitions, line.definition);
        line.series.points.reserve(records.size());
        lineOf.insert(name, lines.size());
        lines.append(line);
    }

    // One pass over the readings builds every line and the value range together.
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (const MeasurementRecord &record : qAsConst(records)) {
        for (const MeasurementReading &reading : record.readings) {
            const auto found = lineOf.constFind(reading.name);
            if (found == lineOf.cend())
                continue;
            Line &line = lines[found.value()];
            const MeasurementDefinition &definition = line.definition;
            const double value = line.known
                ? MeasurementTypeUtils::convertByType(reading.value, definition.type, definition.unit,
                                                      definition.conversionMultiplier, units)
                : reading.value;
            // Stored files are untrusted; an infinite value would wreck the axis.
            if (!std::isfinite(value))
                continue;
            line.series.points.append({ record.timestamp, value });
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
    }

    if (isManualRange()) {
        lowest = minimum();
        highest = maximum();
    }
    if (lowest <= highest) {
        const auto range = widened(lowest, highest);
        ui->chart->setValueRange(range.first, range.second);
    }
    ui->chart->setTimeRange(fromTime(), toTime());
    ui->chart->resetChart();
    for (const Line &line : qAsConst(lines))
        ui->chart->addSeries(line.series);
}
