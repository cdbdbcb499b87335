#pragma once

#include <zemexp/data/tabledefinition.h>
#include <zemexp/zemexp_export.h>

#include <QString>

namespace zemexp {

/// The explorer's button tables: `toolbar_explorer` (Back, Forward, Up, divider, Folders, divider,
/// Close Module) and `toolbar_explorer2` (the same without Folders and its divider).
class ZEMEXP_EXPORT toolbar_explorer {
public:
    // The button ids ("4" and "6" are dividers); the controller's constants of the same names.
    static inline const QString back_button = QStringLiteral("1");
    static inline const QString forward_button = QStringLiteral("2");
    static inline const QString up_button = QStringLiteral("3");
    static inline const QString folder_button = QStringLiteral("5");
    static inline const QString close_button = QStringLiteral("7");

    static tabledefinition of_definition();
    static tabledefinition of_definition2();
};

} // namespace zemexp
