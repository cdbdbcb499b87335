#include "explorerrefresh_p.h"

#include <zemexp/controller/explorerfront_p.h>
#include <zemexp/controller/explorerselection_p.h>
#include <zemexp/controller/explorersignals_p.h>
#include <zemexp/controller/moduleslots_p.h>
#include <zemexp/controller/moduletree_p.h>
#include <zemexp/controller/n_explorer.h>
#include <zemexp/controller/explorerbusy_p.h>
#include <zemexp/framework/treeviewitem.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

namespace zemexp {

explorerrefresh::explorerrefresh(n_explorer& explorer, const explorerparts& parts, moduletree& tree, moduleslots& slots,
                                 explorerselection& selection, explorerfront& front, explorersignals& announcer)
    : m_explorer(explorer), m_parts(parts), m_tree(tree), m_slots(slots), m_selection(selection), m_front(front),
      m_announcer(announcer)
{
}

int explorerrefresh::refresh()
{
    const QPointer<u_tv_explorer>& tree = m_parts.tree;
    if (!m_tree.hastable() || !tree)
        return -1;
    if (!m_tree.filled()) {
        fill();
        return 1;
    }
    if (m_parts.busy.busy()) {
        // Asked for while a selection or a module's own code runs (it may be asking the user): done
        // once, when the outermost of those calls is over, however often it was asked for meanwhile.
        m_parts.busy.later([e = &m_explorer] { e->of_refreshmodules(); }, "refresh");
        return 1;
    }
    // Also from an empty tree: the modules orphaned by an empty table find their rows again.
    const place p = readplace();
    m_tree.build();
    restoreplace(p);
    keeporphans(p);
    restoreselection(p);
    m_front.updatehistorybuttons();
    m_selection.followselectedtab();
    announce();
    return 1;
}

void explorerrefresh::fill()
{
    m_tree.build();
    if (m_parts.tree->of_count() > 0)
        m_parts.tree->selectitem(m_parts.tree->of_firsthandle());
    announce();
}

void explorerrefresh::announce()
{
    Q_EMIT m_explorer.statechanged();
    m_announcer.notify([e = &m_explorer] { Q_EMIT e->modulesrefreshed(); }, true);
}

explorerrefresh::place explorerrefresh::readplace() const
{
    const QPointer<u_tv_explorer>& tree = m_parts.tree;
    place p;
    const auto note = [&](int h) {
        if (h > 0 && !p.items.count(h))
            p.items[h] = m_tree.keyofitem(h);
    };
    note(tree->of_selecteditem());
    if (const n_explorer_navigator* nav = m_parts.nav.get()) {
        for (const int h : nav->of_getbacklist())
            note(h);
        for (const int h : nav->of_getforwardlist())
            note(h);
    }
    for (const int h : tree->of_expansionchanges()) {
        treeviewitem item;
        tree->getitem(h, item);
        p.expansion.emplace_back(m_tree.keyofitem(h), item.Expanded);
    }
    for (int n = 1; n <= m_slots.count(); ++n)
        p.modules.push_back(moduleplace(n));
    if (const auto it = p.items.find(tree->of_selecteditem()); it != p.items.end())
        p.selected = it->second;
    return p;
}

rowkey explorerrefresh::moduleplace(int slot) const
{
    const str_module& s = m_slots.at(slot);
    if (!n_explorer::of_islive(s.object))
        return {};
    if (s.itemhandle > 0)
        return m_tree.keyofitem(s.itemhandle);
    for (const auto& [module, key] : m_orphans) {
        if (module == s.object)
            return key;
    }
    return {s.node, 1}; // the row it was opened from
}

void explorerrefresh::rebindmodules(const place& p)
{
    for (int n = 1; n <= m_slots.count(); ++n)
        m_slots.rebind(n, m_tree.itemofkey(p.modules[static_cast<size_t>(n - 1)]));
    // A module last reached through another node's item that is gone (a single-instance module, a
    // shared label) goes back to the row it was opened from, unless another module is bound there.
    for (int n = 1; n <= m_slots.count(); ++n) {
        const str_module& s = m_slots.at(n);
        if (!n_explorer::of_islive(s.object) || s.itemhandle != 0 || !s.node ||
            p.modules[static_cast<size_t>(n - 1)].node == s.node)
            continue;
        if (const int opening = m_tree.itemofnode(*s.node); opening > 0 && !m_slots.moduleofitem(opening))
            m_slots.rebind(n, opening);
    }
}

void explorerrefresh::restoreplace(const place& p)
{
    rebindmodules(p);
    if (m_parts.nav) {
        m_parts.nav->of_maplists(
            [&](int h) {
                const auto it = p.items.find(h);
                return it == p.items.end() ? 0 : m_tree.itemofkey(it->second);
            },
            m_tree.itemofkey(p.selected));
    }
    for (const auto& [key, expanded] : p.expansion) {
        if (const int h = m_tree.itemofkey(key); h > 0)
            m_parts.tree->of_setexpanded(h, expanded);
    }
}

void explorerrefresh::keeporphans(const place& p)
{
    m_orphans.clear();
    for (int n = 1; n <= m_slots.count(); ++n) {
        const str_module& s = m_slots.at(n);
        if (n_explorer::of_islive(s.object) && s.itemhandle == 0)
            m_orphans.emplace_back(s.object, p.modules[static_cast<size_t>(n - 1)]);
    }
}

void explorerrefresh::restoreselection(const place& p)
{
    // Kept quietly when the module in front is still the module of the selected node, or was an
    // orphan in front and has its item again; otherwise the node (or, when it is gone or none was
    // selected, the first item) is selected the usual way, and the module in front may refuse it.
    const QPointer<u_tv_explorer>& tree = m_parts.tree;
    const int front = m_explorer.of_getobjectindex(m_parts.current);
    const int frontitem = front > 0 ? m_slots.at(front).itemhandle : 0;
    int target = m_tree.itemofkey(p.selected);
    if (!p.selected.node)
        target = frontitem; // nothing was selected: the orphan in front may have its item again
    if (target > 0 && frontitem == target) {
        tree->of_showselected(target);
        treeviewitem item;
        tree->getitem(target, item);
        m_front.show(item.Label, item.SelectedPictureIndex);
    } else if (tree->of_count() > 0) {
        tree->selectitem(target > 0 ? target : tree->of_firsthandle());
    }
}

} // namespace zemexp
