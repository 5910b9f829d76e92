// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace
{

void load(QCoreApplication *application, const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(application);
    if (translator->load(QLocale(), name, QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void Translation::install(QCoreApplication *application)
{
    load(application, QStringLiteral("qtbase"), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    load(application, QStringLiteral("zelto-tool"), QStringLiteral(":/translations"));
}
