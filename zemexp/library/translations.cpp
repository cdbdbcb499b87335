#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace zemexp {

namespace {

// Owned by the application, so they live exactly as long as it does.
bool install(const QLocale& locale, const QString& name, const QString& directory)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(locale, name, QStringLiteral("_"), directory) && QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}

} // namespace

int of_installtranslations(const QLocale& locale)
{
    if (!QCoreApplication::instance())
        return 0;
    int installed = 0;
    // The library's own texts are built into it, so a host needs no files beside it.
    if (install(locale, QStringLiteral("zemexp"), QStringLiteral(":/zemexp/translations")))
        ++installed;
    else
        return 0; // no translation of ours: leave Qt's texts in the same language as ours
    if (install(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        ++installed;
    return installed;
}

} // namespace zemexp
