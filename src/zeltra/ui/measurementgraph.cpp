// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/measurementgraph.h"

#include "common/displaytime.h"
#include "common/logcategories.h"
#include "common/timeinput.h"
#include "ui_measurementgraph.h"

#include "common/measurementtypeutils.h"
#include "graph/graphseries.h"
#include "graph/valueaxis.h"
#include "storage/localstorage.h"
#include "ui/storedrangeutils.h"

#include <QCollator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Zooming and panning read the view's values once the operator pauses.
constexpr int viewLoadDelayMs = 120;
constexpr int listedRows = 6;

}

// updating starts out true, so whatever the setters signal after construction loads nothing until
// endUpdate() is called.
MeasurementGraph::MeasurementGraph(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::MeasurementGraph>())
{
    ui->setupUi(this);
    ui->fromDateTimeEdit->setDisplayFormat(DisplayTime::format());
    ui->toDateTimeEdit->setDisplayFormat(DisplayTime::format());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // A QDoubleSpinBox clamps a value to its range, which by default runs from 0 to 99.99. The
    // widest range lets setMinimum() and setMaximum() keep negative and large numbers.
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
    // clicked, unlike a change of state, comes from the operator alone. setManualRange() thus does
    // not run onGraphManualRangeToggled(), which would replace the numbers in the fields with the
    // axes' own.
    connect(ui->enableSettingsMinMaxForGraphcheckBox, &QCheckBox::clicked, this,
            &MeasurementGraph::onGraphManualRangeToggled);
    connect(ui->graphAxisComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MeasurementGraph::onGraphAxisChosen);
    // stateChanged also fires when setShowLatest() changes the box, so both ways end in the same
    // slot.
    connect(ui->showLatestCheckBox, &QCheckBox::stateChanged, this, &MeasurementGraph::onShowLatestToggled);
    // Starting a running timer restarts it, so a drag that reports twenty view changes in a row
    // leads to one onViewPaused(), 120 ms after the last of them.
    viewLoad.setSingleShot(true);
    viewLoad.setInterval(viewLoadDelayMs);
    connect(ui->chart, &Graph::viewChanged, &viewLoad, QOverload<>::of(&QTimer::start));
    connect(&viewLoad, &QTimer::timeout, this, &MeasurementGraph::onViewPaused);
    // The chart is watched for its paint events, the two date fields further down for their key
    // presses; eventFilter() tells them apart by the object.
    ui->chart->installEventFilter(this);
    // Room for a station's usual types without scrolling.
    ui->list->setMinimumHeight(listedRows * (ui->list->fontMetrics().height() + 4) + 2 * ui->list->frameWidth());
    ui->fromDateTimeEdit->installEventFilter(this);
    ui->toDateTimeEdit->installEventFilter(this);
}

// Defaulted here and not in the header, where Ui::MeasurementGraph is only declared: the
// unique_ptr needs the complete type to delete it.
MeasurementGraph::~MeasurementGraph() = default;

void MeasurementGraph::setDisplayUnits(const DisplayUnits &units)
{
    this->units = units;
    // The samplers keep the values as stored and reloadGraph() converts them, so the new units
    // show in the lines as well as in the unit labels of the list.
    refresh();
}

