// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// The parts' logging categories, zeltra.serial and the like: warnings always show, debug and info
// lines only with --verbose or QT_LOGGING_RULES (such as zeltra.serial.debug=true).
Q_DECLARE_LOGGING_CATEGORY(lcCatalogue)
Q_DECLARE_LOGGING_CATEGORY(lcCommon)
Q_DECLARE_LOGGING_CATEGORY(lcControl)
Q_DECLARE_LOGGING_CATEGORY(lcSerial)
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
Q_DECLARE_LOGGING_CATEGORY(lcUi)

class LogCategories
{
public:
    // Every category's debug and info lines, for --verbose; QT_LOGGING_RULES still has the last word.
    static void showAll();
};
