/*
 * Holds a tab module's link to its controller and its node id, and supplies the neutral answers a
 * module inherits when it overrides nothing. Registration has to come first: until then the link
 * is null and history points are refused. State goes out through the two signals and comes back
 * through of_gotohistorypoint, which calls the handler the module stored.
 */
#include "u_explorer.h"

#include <zemexp/data/n_svc_ds.h>
#include <zemexp/modules/explorerlink.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace zemexp {

struct u_explorer::Private {
    explorerlink* link = nullptr; // valid while inv_explorer is not null
    nodeidtype nodeid = 0;
    bool modified = false;
    std::function<void(const QVariantMap&)> historyhandler;
};

u_explorer::u_explorer(QWidget* parent) : u_base_container(parent), d(std::make_unique<Private>())
{
    resize(1687, 960);
    setFocusPolicy(Qt::StrongFocus);
}

u_explorer::~u_explorer() = default;

void u_explorer::of_register(explorerlink* anv_explorer, int al_nodeid)
{
    // The cast selects the nodeidtype overload; without it the call would resolve to this same
    // function and recurse without end.
    of_register(anv_explorer, static_cast<nodeidtype>(al_nodeid));
}

void u_explorer::of_register(explorerlink* anv_explorer, nodeidtype adb_nodeid)
{
    d->link = anv_explorer;
    inv_explorer = anv_explorer ? anv_explorer->of_guard() : QPointer<n_explorer>();
    d->nodeid = adb_nodeid;
    // Comes last because an override may already ask for the link or the node id, so both must be
    // set by now.
    ke_explorer_initialize();
}

n_explorer* u_explorer::of_getexplorer() const
{
    explorerlink* link = of_getlink();
    return link ? link->of_explorer() : nullptr;
}

explorerlink* u_explorer::of_getlink() const
{
    // The plain pointer in d keeps its old address after the controller is destroyed; the guard
    // turns null by itself, so it decides.
    return inv_explorer.isNull() ? nullptr : d->link;
}

int u_explorer::nodeid() const
{
    return n_svc_ds::of_towhole<int>(d->nodeid);
}

nodeidtype u_explorer::of_getnodeid() const
{
    return d->nodeid;
}

void u_explorer::of_setmodified(bool ab_modified)
{
    d->modified = ab_modified;
    // The flag is stored first, so a listener that calls of_ismodified sees the new value.
    Q_EMIT modifiedset(ab_modified);
}

bool u_explorer::of_ismodified() const
{
    return d->modified;
}

bool u_explorer::of_addhistorypoint(const QVariantMap& state, const QString& caption)
{
    if (!of_getlink())
        return false;
    // The size counts UTF-8 bytes, not characters, so an accented letter takes more than one.
    // Exactly 65536 bytes still pass; 65537 are refused.
    const qsizetype size = QJsonDocument(QJsonObject::fromVariantMap(state)).toJson(QJsonDocument::Compact).size();
    if (size > historypointlimit) {
        qWarning("zemexp: module %s (node %d) added a history point of %lld bytes, more than %d: not added",
                 qUtf8Printable(of_getlink()->of_getopenclass(this)), nodeid(), static_cast<long long>(size), historypointlimit);
        return false;
    }
    Q_EMIT historypointadded(state, caption);
    return true;
}

void u_explorer::of_sethistoryhandler(std::function<void(const QVariantMap&)> handler)
{
    d->historyhandler = std::move(handler);
}

bool u_explorer::of_gotohistorypoint(const QVariantMap& state)
{
    if (!d->historyhandler)
        return false;
    // A copy: the handler may replace itself.
    const auto handler = d->historyhandler;
    handler(state);
    return true;
}

bool u_explorer::ke_canclose()
{
    return true;
}
void u_explorer::ke_explorer_activate() {}
void u_explorer::ke_explorer_broadcast(const QString& /*as_messageid*/, const QString& /*as_message*/) {}
int u_explorer::ke_explorer_closequery()
{
    return 1;
}
void u_explorer::ke_explorer_initialize() {}
int u_explorer::ke_explorer_selectionchanging()
{
    return 1;
}
QString u_explorer::ke_getstatustext()
{
    return tr("Ready");
}
QString u_explorer::ke_overridetitle()
{
    return moduletitle;
}
bool u_explorer::ke_overridestatusbar(u_statusbar* /*auo_statusbar*/)
{
    return false;
}
void u_explorer::ke_modechange() {}
long u_explorer::ke_key(int /*key*/, quint32 /*keyflags*/)
{
    return 0;
}
void u_explorer::ke_explorer_gotfocus() {}
bool u_explorer::ke_query_canclose()
{
    return true;
}
void u_explorer::ke_savestate(QVariantMap& /*state*/) {}
void u_explorer::ke_restorestate(const QVariantMap& /*state*/) {}

} // namespace zemexp
