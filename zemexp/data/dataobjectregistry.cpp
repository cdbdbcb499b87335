/*
 * Owns the table definitions in a map by name and lends them out as plain pointers.
 */
#include "dataobjectregistry.h"

#include <map>
#include <memory>

namespace zemexp {

namespace {
std::map<QString, std::unique_ptr<const tabledefinition>>& definitions()
{
    static std::map<QString, std::unique_ptr<const tabledefinition>> d;
    return d;
}
} // namespace

bool dataobjectregistry::of_register(tabledefinition definition)
{
    // Copied first, because the move below takes the name along with the definition.
    const QString key = definition.name;
    // Replacing a name destroys its old definition, which ends the life of pointers of_find gave
    // out for it.
    definitions()[key] = std::make_unique<const tabledefinition>(std::move(definition));
    return true;
}

const tabledefinition* dataobjectregistry::of_find(const QString& as_name)
{
    const auto& d = definitions();
    const auto it = d.find(as_name);
    return it == d.end() ? nullptr : it->second.get();
}

} // namespace zemexp
