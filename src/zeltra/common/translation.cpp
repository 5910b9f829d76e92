// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

namespace
{

// Tries to load a translation for the current locale from one folder and installs it, with the
// application as its owner. Qt's own texts are installed first and the program's after them; Qt
// searches the latest installed translator first, so the program's texts take precedence.
bool load(QCoreApplication *application, const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(application);
    if (translator->load(QLocale(), name, QStringLiteral("_"), folder)) {
        QCoreApplication::installTranslator(translator);
        return true;
    }
    delete translator;
    return false;
}

} // namespace

void Translation::install(QCoreApplication *application)
{
    load(application, QStringLiteral("qtbase"), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    for (const QString &folder : folders()) {
        // The first folder with a fitting translation ends the search, so the order of folders()
        // decides which one is used.
        if (load(application, QStringLiteral("zelto-tool"), folder))
            return;
    }
}

QStringList Translation::folders()
{
    const QString relative = QStringLiteral("zelto-tool/translations");
    QStringList folders { QDir::cleanPath(QCoreApplication::applicationDirPath()
                                          + QStringLiteral("/../share/") + relative) };
    folders += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, relative,
                                         QStandardPaths::LocateDirectory);
    return folders;
}
