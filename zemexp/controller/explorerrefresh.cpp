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
    if (!m_tree.filled() || tree->of_count() == 0) {
        fill();
        return 1;
    }
    if (m_parts.busy.busy()) {
        // Asked for while a selection or a module's own code runs (it may be asking the user): done
        // once, when the outermost of those calls is over, however often it was asked for meanwhile.
        m_parts.busy.later([e = &m_explorer] { e->of_refreshmodules(); }, "refresh");
        return 1;
    }
    const place p = readplace();
    m_tree.build();
    restoreplace(p);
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

explorerrefresh::place explorerrefresh::readplace()
{
    const QPointer<u_tv_explorer>& tree = m_parts.tree;
    place p;
    const auto note = [&](int h) {
        if (h > 0 && !p.nodes.count(h))
            p.nodes[h] = m_tree.nodeofitem(h);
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
        p.expansion.emplace_back(m_tree.nodeofitem(h), item.Expanded);
    }
    for (int n = 1; n <= m_slots.count(); ++n) {
        str_module& s = m_slots.at(n);
        if (n_explorer::of_islive(s.object) && s.itemhandle > 0)
            s.node = m_tree.nodeofitem(s.itemhandle); // orphans keep the node they had
    }
    if (const auto it = p.nodes.find(tree->of_selecteditem()); it != p.nodes.end())
        p.selected = it->second;
    return p;
}

int explorerrefresh::itemof(const nodekey& node) const
{
    return node ? m_tree.itemofnode(*node) : 0;
}

void explorerrefresh::restoreplace(const place& p)
{
    for (int n = 1; n <= m_slots.count(); ++n)
        m_slots.rebind(n, itemof(m_slots.at(n).node));
    if (m_parts.nav) {
        m_parts.nav->of_maplists(
            [&](int h) {
                const auto it = p.nodes.find(h);
                return it == p.nodes.end() ? 0 : itemof(it->second);
            },
            itemof(p.selected));
    }
    for (const auto& [node, expanded] : p.expansion) {
        if (const int h = itemof(node); h > 0)
            m_parts.tree->of_setexpanded(h, expanded);
    }
}

void explorerrefresh::restoreselection(const place& p)
{
    // Kept quietly when the module in front is still the module of the selected node; otherwise
    // the node (or, when it is gone or none was selected, the first item) is selected the usual
    // way, and the module in front may refuse it.
    const QPointer<u_tv_explorer>& tree = m_parts.tree;
    const int target = itemof(p.selected);
    const int front = m_explorer.of_getobjectindex(m_parts.current);
    if (target > 0 && front > 0 && m_slots.at(front).itemhandle == target) {
        tree->of_showselected(target);
        treeviewitem item;
        tree->getitem(target, item);
        m_front.show(item.Label, item.SelectedPictureIndex);
    } else if (tree->of_count() > 0) {
        tree->selectitem(target > 0 ? target : tree->of_firsthandle());
    }
}

} // namespace zemexp
