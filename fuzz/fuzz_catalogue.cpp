// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/configurationloader.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace
{

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Rejected catalogues log on every input; the log would only slow the search down.
    qInstallMessageHandler(dropMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    QMap<QString, DeviceDefinition> devices;
    ConfigurationLoader().load(devices, &buffer);
    return 0;
}