void MeasurementGraph::setFrom(const QDateTime &from)
{
    // A changed field signals onDateChanged(), and so refreshes the graph unless updating holds it
    // back. Setting the time already shown signals nothing.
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

// The fields' range goes to the first axis shown; the others start from their values.
void MeasurementGraph::setManualRange(bool manual)
{
    ui->enableSettingsMinMaxForGraphcheckBox->setChecked(manual);
    // Drops what setValueRanges() stored, so when both are called, this one has to come first.
    manualRanges.clear();
    enableManualRange();
}

void MeasurementGraph::setValueRanges(const ValueRanges &ranges)
{
    // Nothing is redrawn here; the ranges reach the chart with the next reloadGraph(), and only
    // while the manual range is ticked.
    manualRanges = ranges;
}

const ValueRanges &MeasurementGraph::valueRanges() const
{
    return manualRanges;
}

void MeasurementGraph::enableManualRange()
{
    const bool manual = isManualRange();
    ui->graphMinimumSpinBox->setEnabled(manual);
    ui->graphMaximumSpinBox->setEnabled(manual);
    // Without an entry there is no axis to choose. fillAxisList() calls this again after each
    // redraw, when the number of entries may have changed.
    ui->graphAxisComboBox->setEnabled(manual && ui->graphAxisComboBox->count() > 0);
}

void MeasurementGraph::setShowLatest(bool showLatest)
{
    ui->showLatestCheckBox->setChecked(showLatest);
    // Set here as well as in onShowLatestToggled(), because a box that already has this state
    // sends no signal.
    ui->toDateTimeEdit->setEnabled(!showLatest);
}

void MeasurementGraph::setStorage(LocalStorage *storage)
{
    // A plain pointer that the dialog does not delete: it has to stay valid for as long as the
    // dialog may load from it.
    this->storage = storage;
}

void MeasurementGraph::setMeasurementDefinitions(const QVector<MeasurementDefinition> &definitions)
{
    // Takes effect with the next refresh(), which names the list entries and the lines by these
    // definitions.
    this->definitions = definitions;
}

void MeasurementGraph::fillDevices()
{
    // Clearing and filling the combo box changes its current index, which would load each time.
    // The flag stays set on return, so that the caller can set the other fields too, and has to be
    // ended with endUpdate().
    updating = true;
    if (!storage) {
        qCWarning(lcUi) << "Database not set!";
        return;
    }
    ui->deviceComboBox->clear();
    const QVector<StoredDevice> devices = storage->loadDevices();
    for (const StoredDevice &device : devices) {
        ui->deviceComboBox->addItem(QStringLiteral("%1 - %2").arg(device.model, device.serial), device.id);
        // addItem() stores the id under Qt::UserRole, which is DeviceIdRole; the serial needs a
        // role of its own for selectDeviceBySerial() to search.
        ui->deviceComboBox->setItemData(ui->deviceComboBox->count() - 1, device.serial, SerialRole);
    }
}

void MeasurementGraph::selectDeviceBySerial(const DeviceDetails &device)
{
    // An empty serial is not searched for, as it could match a stored device that has none either.
    const int index = device.serial.isEmpty()
        ? -1
        : ui->deviceComboBox->findData(device.serial, SerialRole, Qt::MatchExactly);
    // Without a match the current device stays and is merely refreshed. With one, the load comes
    // from the combo box's signal, which is not sent if that device is already current.
    if (index < 0)
        selectDevice(0);
    else
        ui->deviceComboBox->setCurrentIndex(index);
}

void MeasurementGraph::endUpdate()
{
    // The loads skipped in the meantime are not made up for here; that takes a refresh() or
    // showing the dialog.
    updating = false;
}

void MeasurementGraph::applySelection(const QStringList &names)
{
    // Kept as the selection even for types not listed yet, so that the lines appear once the
    // device's data is loaded.
    checkedTypes = names;
    {
        // Each changed tick would otherwise come back through itemChanged() and redraw the graph.
        // The rollback restores the former value, so inside a longer update the flag stays true.
        QScopedValueRollback<bool> quiet(updating, true);
        for (int row = 0; row < ui->list->count(); ++row) {
            QListWidgetItem *item = ui->list->item(row);
            item->setCheckState(names.contains(item->data(NameRole).toString()) ? Qt::Checked
                                                                                : Qt::Unchecked);
        }
    }
    // A redraw is enough: the sampler holds the values of every listed type, ticked or not.
    reloadGraph();
}

void MeasurementGraph::applySavedSelection(const QStringList &names)
{
    // An empty list means that no selection was saved. fillTypeList() acts on the flag once the
    // device's types are known.
    allWhenListed = names.isEmpty();
    applySelection(names);
}

void MeasurementGraph::showLastDay()
{
    const auto range
        = StoredRangeUtils::lastDay(storage, ui->deviceComboBox->currentData(DeviceIdRole).toLongLong());
    setFrom(range.first);
    setTo(range.second);
}

void MeasurementGraph::refresh()
{
    loadPending = false;
    if (updating)
        return;
    if (!storage) {
        qCWarning(lcUi) << "Database not set!";
        return;
    }
    // A hidden dialog is loaded when it is shown again.
    if (!isVisible())
        return;
    // The order matters: load() fills the sampler that fillTypeList() takes its names from, and
    // fillTypeList() may tick every type before reloadGraph() draws the ticked ones.
    followLatest();
    load();
    fillTypeList();
    reloadGraph();
}

void MeasurementGraph::showNewPolls()
{
    if (updating || !storage || !isVisible())
        return;
    const qint64 deviceId = ui->deviceComboBox->currentData(DeviceIdRole).toLongLong();
    const qint64 end = toTime().toMSecsSinceEpoch();
    // New polls can be added only to a sampler of the same device whose drawn range still has
    // room. A zoomed view is left alone even past that end, because a full refresh would drop its
    // viewSampler.
    if (!sampler || deviceId != sampledDevice || (end > rangeEnd && !ui->chart->isZoomed())) {
        refresh();
        return;
    }
    // Starts one millisecond after the newest time held, so a poll already in the sampler is not
    // added twice: with the newest at 5000, reading begins at 5001.
    const QVector<MeasurementRecord> polls
        = storage->loadMeasurements(QDateTime::fromMSecsSinceEpoch(sampler->newest() + 1, Qt::UTC),
                                    QDateTime::fromMSecsSinceEpoch(sampler->to(), Qt::UTC), deviceId);
    const int namesBefore = sampler->names().size();
    for (const MeasurementRecord &poll : polls) {
        const qint64 time = poll.timestamp.toMSecsSinceEpoch();
        for (const MeasurementReading &reading : poll.readings) {
            // The zoomed view has its own sampler, which gets the same readings so that it keeps
            // up without reading the storage again.
            sampler->add(sampler->lineOf(reading.name), time, reading.value);
            if (viewSampler)
                viewSampler->add(viewSampler->lineOf(reading.name), time, reading.value);
        }
    }
    // Refilling deletes and recreates all entries, so it is left for when a type turns up that was
    // not listed before.
    if (sampler->names().size() != namesBefore)
        fillTypeList();
    followLatest();
    reloadGraph();
}

// The To field says where the range drawn ends, also while it follows the latest polls.
void MeasurementGraph::followLatest()
{
    if (!isShowLatest())
        return;
    // Unblocked, the change would call onDateChanged() and with it refresh(), which comes back
    // here and reads everything again.
    const QSignalBlocker quiet(ui->toDateTimeEdit);
    ui->toDateTimeEdit->setDateTime(toTime().toLocalTime());
}

// The values are read once the window is being mapped, while the window system does its part, and at the latest
// before the chart's first paint, so that the chart is drawn once, with its lines.
void MeasurementGraph::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, as when a minimised window is
    // restored; the values loaded before are still there.
    if (event->spontaneous())
        return;
    loadPending = true;
    QMetaObject::invokeMethod(this, &MeasurementGraph::onShown, Qt::QueuedConnection);
}

