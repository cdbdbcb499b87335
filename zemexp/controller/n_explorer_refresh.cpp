// Refreshing the module table: the tree is rebuilt and the user keeps their place, keyed by node id.
#include "n_explorer.h"

#include <zemexp/core/veto_p.h>
#include <zemexp/core/modulecall_p.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/framework/n_svc_mgr.h>
#include <zemexp/framework/n_svc_tv.h>
#include <zemexp/framework/sheeteventsuspension_p.h>
#include <zemexp/framework/treeviewitem.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/cmode.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QScopedValueRollback>

#include <unordered_map>

namespace zemexp {

namespace {
using nodekey = std::optional<double>;

bool sameclass(const QString& a, const QString& b)
{
    return !a.isNull() && !b.isNull() && a == b;
}
} // namespace

void n_explorer::buildtree()
{
    n_svc_mgr mgr;
    n_svc_tv* tv = nullptr;
    if (mgr.of_loadsvc(tv, QStringLiteral("n_svc_tv")) == 1)
        tv->of_convertdatastore(ids_modules.get(), itv); // the module table's own column names
    m_treetable.reset();
    m_treefilled = true;
    m_itemofrowidvalid = false;
}

int n_explorer::of_refreshmodules()
{
    if (!ids_modules || !itv)
        return -1;
    if (!m_treefilled || itv->of_count() == 0) {
        buildtree();
        if (itv->of_count() > 0)
            itv->selectitem(itv->of_firsthandle());
        Q_EMIT statechanged();
        notify([this] { Q_EMIT modulesrefreshed(); }, true);
        return 1;
    }
    if (m_selecting > 0 || modulecall::of_isrunning()) {
        // Asked for by module code in the middle of a selection: done once that is over.
        QMetaObject::invokeMethod(this, [this] { of_refreshmodules(); }, Qt::QueuedConnection);
        return 1;
    }

    // The user's place, read by node id from the tree as it is.
    const std::unordered_map<int, nodekey> oldnodes = [&] {
        std::unordered_map<int, nodekey> nodes;
        auto note = [&](int h) {
            if (h > 0 && !nodes.count(h))
                nodes[h] = of_getnodeofitem(h);
        };
        note(itv->of_selecteditem());
        if (inv_nav) {
            for (const int h : inv_nav->of_getbacklist())
                note(h);
            for (const int h : inv_nav->of_getforwardlist())
                note(h);
        }
        return nodes;
    }();
    std::vector<std::pair<nodekey, bool>> expansion;
    for (const int h : itv->of_expansionchanges()) {
        treeviewitem item;
        itv->getitem(h, item);
        expansion.emplace_back(of_getnodeofitem(h), item.Expanded);
    }
    for (str_module& s : istr_modules) {
        if (of_islive(s.object) && s.itemhandle > 0)
            s.node = of_getnodeofitem(s.itemhandle); // orphans keep the node they had
    }
    nodekey selected;
    if (const auto it = oldnodes.find(itv->of_selecteditem()); it != oldnodes.end())
        selected = it->second;

    buildtree();
    auto itemof = [&](const nodekey& n) { return n ? of_getitemofnode(*n) : 0; };

    for (int n = 1; n <= of_getslotcount(); ++n)
        rebind(n, itemof(slot(n).node));
    if (inv_nav) {
        inv_nav->of_maplists(
            [&](int h) {
                const auto it = oldnodes.find(h);
                return it == oldnodes.end() ? 0 : itemof(it->second);
            },
            itemof(selected));
    }
    for (const auto& [node, expanded] : expansion) {
        if (const int h = itemof(node); h > 0)
            itv->of_setexpanded(h, expanded);
    }

    // The selection: kept quietly when the module in front is still the module of the selected
    // node; otherwise the node (or, when it is gone or none was selected, the first item) is
    // selected the usual way, and the module in front may refuse it.
    const int target = itemof(selected);
    const int front = of_getobjectindex(iuo_current_explorer);
    if (target > 0 && front > 0 && slot(front).itemhandle == target) {
        itv->of_showselected(target);
        treeviewitem item;
        itv->getitem(target, item);
        showfront(item.Label, item.SelectedPictureIndex);
    } else if (itv->of_count() > 0) {
        itv->selectitem(target > 0 ? target : itv->of_firsthandle());
    }
    updatehistorybuttons();
    followselectedtab();
    Q_EMIT statechanged();
    notify([this] { Q_EMIT modulesrefreshed(); }, true);
    return 1;
}

void n_explorer::rebind(int ai_slot, int al_item)
{
    str_module& s = slot(ai_slot);
    if (!of_islive(s.object))
        return;
    const int tab = iuo_sheets ? iuo_sheets->of_getindex(s.object) : 0;
    if (al_item <= 0 || !sameclass(of_getclassofitem(al_item), s.classname)) {
        // Its node is gone or names another class now: it stays open, reached only through its tab.
        s.itemhandle = 0;
        if (tab > 0)
            iuo_sheets->of_settabtooltip(tab, tr("This module's item is no longer in the module table. "
                                                 "Close it when you are done with it."));
        return;
    }
    s.itemhandle = al_item;
    treeviewitem item; // fresh from the table: no marker yet
    itv->getitem(al_item, item);
    if (item.Label != s.displayname) {
        s.displayname = item.Label;
        const n_svc_ds* table = treetable();
        const int row = table ? table->getrowfromrowid(item.Data) : 0;
        const QString tabtext = row > 0 ? table->getitemstring(row, QStringLiteral("tabtext")) : QString();
        if (tab > 0)
            iuo_sheets->of_settabtext(tab, tabtext.isEmpty() ? item.Label : tabtext);
    }
    if (tab > 0)
        iuo_sheets->of_settabtooltip(tab, QString());
    if (s.mode != cmode::normal)
        showmark(al_item, true);
}

bool n_explorer::of_isorphan(const u_explorer* auo) const
{
    const int n = of_getobjectindex(auo);
    return n > 0 && slot(n).itemhandle == 0;
}

veto n_explorer::showorphan(int ai_slot)
{
    QPointer<u_explorer> m = slot(ai_slot).object;
    if (!of_islive(m))
        return veto::refuse;
    if (m == iuo_current_explorer) {
        if (itv)
            itv->of_showselected(0);
        return veto::allow;
    }
    {
        const QScopedValueRollback fromtab(ib_fromtabselection, true);
        const QScopedValueRollback busy(m_selecting, m_selecting + 1);
        if (selectionveto() == veto::refuse || !of_islive(m))
            return veto::refuse;
    }
    const int left = itv ? itv->of_selecteditem() : 0;
    if (itv)
        itv->of_showselected(0);
    {
        const sheeteventsuspension quiet(iuo_sheets);
        iuo_sheets->of_selecttab(m);
    }
    {
        const QScopedValueRollback busy(m_selecting, m_selecting + 1);
        activate(m, slot(ai_slot).displayname, 0, left, 0);
    }
    return of_islive(m) && m == iuo_current_explorer ? veto::allow : veto::refuse;
}

} // namespace zemexp
