/*
 * Describes the columns of the `explorer_tree` module table and registers that description while
 * static objects are being initialised.
 */
#include "explorer_tree.h"

#include <zemexp/data/dataobjectregistry.h>

namespace zemexp {

tabledefinition explorer_tree::of_definition()
{
    const auto text = [](const char* col, const char* header) {
        return columndef{QString::fromLatin1(col), columntype::string, 256, QVariant(), QString::fromLatin1(header)};
    };
    const auto number = [](const char* col, const char* header, QVariant initial) {
        return columndef{QString::fromLatin1(col), columntype::number, 0, std::move(initial),
                         QString::fromLatin1(header)};
    };
    tabledefinition d;
    d.name = QStringLiteral("explorer_tree"); // not `name`: this runs during static initialisation
    // Parentnode, node and staticclass start at 0 and expanded at 1; sortorder and the text
    // columns carry an empty QVariant, so no initial value.
    d.columns = {
        number("parentnode", "Parentnode", 0.0),
        number("node", "Node", 0.0),
        text("displaytext", "Displaytext"),
        text("tabtext", "Tabtext"),
        text("classname", "Classname"),
        number("staticclass", "Staticclass", 0.0),
        number("sortorder", "Sortorder", QVariant()),
        text("pictureindex", "Pictureindex"),
        text("selectedpictureindex", "Selectedpictureindex"),
        number("expanded", "Expanded", 1.0),
    };
    return d;
}

namespace {
// The variable exists for its initialiser: setting it makes the registration call when the library
// or program loads.
[[maybe_unused]] const bool registered = dataobjectregistry::of_register(explorer_tree::of_definition());
}

} // namespace zemexp