bool MeasurementGraph::eventFilter(QObject *watched, QEvent *event)
{
    // Runs ahead of the chart's own handling of the event, which goes on below, so that this very
    // paint already has the lines.
    if (watched == ui->chart && event->type() == QEvent::Paint)
        onShown();
    // The casts rely on the two checks before them: the watched object is one of the date fields
    // and the event is a key press. Returning true swallows the key.
    if ((watched == ui->fromDateTimeEdit || watched == ui->toDateTimeEdit) && event->type() == QEvent::KeyPress
        && typesSeparatorPassed(static_cast<QDateTimeEdit *>(watched), static_cast<QKeyEvent *>(event)->text()))
        return true;
    return QDialog::eventFilter(watched, event);
}

// A full section moves on to the next by itself; the separator typed after it would skip that one too,
// so that "2026-01-01 00:00:00" typed in full would land in the wrong sections.
bool MeasurementGraph::typesSeparatorPassed(QDateTimeEdit *edit, const QString &typed)
{
    // Keys without a single character of text, such as the arrows, and the digits themselves go on
    // to the field.
    if (typed.size() != 1 || typed.at(0).isDigit())
        return false;
    const QLineEdit *line = edit->findChild<QLineEdit *>();
    if (!line)
        return false;
    // A selected section counts from its start, wherever the cursor is. After "2026" the month is
    // selected from position 5 and the character at 4 is "-", so a typed "-" has been passed
    // already and is dropped.
    const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    return at > 0 && line->text().at(at - 1) == typed.at(0);
}

