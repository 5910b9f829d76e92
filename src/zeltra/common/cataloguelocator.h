// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Where the device catalogue is read from: a file the operator names, else settings.xml in the
// working folder, else the first zelto-tool/settings.xml of the per-user and system data
// folders (XDG_DATA_HOME, then XDG_DATA_DIRS), so an installed catalogue is found from anywhere.
// A settings.xml in the working folder whose root element is not a catalogue's is passed over with
// a warning.
class CatalogueLocator
{
public:
    // The absolute path of the catalogue to use, or an empty string when there is none.
    static QString locate(const QString &explicitFile = QString());
    // Every place locate() looks at without an explicit file, in its order, for a message.
    static QStringList searchedPlaces();
};
