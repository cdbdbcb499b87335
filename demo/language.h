#pragma once

#include <QLocale>

/// Installs the library's and the demo's translations for `locale` (and makes it the default
/// locale); English needs none. Widgets created afterwards show the translated texts.
void of_installdemotranslations(const QLocale& locale);

/// Removes every translator the application has, back to the source texts, and makes `locale` the
/// default locale again.
void of_removedemotranslations(const QLocale& locale);
