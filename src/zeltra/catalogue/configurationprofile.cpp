// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/configurationprofile.h"

#include "common/utils.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTextCodec>

#include <algorithm>
#include <cmath>

namespace
{

// Reads, checks and writes profiles of alias=value lines. read settles the model first and then
// hands the lines one by one to readLine, which stores a value once checkValue has found its alias
// in the model's definition and limitError has accepted its text. A fault is added to errors and
// reading goes on, so a single pass reports the wrong lines together. check runs the same
// checkValue over values that did not come from a profile, so both ways in follow the same rules.
QString decodeUtf8(const QByteArray &bytes, bool &ok)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    ok = state.invalidChars == 0 && state.remainingChars == 0;
    return text;
}

QString limitText(float limit)
{
    return QString::number(double(limit));
}

} // namespace

// A text whose maximum is not above zero has no limit.
QString ConfigurationProfile::limitError(const ConfigurationItem &item, const QString &value)
{
    switch (item.type) {
    case ConfigurationValueType::Text: {
        const QString foreign = Utils::foreignToDevice(value);
        if (!foreign.isEmpty())
            return ConfigurationProfile::tr("holds characters the device cannot take: %1").arg(foreign);
        // The size counts UTF-16 units. With a maximum of 16, a text of 16 passes and one of 17 is
        // refused; with a maximum of 0 the length is not looked at.
        if (item.max > 0 && value.size() > item.max)
            return ConfigurationProfile::tr("is longer than %1 characters").arg(limitText(item.max));
        return QString();
    }
    case ConfigurationValueType::Int: {
        bool ok = false;
        // An empty text, "1.5" and a number beyond 64 bits all leave ok false, so they are refused
        // before the limits are compared.
        const qlonglong number = value.toLongLong(&ok);
        if (!ok)
            return ConfigurationProfile::tr("is not a whole number");
        // Both limits belong to the range: for 1 to 60, the values 1 and 60 pass and 61 gives "is
        // outside 1 to 60".
        if (number < item.min || number > item.max)
            return ConfigurationProfile::tr("is outside %1 to %2")
                .arg(limitText(item.min), limitText(item.max));
        return QString();
    }
    case ConfigurationValueType::Float: {
        bool ok = false;
        // The C locale keeps the decimal point a dot whatever the operator's locale is. The
        // isfinite test is needed because "nan" can parse as a number and would then pass the
        // range test below, every comparison with it being false.
        const double number = QLocale::c().toDouble(value, &ok);
        if (!ok || !std::isfinite(number))
            return ConfigurationProfile::tr("is not a number");
        if (number < item.min || number > item.max)
            return ConfigurationProfile::tr("is outside %1 to %2")
                .arg(limitText(item.min), limitText(item.max));
        return QString();
    }
    }
    return QString();
}

QString ConfigurationProfile::limits(const ConfigurationItem &item)
{
    if (item.type != ConfigurationValueType::Text)
        return tr("from %1 to %2").arg(limitText(item.min), limitText(item.max));
    // The cap keeps the conversion to int defined, since a float beyond the range of int has no
    // valid result. tr needs an int for %n to choose the plural form.
    if (item.max > 0)
        return tr("at most %n characters", nullptr, int(std::min(item.max, 1e9f)));
    return QString();
}

ConfigurationProfile ConfigurationProfile::read(const QByteArray &content,
                                                const QMap<QString, DeviceDefinition> &catalogue,
                                                const QString &deviceModel)
{
    // The lazy group followed by \s*$ leaves trailing blanks out of the name, so "#  model:  X1  "
    // captures "X1".
    static const QRegularExpression modelLine(QStringLiteral("^#\\s*model:\\s*(.*?)\\s*$"));
    ConfigurationProfile profile;
    QList<QByteArray> lines = content.split('\n');
    if (content.endsWith('\n'))
        lines.removeLast();
    bool ok = true;
    const QRegularExpressionMatch match = lines.isEmpty()
        ? QRegularExpressionMatch()
        : modelLine.match(decodeUtf8(lines.first().trimmed(), ok));
    profile.model = match.hasMatch() ? match.captured(1) : deviceModel;
    const auto entry = catalogue.constFind(profile.model);
    // The order matters: an empty name is reported without a line number, as there is no line to
    // blame, and the comparison with the device's model comes last, once the name is known to the
    // catalogue. An unknown device model skips that comparison.
    if (profile.model.isEmpty())
        profile.errors.append(tr("The profile names no model and the device's model is not known"));
    else if (entry == catalogue.constEnd())
        profile.addError(1, tr("model %1 is not in the catalogue").arg(profile.model));
    else if (!deviceModel.isEmpty() && profile.model != deviceModel)
        profile.addError(
            1, tr("the profile is for model %1, the device is model %2").arg(profile.model, deviceModel));
    // A null definition makes readLine check the form alone. When the profile is for another model
    // than the device's, the lines are still checked against the model the profile names.
    const DeviceDefinition *definition = entry == catalogue.constEnd() ? nullptr : &*entry;
    for (int index = match.hasMatch() ? 1 : 0; index < lines.size(); ++index)
        profile.readLine(lines.at(index), index + 1, definition);
    return profile;
}

