// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clicontext.h"

#include "catalogue/configurationloader.h"
#include "cli/progressreporter.h"
#include "common/cataloguelocator.h"
#include "common/job.h"
#include "storage/localstorage.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

// Gives the commands of zelto-cli what they share: the device catalogue, the definition of the
// connected model, the measurement database and a stoppable way to run jobs and wait. The methods
// returning int yield a status that is zero to go on; otherwise the command should end with it, as
// identifyModel does. stop sets a flag and emits stopRequested: runJob and pause test the flag
// before they start and listen to the signal while they run, so a stop counts at either time.
CliContext::CliContext(QObject *parent)
    : QObject(parent)
    , session(out)
{
}

// Sets catalogueFound, which findDefinition names in its message, so this has to run first. After
// a failed load the map may be partly filled and should not be used.
int CliContext::loadCatalogue(QMap<QString, DeviceDefinition> &catalogue)
{
    catalogueFound = CatalogueLocator::locate(catalogueGiven);
    if (catalogueFound.isEmpty())
        return out.fail(tr("No device catalogue found; give --catalogue FILE or install one at one of:\n%1")
                            .arg(CatalogueLocator::searchedPlaces().join(QLatin1Char('\n'))));
    if (!ConfigurationLoader().load(catalogue, catalogueFound))
        return out.fail(tr("Unable to read the device catalogue %1").arg(catalogueFound));
    return CliOutput::Done;
}

int CliContext::findDefinition(const QMap<QString, DeviceDefinition> &catalogue, const QString &model,
                               DeviceDefinition &definition)
{
    // Tested first because value would return an empty definition for an unknown model. On failure
    // definition is left as it was.
    if (!catalogue.contains(model))
        return out.fail(tr("Model %1 is not in the device catalogue %2").arg(model, catalogueFound));
    definition = catalogue.value(model);
    return CliOutput::Done;
}

// The device is asked first, so the catalogue is not read when that fails. The first status that
// is not zero ends the sequence and is returned unchanged.
int CliContext::identifyModel(DeviceIdentity &identity, DeviceDefinition &definition)
{
    QMap<QString, DeviceDefinition> catalogue;
    if (const int status = session.identify(identity))
        return status;
    if (const int status = loadCatalogue(catalogue))
        return status;
    return findDefinition(catalogue, identity.unitModel, definition);
}

int CliContext::readFile(const QString &path, QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out.fail(tr("Unable to read %1: %2").arg(path, file.errorString()));
    content = file.readAll();
    return CliOutput::Done;
}

// Both options need a default in the parser, since an empty value is refused like any other
// unknown word. units is written after both have passed, so a refusal leaves it unchanged.
int CliContext::parseDisplayUnits(const QCommandLineParser &parser, DisplayUnits &units)
{
    const QString pollutant = parser.value(QStringLiteral("units"));
    const QString temperature = parser.value(QStringLiteral("temperature"));
    if (pollutant != QLatin1String("ppm") && pollutant != QLatin1String("ugm3"))
        return out.usage(tr("--units takes ppm or ugm3"));
    if (temperature != QLatin1String("c") && temperature != QLatin1String("f"))
        return out.usage(tr("--temperature takes c or f"));
    units.ppm = pollutant == QLatin1String("ppm");
    units.celsius = temperature == QLatin1String("c");
    return CliOutput::Done;
}

std::unique_ptr<LocalStorage> CliContext::openDatabase(bool create, QString &error)
{
    std::unique_ptr<LocalStorage> store = database().open(create, error);
    // A stopped upgrade closes the store again, as the pointer owns it, and the caller gets null
    // with the reason in error.
    if (store && !upgrade(*store, error))
        return nullptr;
    return store;
}

bool CliContext::upgrade(LocalStorage &store, QString &error)
{
    // No job means that there is nothing to prepare. Of the job's outcomes, being cancelled alone
    // returns false; a failure is reported and the store is still used.
    const std::unique_ptr<Job> upgrade(store.makeSummaryUpgrade(nullptr));
    if (!upgrade)
        return true;
    out.note(tr("Preparing the stored measurements, once..."));
    const JobResult result = runJob(*upgrade);
    if (result.status == JobResult::Cancelled) {
        error = tr("Stopped while preparing the stored measurements; the next start goes on from there");
        return false;
    }
    // The file still serves, only long ranges read slower.
    if (!result.succeeded())
        out.error(result.errorText);
    return true;
}

JobResult CliContext::runJob(Job &job)
{
    // A stop that came earlier has already sent its signal, and a job started now would not hear
    // it.
    if (stopped)
        return { JobResult::Cancelled, QString() };
    ProgressReporter progress(ProgressReporter::modeForStandardError(out.isQuiet()));
    connect(&job, &Job::progress, &progress, &ProgressReporter::onProgress);
    connect(&job, &Job::noted, this, [this, &progress](const QString &text) {
        // On a line of its own, not inside the bar.
        progress.finish();
        out.note(text);
    });
    // The connections have to be in place before exec, which returns only with the job's result.
    connect(this, &CliContext::stopRequested, &job, &Job::cancel);
    const JobResult result = job.exec();
    progress.finish();
    return result;
}

// Waits in an event loop, so that a stop can be handled meanwhile, and ends at the timeout or at
// the stop, whichever comes first. True means that the full time has passed and the caller may go
// on.
bool CliContext::pause(int milliseconds)
{
    if (stopped)
        return false;
    QEventLoop wait;
    QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
    connect(this, &CliContext::stopRequested, &wait, &QEventLoop::quit);
    wait.exec();
    return !stopped;
}

void CliContext::stop()
{
    // Set before the session and the signal, so whatever they wake already sees it: pause then
    // returns false. None of these methods clears the flag, so later jobs come back as cancelled.
    stopped = true;
    session.stop();
    emit stopRequested();
}
