/*
 * Switches the application's language by setting the default locale and installing or removing
 * translators.
 */
#include "language.h"

#include <zemexp/library/translations.h>

#include <QCoreApplication>
#include <QTranslator>

void of_installdemotranslations(const QLocale& locale)
{
    QLocale::setDefault(locale);
    zemexp::of_installtranslations(locale);
    auto* demo = new QTranslator(QCoreApplication::instance());
    // Qt searches the translator installed last first, so the demo's texts win over those
    // installed before; without a matching file the object is deleted unused.
    if (demo->load(locale, QStringLiteral("zemexp-demo"), QStringLiteral("_"), QStringLiteral(":/demo/translations")))
        QCoreApplication::installTranslator(demo);
    else
        delete demo;
}

void of_removedemotranslations(const QLocale& locale)
{
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    QLocale::setDefault(locale);
}
