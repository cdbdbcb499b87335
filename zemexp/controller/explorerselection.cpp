#include "explorerselection_p.h"

#include <zemexp/controller/explorerfront_p.h>
#include <zemexp/controller/explorersignals_p.h>
#include <zemexp/controller/moduleslots_p.h>
#include <zemexp/controller/moduletree_p.h>
#include <zemexp/controller/n_explorer.h>
#include <zemexp/controller/explorerbusy_p.h>
#include <zemexp/core/veto_p.h>
#include <zemexp/framework/sheeteventsuspension_p.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QScopeGuard>
#include <QScopedValueRollback>

#include <optional>
#include <utility>
#include <vector>

namespace zemexp {

explorerselection::explorerselection(n_explorer& explorer, const explorerparts& parts, bool& fromtab, moduleslots& slots,
                                     const moduletree& tree, explorerfront& front, explorersignals& announcer)
    : m_explorer(explorer), m_parts(parts), m_fromtab(fromtab), m_slots(slots), m_tree(tree), m_front(front),
      m_announcer(announcer)
{
}

int explorerselection::changing(int newhandle)
{
    if (m_parts.busy.busy()) {
        // Asked for from inside the selection being processed (a module event): it runs once this
        // one has completed, through the whole protocol.
        queue(newhandle);
        return treeanswer(veto::refuse);
    }
    const explorerbusy::scope busy(m_parts.busy);
    return treeanswer(selectionveto());
}

veto explorerselection::selectionveto()
{
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    if (!m_fromtab && sheets && sheets->of_gettabcount() >= sheets->maxtabs()) {
        m_explorer.ke_maxtabsreached();
        return veto::refuse;
    }
    // Past the limit test, nothing that follows counts as the tab click any more.
    const QScopedValueRollback nottab(m_fromtab, false);
    QPointer<u_explorer> m = m_parts.current;
    if (!n_explorer::of_islive(m))
        return veto::allow;
    const int answer = m_parts.busy.ask(m, m->nodeid(), "ke_explorer_selectionchanging", -1,
                                        [&] { return m->ke_explorer_selectionchanging(); });
    // A module that went away while it was asked cannot hold the user.
    return n_explorer::of_islive(m) ? vetofrommodule(answer) : veto::allow;
}

void explorerselection::queue(int handle)
{
    // Each request waits in its own place, so that it runs in order with the other requests that
    // wait (a step through the history, a tab click). A handle of a tree rebuilt meanwhile names
    // nothing and is dropped by the tree.
    m_parts.busy.later(
        [this, handle, fromtab = m_fromtab] {
            if (!m_parts.tree)
                return;
            const QScopedValueRollback tab(m_fromtab, fromtab);
            m_parts.tree->selectitem(handle);
        },
        nullptr, m_parts.tree);
}

void explorerselection::changed(int oldhandle, int newhandle)
{
    const QPointer<u_tv_explorer>& tree = m_parts.tree;
    if (!tree)
        return;
    {
        const QScopedValueRollback nottab(m_fromtab, false);
        const explorerbusy::scope busy(m_parts.busy);
        treeviewitem item;
        tree->getitem(newhandle, item);
        QPointer<u_explorer> module = m_explorer.of_openmodule(newhandle);
        if (!module) {
            // Nothing was opened: the tree goes back to where it was and nothing is booked.
            tree->of_revertselection(oldhandle);
        } else {
            activate(module, item.Label, item.SelectedPictureIndex, oldhandle, newhandle);
            if (!n_explorer::of_islive(module) && tree->of_selecteditem() == newhandle)
                tree->of_revertselection(oldhandle); // gone while it was activated: as a failed open
        }
    }
    // Module code may have closed or deleted modules on the way.
    followselectedtab();
}

void explorerselection::activate(QPointer<u_explorer> module, const QString& label, int picture, int oldhandle,
                                 int newhandle)
{
    QPointer<u_explorer>& current = m_parts.current;
    const QPointer<u_explorer> previous = current;
    m_parts.busy.run(module, module->nodeid(), "ke_explorer_activate", [&] { module->ke_explorer_activate(); });
    if (!n_explorer::of_islive(module))
        return;
    current = module;
    if (const int n = m_explorer.of_getobjectindex(module); n > 0)
        m_slots.showmark(m_slots.at(n).itemhandle, m_slots.at(n).mode != cmode::normal); // the recorded mode, applied again
    // The step is booked inside show(), before the module is asked for its status text; one that
    // goes away after that leaves no entry all the same.
    struct lists {
        std::vector<historyentry> back, forward;
        historyentry current;
    };
    std::optional<lists> unbooked;
    m_front.show(label, picture, [&] {
        if (!m_parts.nav || oldhandle == newhandle)
            return;
        unbooked.emplace(lists{m_parts.nav->of_getbackentries(), m_parts.nav->of_getforwardentries(),
                               m_parts.nav->of_getcurrententry()});
        m_parts.nav->of_selectionchanged(oldhandle, newhandle);
    });
    if (!n_explorer::of_islive(module)) {
        // It went away on the way: the one before is still in charge, if it is still there.
        current = n_explorer::of_islive(previous) ? previous : QPointer<u_explorer>();
        if (unbooked && m_parts.nav) {
            m_parts.nav->of_restoreentries(std::move(unbooked->back), std::move(unbooked->forward),
                                           std::move(unbooked->current));
            m_front.updatehistorybuttons();
        }
        return;
    }
    Q_EMIT m_explorer.statechanged();
}

int explorerselection::tabchanging(int newindex)
{
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    if (!sheets || !m_parts.tree)
        return 1;
    u_base_container* const page = sheets->of_getobject(newindex);
    if (page && page->of_isclosed())
        return stripanswer(veto::refuse); // on its way out: nothing to bring forward
    const int n = m_explorer.of_getobjectindex(page);
    if (n < 1)
        return 1;
    if (m_parts.busy.busy()) {
        const u_base_container* shown = sheets->of_getobject(sheets->of_getselectedindex());
        if (shown && shown->of_isclosed()) {
            // Not a click: the strip moves off a tab that is closing. The shell follows the strip
            // once idle, as it then stands, so that nothing asked for meanwhile is undone.
            followwhenidle();
        } else {
            // Asked for again, through the whole protocol, once the outermost call is over.
            waitfortab(page);
        }
        return stripanswer(veto::refuse);
    }
    if (m_slots.at(n).itemhandle == 0)
        return stripanswer(showorphan(n));
    QPointer<u_explorer> target = m_slots.at(n).object;
    const QScopedValueRollback fromtab(m_fromtab, true);
    const bool selected = m_parts.tree->selectitem(m_slots.at(n).itemhandle) == 1;
    // Module code on the way may have closed or replaced the module asked for.
    return stripanswer(selected && n_explorer::of_islive(target) && target == m_parts.current ? veto::allow
                                                                                              : veto::refuse);
}

void explorerselection::waitfortab(u_base_container* page)
{
    m_parts.busy.later(
        [this, target = QPointer<u_base_container>(page)] {
            const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
            if (!target || !sheets)
                return;
            // A tab in front already (the shell followed the strip after a close) asks nothing of
            // the strip: only the module behind it has to come forward.
            if (sheets->of_getobject(sheets->of_getselectedindex()) == target)
                followselectedtab();
            else
                sheets->of_selecttab(target.data());
        },
        nullptr, page);
}

veto explorerselection::showorphan(int slot)
{
    QPointer<u_explorer> m = m_slots.at(slot).object;
    const QPointer<u_tv_explorer>& tree = m_parts.tree;
    if (!n_explorer::of_islive(m))
        return veto::refuse;
    if (m == m_parts.current) {
        if (tree)
            tree->of_showselected(0);
        return veto::allow;
    }
    {
        const QScopedValueRollback fromtab(m_fromtab, true);
        const explorerbusy::scope busy(m_parts.busy);
        if (selectionveto() == veto::refuse || !n_explorer::of_islive(m))
            return veto::refuse;
    }
    const int left = tree ? tree->of_selecteditem() : 0;
    if (tree)
        tree->of_showselected(0);
    {
        const sheeteventsuspension quiet(m_parts.sheets);
        m_parts.sheets->of_selecttab(m);
    }
    {
        const explorerbusy::scope busy(m_parts.busy);
        activate(m, m_slots.at(slot).displayname, 0, left, 0);
    }
    return n_explorer::of_islive(m) && m == m_parts.current ? veto::allow : veto::refuse;
}

void explorerselection::followwhenidle()
{
    m_parts.busy.later([this] { followselectedtab(); }, "follow");
}

void explorerselection::followselectedtab()
{
    const auto settled = qScopeGuard([this] { m_announcer.announce(); });
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    const QPointer<u_tv_explorer>& tree = m_parts.tree;
    const QPointer<u_explorer>& current = m_parts.current;
    if (!sheets)
        return;
    if (sheets->of_gettabcount() < 1) {
        if (current || (tree && tree->of_selecteditem() != 0 && m_tree.filled()))
            m_front.shownothingopen();
        return;
    }
    const int shown = sheets->of_getselectedindex();
    QPointer<u_explorer> front = qobject_cast<u_explorer*>(sheets->of_getobject(shown));
    if (front != current.data() || !n_explorer::of_islive(current)) {
        if (m_parts.busy.busy()) {
            // Module code is running: the strip is followed once it has returned, as the strip then
            // stands. A step decided now would undo what the user asked for meanwhile.
            followwhenidle();
            return;
        }
        const int n = n_explorer::of_islive(front) ? m_explorer.of_getobjectindex(front) : -1;
        const int h = n > 0 ? m_slots.at(n).itemhandle : 0;
        if (tree && h > 0 && tree->of_selecteditem() == h) {
            // The tree is on its item already: only the activation is missing.
            treeviewitem item;
            tree->getitem(h, item);
            activate(front, item.Label, item.SelectedPictureIndex, h, h);
        } else {
            m_explorer.ke_tabselectionchanging(shown, shown);
        }
        if (!sheets || !n_explorer::of_islive(current) || sheets->of_getobject(sheets->of_getselectedindex()) == current)
            return;
        // The module in charge refused to be left: its own tab comes back to the front.
        const sheeteventsuspension quiet(sheets);
        sheets->of_selecttab(current.data());
    }
    // The module in front is the current one: the tree shows its item.
    const int n = m_explorer.of_getobjectindex(current);
    if (tree && n > 0 && tree->of_selecteditem() != m_slots.at(n).itemhandle)
        tree->of_showselected(m_slots.at(n).itemhandle);
}

} // namespace zemexp
