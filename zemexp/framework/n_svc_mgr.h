#pragma once

#include <zemexp/core/n_svc_base.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zemexp {

/// Creates framework services by class name and owns them: they are released when the manager goes
/// away, so a manager local to a call scopes the services it loaded to that call. Services are found
/// in a registry filled with the framework's own; a host may add its own by name.
class ZEMEXP_EXPORT n_svc_mgr {
public:
    using factory = std::function<std::unique_ptr<n_svc_base>()>;

    /// Registers (or replaces) the factory of a service name. Returns true.
    static bool of_registerservice(const QString& as_classname, factory create);
    /// Forgets a service name. Returns true when it was registered.
    static bool of_unregisterservice(const QString& as_classname);
    /// The registered service names, sorted.
    [[nodiscard]] static QStringList of_servicenames();

    n_svc_mgr();
    ~n_svc_mgr();
    n_svc_mgr(const n_svc_mgr&) = delete;
    n_svc_mgr& operator=(const n_svc_mgr&) = delete;

    /// Creates the service `as_classname` and points `anv` at it. Returns 1, or −1 (and nullptr) when
    /// there is no such service (warned once per name) or it is not of type T.
    template <class T>
    int of_loadsvc(T*& anv, const QString& as_classname)
    {
        anv = nullptr; // also when making the service throws
        anv = qobject_cast<T*>(loadservice(as_classname, T::staticMetaObject));
        return anv ? 1 : -1;
    }

    /// Number of services this manager holds.
    [[nodiscard]] int of_count() const;

    /// Number of services alive in all managers, for leak checks.
    static int of_livecount();
    /// Number of services ever loaded, by all managers.
    static int of_totalloads();

private:
    /// Creates the service and keeps it when it is a `type`; nullptr otherwise (the service is
    /// released again). Declared here because the template above needs it.
    n_svc_base* loadservice(const QString& as_classname, const QMetaObject& type);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp
