#pragma once

#include <zemexp/data/tabledefinition.h>
#include <zemexp/zemexp_export.h>

namespace zemexp {

/// The module table definition `explorer_tree`: the columns the controller expects of a module table.
class ZEMEXP_EXPORT explorer_tree {
public:
    static inline const QString name = QStringLiteral("explorer_tree");
    /// The definition (columns, initial values, header texts; no rows).
    static tabledefinition of_definition();
};

} // namespace zemexp
