// SPDX-License-Identifier: GPL-3.0-or-later
#include "procedures/identifyprocedure.h"

#include "serial/serialporthandlerinterface.h"

#include <QMap>

// Sends three requests at once and gathers their answers into one DeviceIdentity: six named values
// arrive through dataRead, the unit model and the clock through valueRead. Both slots store what
// they get and then call finishWhenComplete, which succeeds only when nothing is outstanding, so
// the answers may come in any order.
IdentifyProcedure::IdentifyProcedure(SerialPortHandlerInterface *handler, QObject *parent)
    : DeviceProcedure(handler, { JobReadValue, JobReadModel, JobReadDate }, parent)
{
}

IdentifyProcedure::IdentifyProcedure(SerialPortHandlerInterface *handler, const QStringList &alsoRead,
                                     QObject *parent)
    : IdentifyProcedure(handler, parent)
{
    this->alsoRead = alsoRead;
}

const QStringList &IdentifyProcedure::identityNames()
{
    static const QStringList names {
        QStringLiteral("hwver"), QStringLiteral("swver"),      QStringLiteral("serial"),
        QStringLiteral("model"), QStringLiteral("meas_state"), QStringLiteral("health")
    };
    return names;
}

void IdentifyProcedure::beginOnDevice()
{
    using Handler = SerialPortHandlerInterface;
    result = DeviceIdentity();
    unitRead = clockRead = false;
    pending = QSet<QString>(identityNames().cbegin(), identityNames().cend());
    listen(&Handler::dataRead, &IdentifyProcedure::onDataRead);
    listen(&Handler::valueRead, &IdentifyProcedure::onValueRead);
    // The model first: nothing else of a device the catalogue does not know is worth reading.
    handler->readDeviceModel();
    handler->readValues(identityNames() + alsoRead);
    handler->readDate();
}

void IdentifyProcedure::onDataRead(const QString &name, const QString &value)
{
    // Ignores names not asked for and repeats. The lookup below relies on this: fields has the
    // same six names as pending, so the pointer it returns is never null.
    if (!pending.remove(name))
        return;
    const QMap<QString, QString *> fields {
        { QStringLiteral("hwver"), &result.hwVersion },
        { QStringLiteral("swver"), &result.swVersion },
        { QStringLiteral("serial"), &result.serial },
        { QStringLiteral("model"), &result.model },
        { QStringLiteral("meas_state"), &result.measurementState },
        { QStringLiteral("health"), &result.health },
    };
    *fields.value(name) = value;
    finishWhenComplete();
}

void IdentifyProcedure::onValueRead(SerialPortValueType type, const QVariant &value)
{
    if (type == ValueDeviceModel) {
        result.unitModel = value.toString();
        unitRead = true;
    } else if (type == ValueDeviceClock) {
        result.clock = value.toDateTime();
        clockRead = true;
    }
    finishWhenComplete();
}

void IdentifyProcedure::finishWhenComplete()
{
    if (pending.isEmpty() && unitRead && clockRead)
        succeed();
}
