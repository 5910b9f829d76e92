#include "control/mainwindowcontroller.h"

#include "common/measurementtypeutils.h"
#include "common/utils.h"
#include "storage/measurementrecord.h"
#include "ui/exportselection.h"
#include "ui/mainwindowinterface.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <limits>

void MainWindowController::onExportLocalMeasurementsToCsv()
{
    ExportSelection selection;
    if (!view->selectMeasurementsToExport(deviceDetails, storageHandler.storage(), measurementTypes,
                                          selection))
        return;
    const QVector<MeasurementRecord> records
        = storageHandler.loadMeasurements(selection.from, selection.to, selection.deviceId);
    if (records.isEmpty() || selection.measurementTypes.isEmpty()) {
        qDebug() << Q_FUNC_INFO << "No measurements found from given time period";
        view->showMessageBox(QMessageBox::Information, tr("No measurements found from given time period"));
        return;
    }
    const QStringList names = selectedMeasurementNames(records, selection);
    exportMeasurementsToCsv(measurementTitles(QStringList { QStringLiteral("Timestamp") } + names),
                            toLogValues(records, names));
}

// The selected names found in any record: those of the first record in its order, then the others
// as they first turn up, so that a poll without some reading does not shift the columns.
QStringList MainWindowController::selectedMeasurementNames(const QVector<MeasurementRecord> &records,
                                                           const ExportSelection &selection)
{
    QSet<QString> selected;
    for (const QString &name : selection.measurementTypes)
        selected.insert(name);
    QStringList names;
    for (const MeasurementRecord &record : records) {
        for (const MeasurementReading &reading : record.readings) {
            if (selected.remove(reading.name))
                names.append(reading.name);
        }
        if (selected.isEmpty())
            break;
    }
    return names;
}

QStringList MainWindowController::measurementTitles(const QStringList &names) const
{
    QStringList titles;
    titles.reserve(names.size());
    for (const QString &name : names)
        titles.append(MeasurementTypeUtils::displayName(name, measurementTypes));
    return titles;
}

// One value per column; a column the record has no reading for holds NaN, written as an empty field.
QVector<LogValue> MainWindowController::toLogValues(const QVector<MeasurementRecord> &records,
                                                    const QStringList &names) const
{
    QHash<QString, int> columns;
    columns.reserve(names.size());
    for (int i = 0; i < names.size(); ++i)
        columns.insert(names.at(i), i);
    QVector<LogValue> rows;
    rows.reserve(records.size());
    for (const MeasurementRecord &record : records) {
        LogValue row { QVector<double>(names.size(), std::numeric_limits<double>::quiet_NaN()),
                       record.timestamp.toLocalTime() };
        for (const MeasurementReading &reading : record.readings) {
            const auto column = columns.constFind(reading.name);
            if (column != columns.constEnd())
                row.values[*column] = convertValue(reading.value, reading.name);
        }
        rows.append(row);
    }
    return rows;
}

double MainWindowController::convertValue(double value, const QString &name) const
{
    return MeasurementTypeUtils::convertValue(value, name, displayUnits, measurementTypes);
}

void MainWindowController::exportMeasurementsToCsv(const QStringList &titles, const QVector<LogValue> &rows)
{
    if (rows.isEmpty()) {
        qDebug() << Q_FUNC_INFO << "No measurements to save";
        view->showMessageBox(QMessageBox::Information, tr("No measurements to save"));
        return;
    }
    const QString fileName = chooseSaveFileName(
        QStringLiteral("measurements.csv"), QStringLiteral("measurement export filename"),
        tr("Select where to save measurements to"), tr("CSV files (*.csv)"));
    if (fileName.isEmpty())
        return;
    QString error;
    if (Utils::writeLogCsv(fileName, titles, rows, error))
        return;
    const QString text = tr("Unable to save measurements to file %1: %2").arg(fileName, error);
    qDebug() << Q_FUNC_INFO << text;
    view->showMessageBox(QMessageBox::Critical, text);
}
