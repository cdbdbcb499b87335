#pragma once

#include <zemexp/framework/tabledefinition.h>
#include <zemexp/zemexp_export.h>

namespace zemexp {

/// The explorer's button tables: `toolbar_explorer` (Back, Forward, Up, divider, Folders, divider,
/// Close Module) and `toolbar_explorer2` (the same without Folders and its divider).
class ZEMEXP_EXPORT toolbar_explorer {
public:
    static tabledefinition of_definition();
    static tabledefinition of_definition2();
};

} // namespace zemexp
