// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/measurementtable.h"

#include "common/measurementtypeutils.h"

// Shows one row per measurement definition, the name in column 0 and the value in column 1, with
// the raw reading, type, unit and multiplier kept as item data in the value cell.
// setMeasurementTypes builds the rows and has to run before updateValues, which finds its row by
// the name stored there. New readings and a change of units both end in formatValue, which works
// the shown text out from the stored data.
MeasurementTable::MeasurementTable(QWidget *parent)
    : QTableWidget(parent)
{
    setUpColumns();
}

void MeasurementTable::setUpColumns()
{
    setColumnCount(2);
    setHorizontalHeaderLabels({ tr("Name"), tr("Value") });
}

void MeasurementTable::setMeasurementTypes(const QVector<MeasurementDefinition> &definitions)
{
    // clear() drops the header labels along with the items, so the columns have to be set up
    // again.
    clear();
    setUpColumns();
    setRowCount(definitions.size());
    for (int row = 0; row < definitions.size(); ++row) {
        const MeasurementDefinition &definition = definitions.at(row);
        auto *name = new QTableWidgetItem(definition.displayName);
        name->setData(NameRole, definition.name);
        setItem(row, 0, name);

        auto *value = new QTableWidgetItem();
        value->setData(TypeRole, static_cast<int>(definition.type));
        value->setData(UnitRole, static_cast<int>(definition.unit));
        value->setData(RawValueRole, QString());
        value->setData(MultiplierRole, definition.conversionMultiplier);
        setItem(row, 1, value);
    }
}

// A reading without a row is skipped. An invalid one takes its row away, so later readings of that
// name are skipped too, until setMeasurementTypes builds the rows again.
void MeasurementTable::updateValues(const QVector<MeasurementReading> &readings)
{
    for (const MeasurementReading &reading : readings) {
        const int row = rowOf(reading.name);
        QTableWidgetItem *cell = row < 0 ? nullptr : item(row, 1);
        if (!cell)
            continue;
        if (!reading.valid) {
            removeRow(row);
            continue;
        }
        cell->setData(RawValueRole, reading.value);
        formatValue(cell);
    }
}

void MeasurementTable::setDisplayUnits(const DisplayUnits &units)
{
    this->units = units;
    for (int row = 0; row < rowCount(); ++row) {
        if (QTableWidgetItem *cell = item(row, 1))
            formatValue(cell);
    }
}

void MeasurementTable::clearValues()
{
    for (int row = 0; row < rowCount(); ++row) {
        if (QTableWidgetItem *cell = item(row, 1)) {
            cell->setData(RawValueRole, QString());
            cell->setText(QString());
        }
    }
}

int MeasurementTable::rowOf(const QString &name) const
{
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem *cell = item(row, 0);
        if (cell && cell->data(NameRole).toString() == name)
            return row;
    }
    return -1;
}

// An empty value and "NA" are shown as they stand, with no unit. A value of Undefined type is not
// converted, but still gets the unit text.
void MeasurementTable::formatValue(QTableWidgetItem *cell) const
{
    const double multiplier = cell->data(MultiplierRole).toDouble();
    const auto unit = static_cast<MeasurementUnit>(cell->data(UnitRole).toInt());
    const auto type = static_cast<MeasurementType>(cell->data(TypeRole).toInt());
    const QString raw = cell->data(RawValueRole).toString();
    const QString na = QStringLiteral("NA");

    // Always from the raw value, so switching units back and forth accumulates no error.
    QString value = raw;
    if (type != MeasurementType::Undefined && !raw.isEmpty() && raw != na)
        value = QStringLiteral("%1").arg(
            MeasurementTypeUtils::convertByType(raw.toDouble(), type, unit, multiplier, units));

    if (value.isEmpty() || value == na) {
        cell->setText(value);
        return;
    }
    const QString unitText
        = MeasurementTypeUtils::measurementUnitToString(MeasurementTypeUtils::preferredUnit(type, units));
    // Both texts go in with one arg() call, so a "%2" inside the value is not taken for the unit's
    // place.
    cell->setText(QStringLiteral("%1 %2").arg(value, unitText));
}
