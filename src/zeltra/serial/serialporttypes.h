// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// Numeric values are part of the protocol vocabulary: keep them fixed. In a namespace of their own so
// that their names can be read back (QMetaEnum); used unqualified everywhere.
namespace SerialPortTypes
{
Q_NAMESPACE

enum SerialPortJobType {
    JobConnect = 0,
    JobReadValue = 1,
    JobSetValue = 2,
    JobReadMeasurements = 3,
    JobReadLog = 4,
    JobReadLogValue = 5,
    JobWriteToEeprom = 6,
    JobEraseLog = 7,
    JobSetDate = 8,
    JobReadDate = 9,
    JobReadModel = 10,
    JobFactoryReset = 11,
    JobReboot = 12,
    JobUpdateFirmware = 13,
    JobTransmitFirmwareBlock = 14,
    JobReadEepromBlock = 15,
    JobWriteEepromBlock = 16,
};
Q_ENUM_NS(SerialPortJobType)

enum SerialPortValueType {
    ValueDeviceClock = 0,
    ValueLogAvailable = 1,
    ValueLogCount = 2,
    ValueDeviceModel = 3,
};
Q_ENUM_NS(SerialPortValueType)

enum SerialPortActionType {
    ActionEepromWritten = 0,
    ActionClockSet = 1,
    ActionLogErased = 2,
    ActionDeviceRestarted = 3,
    ActionResetNoticed = 4,
    ActionFirmwareBlockSent = 5,
    ActionBootloaderReady = 6,
    ActionFirmwareSent = 7,
    ActionEepromBackedUp = 8,
    ActionEepromRestored = 9,
    ActionEepromBlockRead = 10,
    ActionEepromBlockWritten = 11,
};
Q_ENUM_NS(SerialPortActionType)


} // namespace SerialPortTypes

using namespace SerialPortTypes;
