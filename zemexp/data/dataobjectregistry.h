#pragma once

#include <zemexp/data/tabledefinition.h>
#include <zemexp/zemexp_export.h>

namespace zemexp {

/// The table definitions a data store can be given by name. The library registers its own
/// (`explorer_tree`, `toolbar_explorer`, `toolbar_explorer2`); a host adds its own the same way.
class ZEMEXP_EXPORT dataobjectregistry {
public:
    /// Adds a definition, replacing one of the same name. Returns true.
    static bool of_register(tabledefinition definition);
    /// The definition of that name, or nullptr.
    static const tabledefinition* of_find(const QString& as_name);
};

} // namespace zemexp
