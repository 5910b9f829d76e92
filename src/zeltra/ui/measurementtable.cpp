// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/measurementtable.h"

#include "common/displaytime.h"
#include "common/localnumber.h"
#include "common/measurementtypeutils.h"

#include <algorithm>
#include <limits>

namespace
{

// Ages are told in whole seconds at most: a tick a second keeps them true.
constexpr int ageTickMs = 1000;

}

MeasurementTable::MeasurementTable(QWidget *parent)
    : QTableWidget(parent)
    , ageTimer(this)
{
    setUpColumns();
    ageTimer.setObjectName(QStringLiteral("ageTimer"));
    ageTimer.setInterval(ageTickMs);
    // The timer is not started here; setStale() runs it only while ages are shown.
    connect(&ageTimer, &QTimer::timeout, this, [this] { showAges(QDateTime::currentDateTimeUtc()); });
}

// Called again by setMeasurementTypes(), because QTableWidget::clear() deletes the header labels
// along with the cells.
void MeasurementTable::setUpColumns()
{
    setColumnCount(2);
    setHorizontalHeaderLabels({ tr("Name"), tr("Value") });
}

void MeasurementTable::setMeasurementTypes(const QVector<MeasurementDefinition> &definitions)
{
    clear();
    setUpColumns();
    setRowCount(definitions.size());
    for (int row = 0; row < definitions.size(); ++row) {
        const MeasurementDefinition &definition = definitions.at(row);
        auto *name = new QTableWidgetItem(definition.displayName);
        name->setData(NameRole, definition.name);
        setItem(row, 0, name);

        auto *value = new QTableWidgetItem();
        // The value cell carries type, unit and multiplier itself, so formatValue() can write it
        // anew at any time without the definitions. The enums are stored as integers and cast back
        // there.
        value->setData(TypeRole, static_cast<int>(definition.type));
        value->setData(UnitRole, static_cast<int>(definition.unit));
        value->setData(RawValueRole, QString());
        value->setData(MultiplierRole, definition.conversionMultiplier);
        setItem(row, 1, value);
    }
}

void MeasurementTable::updateValues(const QVector<MeasurementReading> &readings, const QDateTime &readAt)
{
    for (const MeasurementReading &reading : readings) {
        const int row = rowOf(reading.name);
        // A reading whose name has no row is skipped.
        QTableWidgetItem *cell = row < 0 ? nullptr : item(row, 1);
        if (!cell)
            continue;
        if (!reading.valid) {
            // Deletes the cell too, so nothing below may touch it. The name has no row from here
            // on, and its later readings are skipped until setMeasurementTypes() builds the table
            // again.
            removeRow(row);
            continue;
        }
        cell->setData(RawValueRole, reading.value);
        cell->setData(ReadRole, readAt);
        formatValue(cell);
    }
}

void MeasurementTable::setDisplayUnits(const DisplayUnits &units)
{
    this->units = units;
    // Each cell is written anew from its raw value, so no new reading is needed.
    formatValues();
}

void MeasurementTable::formatValues()
{
    for (int row = 0; row < rowCount(); ++row) {
        if (QTableWidgetItem *cell = item(row, 1))
            formatValue(cell);
    }
}

void MeasurementTable::clearValues()
{
    // Comes first, so that the timer stops and the cells are emptied with no age left to show.
    setStale(false);
    for (int row = 0; row < rowCount(); ++row) {
        if (QTableWidgetItem *cell = item(row, 1)) {
            cell->setData(RawValueRole, QString());
            cell->setData(ReadRole, QDateTime());
            cell->setText(QString());
        }
    }
}

void MeasurementTable::setStale(bool stale)
{
    this->stale = stale;
    if (stale)
        ageTimer.start();
    else
        ageTimer.stop();
    // Needed both ways: the ages appear at once instead of with the first tick, and disappear as
    // soon as the values are fresh again.
    showAges(QDateTime::currentDateTimeUtc());
}

void MeasurementTable::showAges(const QDateTime &now)
{
    // One moment for the whole table, which also serves the cells written between two ticks.
    agesAt = now;
    formatValues();
}

QString MeasurementTable::ageText(const QDateTime &readAt) const
{
    // A value read after the last tick lies ahead of agesAt: read at 12:00:05 against 12:00:04
    // gives -1, shown as 0.
    const qint64 seconds = std::max<qint64>(0, readAt.secsTo(agesAt));
    if (seconds < 60)
        return tr("%n s ago", nullptr, int(seconds));
    // The division rounds down: 119 seconds are 1 minute, and 7199 seconds are still 1 hour.
    if (seconds < 3600)
        return tr("%n min ago", nullptr, int(seconds / 60));
    return tr("%n h ago", nullptr, int(std::min<qint64>(seconds / 3600, std::numeric_limits<int>::max())));
}

int MeasurementTable::rowOf(const QString &name) const
{
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem *cell = item(row, 0);
        // Compares the type's own name and not the text displayed. With a name listed twice, the
        // first row gets the readings.
        if (cell && cell->data(NameRole).toString() == name)
            return row;
    }
    return -1;
}

void MeasurementTable::formatValue(QTableWidgetItem *cell) const
{
    const double multiplier = cell->data(MultiplierRole).toDouble();
    const auto unit = static_cast<MeasurementUnit>(cell->data(UnitRole).toInt());
    const auto type = static_cast<MeasurementType>(cell->data(TypeRole).toInt());
    const QString raw = cell->data(RawValueRole).toString();
    const QString na = QStringLiteral("NA");

    // Always from the raw value, so switching units back and forth accumulates no error.
    QString value = raw;
    // An empty value, "NA" and a value of undefined type are not converted and stay as the text
    // received.
    if (type != MeasurementType::Undefined && !raw.isEmpty() && raw != na)
        value = LocalNumber::text(
            MeasurementTypeUtils::convertByType(raw.toDouble(), type, unit, multiplier, units));

    const QDateTime readAt = cell->data(ReadRole).toDateTime();
    // An age needs the table to be stale, a known time of reading and a value to stand beside; an
    // emptied cell gets neither age nor tooltip.
    const bool aged = stale && readAt.isValid() && !value.isEmpty();
    cell->setToolTip(aged ? tr("Read at %1, %2").arg(DisplayTime::text(readAt), ageText(readAt)) : QString());
    if (!value.isEmpty() && value != na) {
        value = QStringLiteral("%1 %2").arg(
            value,
            MeasurementTypeUtils::measurementUnitToString(MeasurementTypeUtils::preferredUnit(type, units)));
    }
    // The age goes behind the unit, which was appended just before, so a value reads as number,
    // unit and then, say, "(3 min ago)".
    cell->setText(aged ? tr("%1 (%2)").arg(value, ageText(readAt)) : value);
}
