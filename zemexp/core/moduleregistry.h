#pragma once

#include <zemexp/core/u_base_container.h>
#include <zemexp/zemexp_export.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <type_traits>

namespace zemexp {

/// The module classes a tab strip can create by name. Nothing is ever loaded from disk: a class
/// is known only when a line of code registered it.
class ZEMEXP_EXPORT moduleregistry {
public:
    using factory = std::function<u_base_container*(QWidget* parent)>;

    /// Registers (or replaces) the factory of a class name; it may set the new instance up before the
    /// shell initializes it. A factory that answers nullptr or no module opens the placeholder, as a
    /// missing class does. Returns true.
    static bool of_register(const QString& as_classname, factory create);
    /// Forgets a class name. Returns true when it was registered.
    static bool of_unregister(const QString& as_classname);
    /// True when a class of that name is registered.
    [[nodiscard]] static bool of_contains(const QString& as_classname);
    /// A new object of the class, owned by `parent`; nullptr for an unknown name.
    [[nodiscard]] static u_base_container* of_create(const QString& as_classname, QWidget* parent);
    /// The registered class names, sorted.
    [[nodiscard]] static QStringList of_classnames();
};

/// Registers module class T under `as_classname`: `registerModule<u_orders>("u_orders");`
template <class T>
bool registerModule(const QString& as_classname)
{
    static_assert(std::is_base_of_v<u_base_container, T>, "a module class derives from u_base_container");
    return moduleregistry::of_register(as_classname, [](QWidget* parent) { return new T(parent); });
}

/// Registers module class T under `as_classname` with a set-up step: `configure` runs on every new
/// instance before the shell initializes it (`registerModule<u_orders>("u_orders", [](u_orders& m)
/// { m.setdatabase(db); })`).
template <class T>
bool registerModule(const QString& as_classname, std::function<void(T&)> configure)
{
    static_assert(std::is_base_of_v<u_base_container, T>, "a module class derives from u_base_container");
    return moduleregistry::of_register(as_classname, [configure = std::move(configure)](QWidget* parent) {
        auto* m = new T(parent);
        try {
            if (configure)
                configure(*m);
        } catch (...) {
            delete m; // the shell reports the failed open; no half-made module stays behind
            throw;
        }
        return m;
    });
}

} // namespace zemexp

/// Registers a module class under its own name at load time: `ZEMEXP_REGISTER_MODULE(u_orders)`.
#define ZEMEXP_REGISTER_MODULE(cls)                                                                                    \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool zemexp_registered_##cls = ::zemexp::registerModule<cls>(QStringLiteral(#cls));         \
    }
