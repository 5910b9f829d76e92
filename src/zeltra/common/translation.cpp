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

// The language of the translation loaded; empty when none was.
QString load(QCoreApplication *application, const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(application);
    if (translator->load(QLocale(), name, QStringLiteral("_"), folder)) {
        QCoreApplication::installTranslator(translator);
        return translator->language();
    }
    delete translator;
    return QString();
}

} // namespace

void Translation::install(QCoreApplication *application)
{
    load(application, QStringLiteral("qtbase"), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    for (const QString &folder : folders()) {
        const QString language = load(application, QStringLiteral("zelto-tool"), folder);
        if (!language.isEmpty()) {
            useLanguage(QLocale(language));
            return;
        }
    }
    useLanguage(QLocale(QLocale::English));
}

void Translation::useLanguage(const QLocale &language)
{
    // The user's own formats where they are of the language; C's are English's.
    const QLocale::Language own = QLocale().language();
    if (own != language.language() && !(own == QLocale::C && language.language() == QLocale::English))
        QLocale::setDefault(language);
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