void MeasurementGraph::onShown()
{
    // Reached both by the queued call and by the chart's paint. The first one loads, and refresh()
    // clears loadPending, so the second finds nothing to do.
    if (loadPending)
        refresh();
}

QStringList MeasurementGraph::selectedTypes() const
{
    return checkedTypes;
}

QDateTime MeasurementGraph::fromTime() const
{
    return TimeInput::fromLocal(ui->fromDateTimeEdit->dateTime(), TimeInput::End::First);
}

QDateTime MeasurementGraph::toTime() const
{
    // While the latest polls are shown, each call reads the clock anew and two calls differ. What
    // has to stay the same between loads uses rangeEnd instead.
    return isShowLatest() ? QDateTime::currentDateTimeUtc()
                          : TimeInput::fromLocal(ui->toDateTimeEdit->dateTime(), TimeInput::End::Last);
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
    // Clearing the combo box reports index -1, and the 0 from selectDeviceBySerial() is out of
    // range when no device is listed; neither loads anything.
    if (index >= 0 && index < ui->deviceComboBox->count())
        refresh();
}

void MeasurementGraph::onDateChanged()
{
    refresh();
}

void MeasurementGraph::onClearClicked()
{
    // applySavedSelection() would not do here: it takes an empty list as a request for every type.
    applySelection({});
}

void MeasurementGraph::itemChanged(QListWidgetItem *item)
{
    if (updating || !item)
        return;
    const QString name = item->data(NameRole).toString();
    // Only this item's name is added or removed, so names selected but not listed in the current
    // range stay selected. The check before appending keeps a name from being held twice.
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
    // showChosenRange() sets updating while it fills the fields, so what arrives here is an edit
    // of the chosen axis's range. The other axes keep theirs.
    if (updating || !isManualRange())
        return;
    manualRanges.insert(chosenAxis(), { minimum(), maximum() });
    reloadGraph();
}

// A range ticked by hand starts, on every axis, from the values it shows.
void MeasurementGraph::onGraphManualRangeToggled()
{
    manualRanges.clear();
    if (isManualRange()) {
        for (const ValueAxis &axis : ui->chart->valueAxes()) {
            // An axis whose lowest value lies above its highest has no span to start from. If it
            // is the chosen one, startManualRanges() gives it the fields' numbers during the
            // redraw.
            if (axis.lowest <= axis.highest)
                manualRanges.insert(axis.key, { axis.lowest, axis.highest });
        }
        showChosenRange();
    }
    enableManualRange();
    reloadGraph();
}

void MeasurementGraph::onGraphAxisChosen()
{
    if (!updating)
        showChosenRange();
}

// The fields show the chosen axis's range.
void MeasurementGraph::showChosenRange()
{
    const auto range = manualRanges.constFind(chosenAxis());
    if (range == manualRanges.cend())
        return;
    // Without this, filling the fields counts as typing. Going from 0 to 10 on one axis to 980 to
    // 1030 on another, the new minimum would be stored as the range 980 to 10, overwriting the
    // 1030 still to be set.
    QScopedValueRollback<bool> quiet(updating, true);
    setMinimum(range->first);
    setMaximum(range->second);
}

QString MeasurementGraph::chosenAxis() const
{
    // Until fillAxisList() has filled the combo box, the chart's first axis counts as chosen, and
    // with no axis at all the key is empty.
    if (ui->graphAxisComboBox->count() > 0)
        return ui->graphAxisComboBox->currentData().toString();
    const QVector<ValueAxis> &axes = ui->chart->valueAxes();
    return axes.isEmpty() ? QString() : axes.first().key;
}

