#pragma once

#include <zemexp/zemexp_export.h>

#include <QLocale>

namespace zemexp {

/// Installs the library's translation for `locale` on the application, together with Qt's own
/// translation of its standard texts (dialog buttons) when the system has one. Call it once after
/// creating the application object and before creating any explorer widget. Returns the number of
/// translators installed: 0 for English or a language the library has no translation for.
ZEMEXP_EXPORT int of_installtranslations(const QLocale& locale = QLocale());

} // namespace zemexp
