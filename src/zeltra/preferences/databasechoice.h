// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class SettingsInterface;

// The measurement database the window's preferences choose: the local file, or a server named by
// its address. Shared by the window and the command line, which read the same preferences.
class DatabaseChoice
{
public:
    static const QString kindKey;
    static const QString serverKey;

    // The server's address when the server is chosen, else an empty string. A stored address holding a
    // password is dropped from the preferences with a warning: they are plain text.
    static QString serverUrl(SettingsInterface &settings);
};