void MeasurementGraph::startManualRanges()
{
    const QString chosen = chosenAxis();
    for (const ValueAxis &axis : ui->chart->valueAxes()) {
        // A range already set survives every redraw, and so does that of an axis no longer shown,
        // which gets it back when one of its types is ticked again.
        if (manualRanges.contains(axis.key))
            continue;
        if (axis.key == chosen)
            manualRanges.insert(axis.key, { minimum(), maximum() });
        else if (axis.lowest <= axis.highest)
            manualRanges.insert(axis.key, { axis.lowest, axis.highest });
    }
}

// One entry per value axis shown, by its key, named as the axis is headed; the chosen one stays chosen while
// it is shown.
void MeasurementGraph::fillAxisList()
{
    QStringList keys;
    QStringList titles;
    for (const ValueAxis &axis : ui->chart->valueAxes()) {
        keys.append(axis.key);
        titles.append(axis.title.isEmpty() ? tr("Without unit") : axis.title);
    }
    QStringList listed;
    QStringList listedTitles;
    for (int index = 0; index < ui->graphAxisComboBox->count(); ++index) {
        listed.append(ui->graphAxisComboBox->itemData(index).toString());
        listedTitles.append(ui->graphAxisComboBox->itemText(index));
    }
    // This runs with every redraw, so an unchanged list is left as it is, together with the
    // operator's choice in it.
    if (keys != listed || titles != listedTitles) {
        // A list filled for the first time shows the range of its first axis.
        const QString chosen = listed.isEmpty() ? QString() : chosenAxis();
        {
            QScopedValueRollback<bool> quiet(updating, true);
            ui->graphAxisComboBox->clear();
            for (int index = 0; index < keys.size(); ++index)
                ui->graphAxisComboBox->addItem(titles.at(index), keys.at(index));
            // indexOf() gives -1 for an axis that is gone, which std::max turns into 0, the first
            // entry.
            ui->graphAxisComboBox->setCurrentIndex(std::max(0, int(keys.indexOf(chosen))));
        }
        // onGraphAxisChosen() was held back while the list was filled, so a choice that moved to
        // another axis has to bring its range into the fields here.
        if (chosenAxis() != chosen)
            showChosenRange();
    }
    enableManualRange();
}

void MeasurementGraph::onShowLatestToggled()
{
    // Unticked, the field takes over as the end of the range; ticked, it only displays what
    // followLatest() writes into it.
    ui->toDateTimeEdit->setEnabled(!isShowLatest());
    refresh();
}

// A zoomed view reads its own range on the plot's columns: the finer summary, or every value of a day.
void MeasurementGraph::onViewPaused()
{
    // The chart can report a change of view before the first load has made a sampler.
    if (!sampler || !storage)
        return;
    // Dropped first, so that a view zoomed back out falls back to the sampler of the whole range
    // in reloadGraph().
    viewSampler.reset();
    if (ui->chart->isZoomed()) {
        viewSampler = std::make_unique<LineSampler>(
            LineSampler::fitted(ui->chart->viewFrom(), ui->chart->viewTo(), ui->chart->plotColumns()));
        storage->loadLines(sampledDevice, *viewSampler);
    }
    reloadGraph();
}

void MeasurementGraph::load()
{
    // The finer values belong to the device and range loaded before. The storage has to be set by
    // now; refresh() checks it.
    viewSampler.reset();
    sampledDevice = ui->deviceComboBox->currentData(DeviceIdRole).toLongLong();
    const qint64 from = fromTime().toMSecsSinceEpoch();
    // A To before From gives an empty range starting at From instead of one that runs backwards.
    rangeEnd = std::max(from, drawnEnd());
    sampler = std::make_unique<LineSampler>(LineSampler::fitted(from, rangeEnd, ui->chart->plotColumns()));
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
    // A fiftieth of the span, but at least a minute: a day leaves 28.8 minutes, an hour 72
    // seconds, and half an hour, whose fiftieth is 36 seconds, gets 60.
    qint64 headroom = std::max<qint64>(span / 50, 60 * 1000);
    // A span within the point-by-point limit must not be pushed over it by its headroom. One that
    // is 20 seconds short of the limit gets 20 seconds, one exactly at it none.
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
    QStringList names = listedTypes();
    // Found by the name read, not by the order the device first sent them in.
    QCollator collator;
    // Numbers inside the names compare by value, so "Sensor 2" comes before "Sensor 10".
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(), [&](const QString &left, const QString &right) {
        return collator.compare(typeText(left), typeText(right)) < 0;
    });
    // Opened without a saved selection: every line, rather than an empty plot.
    if (allWhenListed && !names.isEmpty()) {
        // Happens once: a type that first appears later is listed unticked unless it is already
        // among the checked ones.
        checkedTypes = names;
        allWhenListed = false;
    }
    for (const QString &name : names) {
        auto *item = new QListWidgetItem(typeText(name));
        // reloadGraph() asks the same object for the line's colour, so the list doubles as the
        // legend of the plot.
        item->setForeground(typeColors.colorOf(name));
        item->setData(NameRole, name);
        item->setCheckState(checkedTypes.contains(name) ? Qt::Checked : Qt::Unchecked);
        // Added after its data and tick are set: an item outside a list sends no itemChanged, so
        // filling the list neither edits the selection nor redraws.
        ui->list->addItem(item);
    }
    ui->list->setEnabled(!names.isEmpty());
    showHint();
}

