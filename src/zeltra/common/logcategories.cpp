// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/logcategories.h"

// Each part logs through its own category, which starts at warning level. showAll() opens the
// lower levels with one wildcard rule, so it also covers a category added later under zeltra.
Q_LOGGING_CATEGORY(lcCatalogue, "zeltra.catalogue", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCommon, "zeltra.common", QtWarningMsg)
Q_LOGGING_CATEGORY(lcControl, "zeltra.control", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSerial, "zeltra.serial", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStorage, "zeltra.storage", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "zeltra.ui", QtWarningMsg)

void LogCategories::showAll()
{
    QLoggingCategory::setFilterRules(QStringLiteral("zeltra.*.debug=true\nzeltra.*.info=true"));
}
