// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QCoreApplication;

// Both programs speak the user's language (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG) where a
// translation is installed, else English as the sources write it; Qt's own texts (the command
// line parser's, the standard buttons') come from Qt's translations.
class Translation
{
public:
    // Before the first text is made.
    static void install(QCoreApplication *application);
    // Where zelto-tool_LANGUAGE.qm is looked for: the installation's, found from the program's
    // own folder, then zelto-tool/translations in the data folders.
    static QStringList folders();
};
