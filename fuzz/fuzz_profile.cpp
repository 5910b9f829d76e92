// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/configurationloader.h"
#include "catalogue/configurationprofile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

QMap<QString, DeviceDefinition> catalogue;
const QString deviceModel = QStringLiteral("ZT-800 Particle");

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A maker's catalogue of eight models, one of the catalogue target's seeds.
    if (!ConfigurationLoader().load(catalogue, QStringLiteral(ZELTRA_FUZZ_CATALOGUE))
        || !catalogue.contains(deviceModel))
        std::abort();
    return 0;
}

// The bytes are a configuration profile for the device's model or one the profile names.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const ConfigurationProfile profile = ConfigurationProfile::read(bytes, catalogue, deviceModel);
    if (!catalogue.contains(profile.model))
        return 0;
    // What passed the reader must pass the check made before sending, and saving it as a profile gives
    // the same values without an error.
    const DeviceDefinition &definition = catalogue[profile.model];
    if (!ConfigurationProfile::check(definition, profile.values).isEmpty())
        std::abort();
    const ConfigurationProfile saved = ConfigurationProfile::read(
        ConfigurationProfile::write(profile.model, profile.values), catalogue, profile.model);
    if (saved.model != profile.model || saved.values != profile.values || !saved.errors.isEmpty())
        std::abort();
    return 0;
}
