// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;
class QLocale;

// Both programs speak the user's language (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG) where they have a
// translation, built into them, else English as the sources write it; Qt's own texts (the command
// line parser's, the standard buttons') come from Qt's translations.
class Translation
{
public:
    // Before the first text is made.
    // Numbers follow the language of the texts: QLocale() is made that language's when the user's
    // formats are of another.
    static void install(QCoreApplication *application);
    static void useLanguage(const QLocale &language);
};
