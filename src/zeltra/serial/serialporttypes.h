// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>

// Numeric values are part of the protocol vocabulary: keep them fixed.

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

// Sent with valueRead, whose second parameter is a bare QVariant, so this kind tells a receiver
// what to take out of it.
enum SerialPortValueType {
    ValueDeviceClock = 0,
    ValueLogAvailable = 1,
    ValueLogCount = 2,
    ValueDeviceModel = 3,
};

// Sent with actionFinished to say which action ended; the QVariant result beside it does not carry
// that.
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

// These declarations let QVariant hold the enumerations and must come after them at global scope.
// Queued connections also look types up by name at run time, which SerialUtils::registerMetaTypes
// provides.
Q_DECLARE_METATYPE(SerialPortJobType)
Q_DECLARE_METATYPE(SerialPortValueType)
Q_DECLARE_METATYPE(SerialPortActionType)
