// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/mainwindowcontroller.h"

#include "common/logcategories.h"
#include "export/measurementexport.h"
#include "preferences/settingsinterface.h"
#include "ui/exportselection.h"
#include "ui/mainwindowinterface.h"

namespace
{

// Exports stored measurements to a CSV file. onExportLocalMeasurementsToCsv fills the selection
// view from the saved options, checks that the chosen range holds something, asks for a file name
// and gives the request to a MeasurementExport started by runJob; onMeasurementsExported then
// tells how it ended. The keys here hold the four format options in the settings: they are read
// before the selection is shown and written back once it is confirmed.
const QString utcTimesKey = QStringLiteral("export utc time stamps");
const QString unitTitlesKey = QStringLiteral("export unit titles");
const QString fullPrecisionKey = QStringLiteral("export full precision");
const QString localOffsetsKey = QStringLiteral("export local offsets");

} // namespace

void MainWindowController::onExportLocalMeasurementsToCsv()
{
    // A request made while another job is set is dropped without a message, before anything is
    // shown or saved.
    if (job)
        return;
    ExportSelection selection;
    // Off unless chosen: scripts read the file as earlier versions wrote it.
    selection.utcTimes = settings->value(utcTimesKey, false).toBool();
    selection.unitTitles = settings->value(unitTitlesKey, false).toBool();
    selection.fullPrecision = settings->value(fullPrecisionKey, false).toBool();
    selection.localOffsets = settings->value(localOffsetsKey, false).toBool();
    if (!view->selectMeasurementsToExport(deviceDetails, storageHandler.storage(), measurementTypes,
                                          selection))
        return;
    // Saved as soon as the selection is confirmed, so the options are kept even when the range
    // turns out empty or the file dialog is cancelled.
    settings->setValue(utcTimesKey, selection.utcTimes);
    settings->setValue(unitTitlesKey, selection.unitTitles);
    settings->setValue(fullPrecisionKey, selection.fullPrecision);
    settings->setValue(localOffsetsKey, selection.localOffsets);
    MeasurementExportRequest request {
        selection.deviceId,   selection.from,         selection.to, selection.measurementTypes,
        measurementTypes,     displayUnits,           QString(),    selection.utcTimes,
        selection.unitTitles, selection.fullPrecision
    };
    // UTC times win over local offsets: with both chosen the request carries false here, while the
    // settings keep both as true for the next export.
    request.localOffsets = selection.localOffsets && !selection.utcTimes;
    // Checked while the file name is still empty, so that nobody is asked for a file that would
    // have nothing in it.
    if (MeasurementExport::namesInRange(storageHandler.storage(), request).isEmpty()) {
        qCDebug(lcControl) << Q_FUNC_INFO << "No measurements found from given time period";
        tell(QMessageBox::Information, tr("No measurements found from given time period"));
        return;
    }
    request.fileName = chooseSaveFileName(
        QStringLiteral("measurements.csv"), QStringLiteral("measurement export filename"),
        tr("Select where to save measurements to"), tr("CSV files (*.csv)"));
    if (request.fileName.isEmpty())
        return;
    auto *exporter = new MeasurementExport(storageHandler.storage(), request, this);
    runJob(exporter, WaitDialogReason::ExportingMeasurements, tr("Exporting measurements, please wait"), true,
           [this, exporter, fileName = request.fileName](const JobResult &result) {
               onMeasurementsExported(fileName, exporter->rowsWritten(), result);
           });
}

void MainWindowController::onMeasurementsExported(const QString &fileName, qint64 rows,
                                                  const JobResult &result)
{
    if (!result.succeeded()) {
        const QString text = tr("Unable to save measurements to file %1: %2").arg(fileName, result.errorText);
        qCDebug(lcControl) << Q_FUNC_INFO << text;
        tell(QMessageBox::Critical, text);
    } else if (rows == 0) {
        // The check before the job looks only at names in the range. An export that succeeds with
        // 0 rows still ends here, and is not told as a saved file.
        tell(QMessageBox::Information, tr("No measurements found from given time period"));
    } else {
        tellOutcome(tr("Measurements saved to %1").arg(fileName));
    }
}
