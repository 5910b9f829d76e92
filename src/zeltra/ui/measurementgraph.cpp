// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/measurementgraph.h"

#include "common/logcategories.h"
#include "ui_measurementgraph.h"

#include "common/measurementtypeutils.h"
#include "graph/graphseries.h"
#include "storage/localstorage.h"
#include "ui/storedrangeutils.h"
#include "ui/typecolors.h"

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
        qCWarning(lcUi) << "Database not set!";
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
        qCWarning(lcUi) << "Database not set!";
        return;
    }
    // A hidden dialog is loaded when it is shown again.
    if (!isVisible())
        return;
    load();
    fillTypeList();
    reloadGraph();
}

void MeasurementGraph::showNewPolls()
{
    if (updating || !storage || !isVisible())
        return;
    const unsigned deviceId = ui->deviceComboBox->currentData(DeviceIdRole).toUInt();
    const qint64 end = toTime().toMSecsSinceEpoch();
    if (!sampler || deviceId != sampledDevice || end > sampler->to()) {
        refresh();
        return;
    }
    const QVector<MeasurementRecord> polls
        = storage->loadMeasurements(QDateTime::fromMSecsSinceEpoch(sampler->newest() + 1, Qt::UTC),
                                    QDateTime::fromMSecsSinceEpoch(sampler->to(), Qt::UTC), deviceId);
    const int namesBefore = sampler->names().size();
    for (const MeasurementRecord &poll : polls) {
        const qint64 time = poll.timestamp.toMSecsSinceEpoch();
        for (const MeasurementReading &reading : poll.readings)
            sampler->add(sampler->lineOf(reading.name), time, reading.value);
    }
    if (sampler->names().size() != namesBefore)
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
    sampledDevice = ui->deviceComboBox->currentData(DeviceIdRole).toUInt();
    const qint64 from = fromTime().toMSecsSinceEpoch();
    sampler = std::make_unique<LineSampler>(from, std::max(from, drawnEnd()), ui->chart->plotColumns());
    storage->loadLines(sampledDevice, *sampler);
}

// With the latest polls shown, the range drawn reaches a little past now, so that new polls fill it on the
// same columns until it is full.
qint64 MeasurementGraph::drawnEnd() const
{
    const qint64 to = toTime().toMSecsSinceEpoch();
    if (!isShowLatest())
        return to;
    const qint64 span = to - fromTime().toMSecsSinceEpoch();
    qint64 headroom = std::max<qint64>(span / 50, 60 * 1000);
    if (span <= LineSampler::pointByPointMSecs)
        headroom = std::min(headroom, LineSampler::pointByPointMSecs - span);
    return to + headroom;
}

QStringList MeasurementGraph::listedTypes() const
{
    return sampler ? sampler->names() : QStringList();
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

    QVector<GraphSeries> lines;
    // The legend texts: a change of unit needs a new chart as well.
    QStringList names;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (const QString &name : listedTypes()) {
        if (!checkedTypes.contains(name))
            continue;
        MeasurementDefinition definition;
        const bool known = MeasurementTypeUtils::findMeasurement(name, definitions, definition);
        GraphSeries line { typeText(name), TypeColors::colorOf(name), {} };
        const QVector<LinePoint> points = sampler->points(name);
        line.points.reserve(points.size());
        for (const LinePoint &point : points) {
            const double value = known
                ? MeasurementTypeUtils::convertByType(point.value, definition.type, definition.unit,
                                                      definition.conversionMultiplier, units)
                : point.value;
            // Stored files are untrusted; an infinite value would wreck the axis.
            if (!std::isfinite(value))
                continue;
            line.points.append({ QDateTime::fromMSecsSinceEpoch(point.time, Qt::UTC), value });
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        names.append(line.name);
        lines.append(line);
    }

    if (isManualRange()) {
        lowest = minimum();
        highest = maximum();
    }
    if (lowest <= highest) {
        const auto range = widened(lowest, highest);
        ui->chart->setValueRange(range.first, range.second);
    }
    ui->chart->setTimeRange(fromTime(),
                            QDateTime::fromMSecsSinceEpoch(sampler ? sampler->to() : drawnEnd(), Qt::UTC));
    // The same lines again (a new poll) keep their chart and only take their new points.
    if (names == drawnLines && !names.isEmpty()) {
        ui->chart->applyRanges();
        for (int i = 0; i < lines.size(); ++i)
            ui->chart->replacePoints(i, lines.at(i).points);
        return;
    }
    drawnLines = names;
    ui->chart->resetChart();
    for (const GraphSeries &line : qAsConst(lines))
        ui->chart->addSeries(line);
}