void MeasurementGraph::showHint()
{
    const bool listed = ui->list->count() > 0;
    const bool checked = std::any_of(listedTypes().cbegin(), listedTypes().cend(),
                                     [this](const QString &name) { return checkedTypes.contains(name); });
    ui->emptyLabel->setText(listed ? tr("Tick a measurement in the list to draw it.") : emptyText());
    ui->emptyLabel->setVisible(!listed || !checked);
}

QString MeasurementGraph::emptyText() const
{
    const QString from = DisplayTime::text(fromTime());
    // Asked first, because without a device no other range would help. The next text leaves out
    // the end, which is simply now while the latest polls are followed.
    if (ui->deviceComboBox->count() == 0)
        return tr("No measurements are stored yet.");
    if (isShowLatest())
        return tr("This device has no measurements stored since %1.").arg(from);
    return tr("This device has no measurements stored from %1 to %2. Choose another range, or tick \"Always "
              "show latest\" to see the latest ones.")
        .arg(from, DisplayTime::text(toTime()));
}

void MeasurementGraph::reloadGraph()
{
    // Draws from what the samplers hold and reads nothing from the storage, which is why ticks,
    // axis ranges and zooming can call it freely.
    if (updating || !storage || !isVisible())
        return;
    // Null before the first load, but then listedTypes() is empty as well and the loop below does
    // not run.
    const LineSampler *shown = viewSampler ? viewSampler.get() : sampler.get();
    QVector<GraphSeries> lines;
    for (const QString &name : listedTypes()) {
        if (!checkedTypes.contains(name))
            continue;
        MeasurementDefinition definition;
        // A type without a definition is still drawn, with its values as stored.
        const bool known = MeasurementTypeUtils::findMeasurement(name, definitions, definition);
        GraphSeries line { MeasurementTypeUtils::displayName(name, definitions),
                           MeasurementTypeUtils::unitText(name, definitions, units),
                           typeColors.colorOf(name),
                           {} };
        const QVector<LinePoint> points = shown->points(name);
        line.points.reserve(points.size());
        for (const LinePoint &point : points) {
            const double value = known
                ? MeasurementTypeUtils::convertByType(point.value, definition.type, definition.unit,
                                                      definition.conversionMultiplier, units)
                : point.value;
            // Stored files are untrusted; an infinite value would wreck the axis.
            if (std::isfinite(value))
                line.points.append({ point.time, value });
        }
        lines.append(line);
    }
    // The whole chosen range, also while zoomed. After a load the end is rangeEnd and not the
    // current time, so that redraws between loads do not shift the plot.
    ui->chart->setTimeRange(fromTime().toMSecsSinceEpoch(), sampler ? rangeEnd : drawnEnd());
    ui->chart->setLines(lines);
    // Comes after setLines(), because the axes to be given ranges are those of the lines just set;
    // fillAxisList() lists the same axes afterwards.
    if (isManualRange())
        startManualRanges();
    ui->chart->setManualValueRanges(isManualRange() ? manualRanges : ValueRanges());
    fillAxisList();
    showHint();
}
