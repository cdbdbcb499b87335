#pragma once

#include <zemexp/data/tabledefinition.h>
#include <zemexp/zemexp_export.h>

namespace zemexp {

/// The module table definition `explorer_tree`: the columns the controller expects of a module table.
/// A SQLite or server import needs every one of them, `staticclass` included (which the controller
/// itself does not read: u_explorer::staticclass decides). The columns are listed on the main page.
class ZEMEXP_EXPORT explorer_tree {
public:
    static inline const QString name = QStringLiteral("explorer_tree");
    /// The definition (columns, initial values, header texts; no rows).
    static tabledefinition of_definition();
};

} // namespace zemexp
