// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/configurationcommands.h"

#include "cli/clicontext.h"
#include "common/utils.h"
#include "procedures/applyvaluesprocedure.h"
#include "procedures/commitprocedure.h"
#include "procedures/readconfigurationprocedure.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>

namespace
{

// Numbers as numbers, as the catalogue types them.
QJsonObject toJson(const QVector<ConfigurationProfile::Value> &values, const DeviceDefinition &definition)
{
    QJsonObject object;
    for (const auto &value : values) {
        const ConfigurationItem *item = ConfigurationProfile::findItem(definition, value.first);
        bool number = false;
        const double parsed = value.second.toDouble(&number);
        if (item && item->type != ConfigurationValueType::Text && number)
            object.insert(value.first, parsed);
        else
            object.insert(value.first, value.second);
    }
    return object;
}

// One ALIAS=VALUE line per value, the form that set takes as its arguments; an empty list gives
// empty text.
QString profileLines(const QVector<ConfigurationProfile::Value> &values)
{
    QString text;
    for (const auto &value : values)
        text += value.first + QLatin1Char('=') + value.second + QLatin1Char('\n');
    return text;
}

} // namespace

// The model has to be identified first: both the check of the given names and the list used when
// none are given come from its definition.
int ConfigurationCommands::get(CliContext &context, const QCommandLineParser &)
{
    DeviceIdentity identity;
    DeviceDefinition definition;
    if (const int status = context.identifyModel(identity, definition))
        return status;
    QStringList names = context.arguments();
    for (const QString &alias : context.arguments()) {
        // One unknown alias ends the command before the read procedure is made, so a partly wrong
        // list gives no partial result.
        if (!ConfigurationProfile::findItem(definition, alias))
            return context.output().fail(
                tr("%1 is not a parameter of model %2").arg(alias, identity.unitModel));
    }
    if (names.isEmpty()) {
        // qAsConst keeps the range loop from detaching, and so copying, the shared Qt container.
        for (const ConfigurationItem &item : qAsConst(definition.configurationItems))
            names.append(item.alias);
    }
    ReadConfigurationProcedure read(context.device().handler(), names);
    if (const int status = context.device().run(read))
        return status;
    if (context.output().isJson())
        context.output().printJson({ { QStringLiteral("model"), identity.unitModel },
                                     { QStringLiteral("serial"), identity.serial },
                                     { QStringLiteral("values"), toJson(read.values(), definition) } });
    else
        context.output().print(
            QString::fromUtf8(ConfigurationProfile::write(identity.unitModel, read.values())));
    return CliOutput::Done;
}

int ConfigurationCommands::set(CliContext &context, const QCommandLineParser &parser)
{
    QVector<ConfigurationProfile::Value> values;
    for (const QString &pair : context.arguments()) {
        const int separator = pair.indexOf(QLatin1Char('='));
        // indexOf gives -1 without a '=' and 0 when the alias before it is empty, so both are
        // refused. Only the first '=' separates: "A=b=c" is alias A with value "b=c", and "A=" is
        // A with an empty value.
        if (separator <= 0)
            return context.output().usage(tr("%1 is no ALIAS=VALUE").arg(pair));
        values.append({ pair.left(separator), pair.mid(separator + 1) });
    }
    return send(context, values, QByteArray(), parser.isSet(QStringLiteral("commit")));
}

// Passes the file's bytes on with an empty value list; that empty list is what makes send take its
// values from the profile.
int ConfigurationCommands::apply(CliContext &context, const QCommandLineParser &parser)
{
    QByteArray content;
    if (const int status = context.readFile(context.arguments().first(), content))
        return status;
    return send(context, {}, content, parser.isSet(QStringLiteral("commit")));
}

int ConfigurationCommands::aliases(CliContext &context, const QCommandLineParser &)
{
    QMap<QString, DeviceDefinition> catalogue;
    if (const int status = context.loadCatalogue(catalogue))
        return status;
    QStringList all;
    QJsonObject models;
    for (auto model = catalogue.cbegin(); model != catalogue.cend(); ++model) {
        QStringList names;
        for (const ConfigurationItem &item : model->configurationItems)
            names.append(item.alias);
        models.insert(model.key(), QJsonArray::fromStringList(names));
        all += names;
    }
    // The text form merges all models, so an alias shared by several is listed once: x, y of one
    // model and y, z of another print as x, y, z. The JSON form keeps one list per model.
    all.sort();
    all.removeDuplicates();
    if (context.output().isJson())
        context.output().printJson({ { QStringLiteral("aliases"), models } });
    else
        context.output().print(all.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return CliOutput::Done;
}

int ConfigurationCommands::send(CliContext &context, const QVector<ConfigurationProfile::Value> &values,
                                const QByteArray &profile, bool commit)
{
    CliOutput &output = context.output();
    QMap<QString, DeviceDefinition> catalogue;
    if (const int status = context.loadCatalogue(catalogue))
        return status;
    // What can be judged without the device is judged first, so a wrong value sends nothing at all.
    for (const auto &value : values) {
        if (ConfigurationProfile::holdsControlCharacter(value.second))
            return output.fail(
                tr("Nothing was sent: %1: the value holds a control character").arg(value.first));
        const QString foreign = Utils::foreignToDevice(value.second);
        if (!foreign.isEmpty())
            return output.fail(tr("Nothing was sent: %1: the device cannot take the characters %2")
                                   .arg(value.first, foreign),
                               CliOutput::UsageError);
    }
    const auto profileErrors = [&output](const ConfigurationProfile &read) {
        return output.fail(
            tr("Nothing was sent, the profile has errors:\n%1").arg(read.errors.join(QLatin1Char('\n'))));
    };
    const ConfigurationProfile named = ConfigurationProfile::read(profile, catalogue, QString());
    if (values.isEmpty() && !named.model.isEmpty() && !named.errors.isEmpty())
        return profileErrors(named);
    DeviceIdentity identity;
    DeviceDefinition definition;
    if (const int status = context.device().identify(identity))
        return status;
    if (const int status = context.findDefinition(catalogue, identity.unitModel, definition))
        return status;
    QVector<ConfigurationProfile::Value> checked = values;
    if (values.isEmpty()) {
        const ConfigurationProfile read = ConfigurationProfile::read(profile, catalogue, identity.unitModel);
        if (!read.errors.isEmpty())
            return profileErrors(read);
        checked = read.values;
    }
    ApplyValuesProcedure applyValues(context.device().handler(), definition, checked);
    if (const int status = context.device().run(applyValues))
        return status;
    if (commit) {
        CommitProcedure commitProcedure(context.device().handler());
        if (const int status = context.device().run(commitProcedure))
            return status;
    }
    if (!output.isJson())
        output.print(profileLines(applyValues.taken()));
    return output.done({ { QStringLiteral("taken"), toJson(applyValues.taken(), definition) },
                         { QStringLiteral("committed"), commit } });
}
