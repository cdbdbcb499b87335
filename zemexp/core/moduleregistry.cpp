/*
 * Keeps a process-wide map from class name to factory. Creation looks the name up, runs the
 * factory and has modulecall remember the name for its reports.
 */
#include "moduleregistry.h"

#include <zemexp/core/modulecall_p.h>

#include <map>

namespace zemexp {

namespace {
std::map<QString, moduleregistry::factory>& factories()
{
    // Built on first use, so registrations made during static initialization work in any order.
    static std::map<QString, moduleregistry::factory> f;
    return f;
}
} // namespace

bool moduleregistry::of_register(const QString& as_classname, factory create)
{
    factories()[as_classname] = std::move(create);
    return true;
}

bool moduleregistry::of_unregister(const QString& as_classname)
{
    return factories().erase(as_classname) > 0;
}

bool moduleregistry::of_contains(const QString& as_classname)
{
    return !as_classname.isEmpty() && factories().count(as_classname) > 0;
}

u_base_container* moduleregistry::of_create(const QString& as_classname, QWidget* parent)
{
    const auto& f = factories();
    const auto it = f.find(as_classname);
    // A name registered with an empty function answers like an unknown one; calling it would throw
    // std::bad_function_call.
    if (it == f.end() || !it->second)
        return nullptr;
    u_base_container* made = it->second(parent);
    modulecall::of_nameas(made, as_classname);
    return made;
}

QStringList moduleregistry::of_classnames()
{
    QStringList names;
    for (const auto& [name, create] : factories())
        names.push_back(name);
    return names;
}

} // namespace zemexp
