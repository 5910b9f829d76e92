// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>

// Why the wait dialog is shown; tells the controller which operation a cancel belongs to.
enum class WaitDialogReason : int {
    ReadingLog = 0,
    UpdatingFirmware = 1,
    WritingToEeprom = 2,
    SettingClock = 3,
    RestoringEeprom = 4,
    BackingUpEeprom = 5,
    NoReason = 6,
    ExportingMeasurements = 7,
    LoadingProfile = 8,
    SavingProfile = 9,
    PreparingMeasurements = 10,
};

Q_DECLARE_METATYPE(WaitDialogReason)
