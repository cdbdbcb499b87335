/*
 * Creates services by class name and keeps them alive for as long as the manager that loaded them.
 * The names map to factories in one registry shared by all managers; loading runs the factory,
 * checks the type of the result and stores it in the manager. Two shared counters follow along:
 * one of services now alive, one of all loads so far.
 */
#include "n_svc_mgr.h"

#include <zemexp/data/n_svc_ds.h>
#include <zemexp/framework/n_svc_isempty.h>
#include <zemexp/framework/n_svc_menu.h>
#include <zemexp/framework/n_svc_tv.h>
#include <zemexp/framework/n_svc_win32.h>

#include <map>
#include <set>
#include <vector>

namespace zemexp {

namespace {
int& livecount()
{
    static int n = 0;
    return n;
}
int& totalloads()
{
    static int n = 0;
    return n;
}
} // namespace

struct n_svc_mgr::Private {
    std::vector<std::unique_ptr<n_svc_base>> m_services;
};

n_svc_mgr::n_svc_mgr() : d(std::make_unique<Private>()) {}

n_svc_mgr::~n_svc_mgr()
{
    // Runs before the private part is destroyed, so the services are still there to be counted.
    livecount() -= of_count();
}

int n_svc_mgr::of_count() const
{
    return static_cast<int>(d->m_services.size());
}

int n_svc_mgr::of_totalloads()
{
    return totalloads();
}

int n_svc_mgr::of_livecount()
{
    return livecount();
}

namespace {

std::map<QString, n_svc_mgr::factory>& registry()
{
    // The built-in services are entered on first access, before any registration takes effect, so
    // a host can replace one by registering under its name.
    static std::map<QString, n_svc_mgr::factory> r = [] {
        std::map<QString, n_svc_mgr::factory> builtin;
        builtin[QStringLiteral("n_svc_isempty")] = [] { return std::make_unique<n_svc_isempty>(); };
        builtin[QStringLiteral("n_svc_tv")] = [] { return std::make_unique<n_svc_tv>(); };
        builtin[QStringLiteral("n_svc_menu")] = [] { return std::make_unique<n_svc_menu>(); };
        builtin[QStringLiteral("n_svc_win32")] = [] { return std::make_unique<n_svc_win32>(); };
        builtin[QStringLiteral("n_svc_ds")] = [] { return std::make_unique<n_svc_ds>(); };
        return builtin;
    }();
    return r;
}

} // namespace

bool n_svc_mgr::of_registerservice(const QString& as_classname, factory create)
{
    registry()[as_classname] = std::move(create);
    return true;
}

bool n_svc_mgr::of_unregisterservice(const QString& as_classname)
{
    return registry().erase(as_classname) > 0;
}

QStringList n_svc_mgr::of_servicenames()
{
    QStringList names;
    for (const auto& entry : registry())
        names.push_back(entry.first);
    return names;
}

namespace {

std::unique_ptr<n_svc_base> createservice(const QString& as_classname)
{
    const auto& r = registry();
    const auto it = r.find(as_classname);
    // A name registered with an empty factory is treated like an unknown one.
    if (it != r.end() && it->second)
        return it->second();
    // A misspelt name would otherwise fail silently wherever it is used; once is enough to find it.
    static std::set<QString> warned;
    // Only the first insertion of a name succeeds, so each unknown name is reported once for all
    // managers together.
    if (warned.insert(as_classname).second)
        qWarning("zemexp: no service named \"%s\"", qUtf8Printable(as_classname));
    return nullptr;
}

} // namespace

// Makes a new service on every call, without looking for one already loaded. The manager owns it;
// the caller gets a plain pointer that is valid until the manager is destroyed.
n_svc_base* n_svc_mgr::loadservice(const QString& as_classname, const QMetaObject& type)
{
    std::unique_ptr<n_svc_base> svc = createservice(as_classname);
    // A service of another type than asked for is destroyed on return, neither kept nor counted.
    if (!svc || !type.cast(svc.get()))
        return nullptr;
    n_svc_base* kept = svc.get();
    d->m_services.push_back(std::move(svc));
    ++livecount();
    ++totalloads();
    return kept;
}

} // namespace zemexp