void ConfigurationProfile::readLine(const QByteArray &bytes, int number, const DeviceDefinition *definition)
{
    bool utf8 = true;
    QString line = decodeUtf8(bytes, utf8);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    if (!utf8) {
        addError(number, tr("is not UTF-8 text"));
        return;
    }
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
        return;
    const int separator = line.indexOf(QLatin1Char('='));
    if (separator < 0) {
        addError(number, tr("\"%1\" is no alias=value line").arg(trimmed));
        return;
    }
    // The first "=" separates, so "name=a=b" gives the alias "name" and the value "a=b". A line
    // "=5" gets an empty alias here and is left for checkValue to look up.
    const Value value { line.left(separator).trimmed(), line.mid(separator + 1).trimmed() };
    // values holds accepted lines alone, so an alias whose first line was refused may come again
    // and is judged afresh. The first accepted value stays; a second one is reported and dropped.
    const auto earlier = std::find_if(values.cbegin(), values.cend(),
                                      [&](const Value &other) { return other.first == value.first; });
    if (earlier != values.cend()) {
        addError(number, tr("%1 is given twice").arg(value.first));
        return;
    }
    // Without the model's entry a line can only be wrong in its form.
    if (!definition)
        return;
    const QString error = checkValue(*definition, value);
    if (error.isEmpty())
        values.append(value);
    else
        addError(number, error);
}

void ConfigurationProfile::addError(int number, const QString &text)
{
    // The number goes in first and the text last, so a "%1" inside the text, which may quote the
    // profile, is not taken for a placeholder.
    errors.append(tr("line %1: %2").arg(number).arg(text));
}

// The first line has the form read recognises as the model line. Values are written as they stand,
// so they should have passed check before: a newline inside one would split it into two lines on
// the next read.
QByteArray ConfigurationProfile::write(const QString &model, const QVector<Value> &values)
{
    QString text = QStringLiteral("# model: %1\n").arg(model);
    for (const Value &value : values)
        text += value.first + QLatin1Char('=') + value.second + QLatin1Char('\n');
    return text.toUtf8();
}

bool ConfigurationProfile::holdsControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// The texts follow the order of values, and an empty list means that all were accepted. Repeated
// aliases are not looked for here, unlike in readLine.
QStringList ConfigurationProfile::check(const DeviceDefinition &definition, const QVector<Value> &values)
{
    QStringList errors;
    for (const Value &value : values) {
        const QString error = checkValue(definition, value);
        if (!error.isEmpty())
            errors.append(error);
    }
    return errors;
}

// The result points into definition's own vector, so it is valid only while definition lives
// unchanged. The alias is compared with its case, and null means the model has no such parameter.
const ConfigurationItem *ConfigurationProfile::findItem(const DeviceDefinition &definition,
                                                        const QString &alias)
{
    const auto &items = definition.configurationItems;
    const auto item = std::find_if(items.cbegin(), items.cend(), [&](const ConfigurationItem &candidate) {
        return candidate.alias == alias;
    });
    return item == items.cend() ? nullptr : &*item;
}

QString ConfigurationProfile::checkValue(const DeviceDefinition &definition, const Value &value)
{
    const ConfigurationItem *item = findItem(definition, value.first);
    if (!item)
        return tr("%1 is not a parameter of this model").arg(value.first);
    if (holdsControlCharacter(value.second))
        return tr("%1: the value holds a control character").arg(value.first);
    const QString error = limitError(*item, value.second);
    // All three texts go in with one arg call, which replaces in a single pass. With chained calls
    // a value such as "%3" would itself be filled in with the error.
    return error.isEmpty() ? error : tr("%1: %2 %3").arg(value.first, value.second, error);
}
