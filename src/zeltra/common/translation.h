// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QCoreApplication;
class QLocale;

// Both programs speak the user's language (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG) where a
// translation is installed, else English as the sources write it; Qt's own texts (the command
// line parser's, the standard buttons') come from Qt's translations.
class Translation
{
public:
    // Before the first text is made.
    // Numbers follow the language of the texts: QLocale() is made that language's when the user's
    // formats are of another.
    static void install(QCoreApplication *application);
    static void useLanguage(const QLocale &language);
    // Where zelto-tool_LANGUAGE.qm is looked for: the installation's, found from the program's
    // own folder, then zelto-tool/translations in the data folders.
    static QStringList folders();
};
