// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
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
    const QString language = load(application, QStringLiteral("zelto-tool"), QStringLiteral(":/translations"));
    useLanguage(language.isEmpty() ? QLocale(QLocale::English) : QLocale(language));
}

void Translation::useLanguage(const QLocale &language)
{
    // The user's own formats where they are of the language; C's are English's.
    const QLocale::Language own = QLocale().language();
    if (own != language.language() && !(own == QLocale::C && language.language() == QLocale::English))
        QLocale::setDefault(language);
}
