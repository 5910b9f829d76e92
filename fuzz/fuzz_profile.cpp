// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/configurationprofile.h"

#include <cstddef>
#include <cstdint>

namespace
{

// Reads fuzzed bytes as a configuration profile for a one-model catalogue and traps if the values
// the reader returns fail ConfigurationProfile::check. The model has one parameter of each value
// type, built by item().
ConfigurationItem item(const char *alias, ConfigurationValueType type, float min, float max)
{
    ConfigurationItem result;
    result.alias = QString::fromLatin1(alias);
    result.type = type;
    result.min = min;
    result.max = max;
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Built on the first input and reused by all later ones.
    static const QMap<QString, DeviceDefinition> catalogue = [] {
        DeviceDefinition definition;
        // For the text parameter 20 is a length; for the others the numbers bound the value
        // itself.
        definition.configurationItems = { item("site", ConfigurationValueType::Text, 0, 20),
                                          item("meas_interval", ConfigurationValueType::Int, 1, 3600),
                                          item("co2_gain", ConfigurationValueType::Float, 0.5f, 2) };
        return QMap<QString, DeviceDefinition> { { QStringLiteral("ZT-500"), definition } };
    }();
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size));
    // Whether the reading succeeded is not asked, so the values left by a rejected input must pass
    // the check as well.
    const ConfigurationProfile profile
        = ConfigurationProfile::read(bytes, catalogue, QStringLiteral("ZT-500"));
    // What passed the reader must pass the check the device procedure makes again.
    if (!ConfigurationProfile::check(catalogue.first(), profile.values).isEmpty())
        __builtin_trap();
    return 0;
}
