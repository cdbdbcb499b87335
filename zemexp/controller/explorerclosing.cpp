#include "explorerclosing_p.h"

#include <zemexp/controller/exploreractions.h>
#include <zemexp/controller/explorerfront_p.h>
#include <zemexp/controller/explorerselection_p.h>
#include <zemexp/controller/explorersessions_p.h>
#include <zemexp/controller/explorersignals_p.h>
#include <zemexp/controller/moduleslots_p.h>
#include <zemexp/controller/n_explorer.h>
#include <zemexp/controller/explorerbusy_p.h>
#include <zemexp/core/veto_p.h>
#include <zemexp/framework/sheetdrawsuspension_p.h>
#include <zemexp/framework/sheeteventsuspension_p.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QScopeGuard>

#include <functional>
#include <utility>

namespace zemexp {

explorerclosing::explorerclosing(n_explorer& explorer, const explorerparts& parts, const bool& forceclose,
                                 moduleslots& slots, explorerselection& selection, explorerfront& front,
                                 explorersessions& sessions, exploreractions& actions, explorersignals& announcer)
    : m_explorer(explorer), m_parts(parts), m_forceclose(forceclose), m_slots(slots), m_selection(selection),
      m_front(front), m_sessions(sessions), m_actions(actions), m_announcer(announcer)
{
}

veto explorerclosing::closequery(u_explorer* m)
{
    if (!n_explorer::of_islive(m))
        return veto::refuse;
    QPointer<u_explorer> guard = m;
    const int answer = m_parts.busy.ask(m, m->nodeid(), "ke_explorer_closequery", -1,
                                        [&] { return m->ke_explorer_closequery(); });
    if (!n_explorer::of_islive(guard))
        return veto::refuse; // gone already: nothing left to close
    m_sessions.closeanswered(m, answer);
    return vetofrommodule(answer);
}

bool explorerclosing::cansimplyclose(explorerbusy& busy, u_explorer* m)
{
    if (!n_explorer::of_islive(m))
        return true;
    return busy.ask(m, m->nodeid(), "ke_canclose", false, [&] { return m->ke_canclose(); });
}

bool explorerclosing::settled() const
{
    return !m_parts.busy.busy();
}

bool explorerclosing::showtoask(u_explorer* m)
{
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    if (sheets->of_getobject(sheets->of_getselectedindex()) == m)
        return true;
    if (m_parts.busy.busy()) {
        // A tab change asked for now would wait and undo whatever the user asks for meanwhile.
        m_explorer.of_refusebusy();
        return false;
    }
    return sheets->of_selecttab(m) == 1;
}

void explorerclosing::closecurrent()
{
    // The controls' way in: locked controls close nothing, whichever control it was.
    if (!m_front.locked())
        m_explorer.ke_closemodule();
}

u_explorer* explorerclosing::target() const
{
    return m_requested ? m_target.data() : m_parts.current.data();
}

void explorerclosing::closetarget()
{
    QPointer<u_explorer> m = target();
    // Close Module proper: the current module (also none, also a refusal) unlocks a locked tree
    // once the event that asked is over; a close of a module behind it leaves the lock alone.
    const bool current = !m_requested || (m && m == m_parts.current);
    m_result = closeone(m, current);
    if (current && m_parts.tree && m_parts.tree->of_islocked()) {
        QMetaObject::invokeMethod(
            &m_explorer, [e = &m_explorer] { e->of_lockcontrols(false); }, Qt::QueuedConnection);
    }
}

int explorerclosing::closeone(u_explorer* module, bool follow)
{
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    QPointer<u_explorer> m = module;
    if (!n_explorer::of_islive(m) || !sheets || m_explorer.of_getobjectindex(m) < 1)
        return -1;
    const bool simple = m == m_parts.current || cansimplyclose(m_parts.busy, m);
    if (n_explorer::of_islive(m) && !simple && !showtoask(m))
        return -1; // it could not be shown, so it is not asked behind the user's back
    const veto answer = closequery(m);
    int result = -1;
    if (answer == veto::allow && n_explorer::of_islive(m)) {
        // The tab of the module that was asked, found through the strip.
        sheets->of_closetab(sheets->of_getindex(m));
        result = 1;
    }
    // The module may have closed or deleted itself while it was asked. The current module's close
    // follows the strip at once; any other close settles as its caller does, unless the module went
    // away by itself.
    if (follow || (result == -1 && !n_explorer::of_islive(m)))
        m_selection.followselectedtab();
    return result;
}

int explorerclosing::closeallexcept(sheetdrawsuspension& nodraw, const u_explorer* keep, int lowestslot)
{
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    for (int n = m_slots.count(); n >= lowestslot; --n) {
        QPointer<u_explorer> m = m_slots.at(n).object;
        if (!n_explorer::of_islive(m) || m == keep)
            continue;
        const bool simple = cansimplyclose(m_parts.busy, m);
        if (!n_explorer::of_islive(m))
            continue; // it went away while it was asked
        if (!simple) {
            // A module is only asked where the user sees it; a current module that refuses to be
            // left stops the whole operation like a refusal.
            m_selection.followselectedtab();
            if (!n_explorer::of_islive(m))
                continue;
            if (!showtoask(m))
                return -1;
            nodraw.resume();
            const veto answer = closequery(m);
            nodraw.suspend();
            if (!n_explorer::of_islive(m))
                continue;
            if (answer == veto::refuse) {
                nodraw.resume();
                return -1;
            }
        }
        // Found through the strip: tab numbers and slot numbers part ways once a middle tab closed.
        // The strip's events are suspended so that not every neighbour is activated on the way;
        // the tree follows the tab left in front once, at the end.
        if (n_explorer::of_islive(m)) {
            const int tab = sheets->of_getindex(m);
            const sheeteventsuspension quiet(sheets);
            if (tab > 0)
                sheets->of_closetab(tab, false);
        }
    }
    return 1;
}

int explorerclosing::closeall()
{
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    if (!sheets)
        return -1;
    sheetdrawsuspension nodraw(sheets); // resumed on every way out
    if (m_forceclose) {
        sheets->of_closealltabs();
        return 1;
    }
    if (closeallexcept(nodraw, nullptr, 2) == -1) {
        m_selection.followselectedtab();
        return -1;
    }
    m_selection.followselectedtab();
    sheets->of_selecttab(1);
    return 1;
}

int explorerclosing::close(u_explorer* module)
{
    QPointer<u_explorer> m = module;
    if (!n_explorer::of_islive(m) || !m_parts.sheets || m_explorer.of_getobjectindex(m) < 1)
        return -1;
    if (m_requested && m_target == m)
        return closeone(m, false); // a descendant's ke_closemodule closing the module it is for
    // Raised for this module, so that a descendant's ke_closemodule sees every close of one module.
    const bool wasrequested = std::exchange(m_requested, true);
    QPointer<u_explorer> wastarget = std::exchange(m_target, m);
    const int wasresult = std::exchange(m_result, -1);
    const auto restore = qScopeGuard([&] {
        m_requested = wasrequested;
        m_target = wastarget;
        m_result = wasresult;
    });
    m_explorer.ke_closemodule();
    return m_result;
}

int explorerclosing::closeothers(u_explorer* module)
{
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    QPointer<u_explorer> keep = module;
    if (!n_explorer::of_islive(keep) || !sheets || m_explorer.of_getobjectindex(keep) < 1)
        return -1;
    sheetdrawsuspension nodraw(sheets);
    if (closeallexcept(nodraw, keep, 1) == -1) {
        m_selection.followselectedtab();
        return -1;
    }
    m_selection.followselectedtab();
    if (n_explorer::of_islive(keep))
        sheets->of_selecttab(keep);
    return 1;
}

int explorerclosing::cleanup()
{
    if (m_explorer.ke_closeallmodules() == -1)
        return -1;
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    if (!sheets)
        return -1;
    QPointer<u_explorer> first = m_slots.count() >= 1 ? m_slots.at(1).object : nullptr;
    if (!m_forceclose && n_explorer::of_islive(first)) {
        // The module in slot 1 gets the same question as the others.
        if (!cansimplyclose(m_parts.busy, first) && n_explorer::of_islive(first)) {
            if (!showtoask(first)) {
                m_selection.followselectedtab();
                return -1;
            }
            if (n_explorer::of_islive(first) && closequery(first) == veto::refuse && n_explorer::of_islive(first)) {
                m_selection.followselectedtab();
                return -1;
            }
        }
        if (n_explorer::of_islive(first))
            sheets->of_closetab(sheets->of_getindex(first), false);
        m_selection.followselectedtab();
        return 1;
    }
    sheets->of_closetab(1, false);
    return 1;
}

void explorerclosing::closed(u_explorer* module)
{
    std::function<void()> announced;
    if (const int n = m_slots.holding(module); n > 0) {
        announced = [e = &m_explorer, c = m_slots.at(n).classname, node = m_slots.at(n).node.value_or(0)] {
            Q_EMIT e->moduleclosed(c, node);
        };
    }
    const auto settle = qScopeGuard([this, &announced] {
        if (announced)
            m_announcer.notify(std::move(announced), true);
    });
    m_actions.of_refresh();
    m_sessions.rememberclosed(module);
    // The slot still holds the closed module until it is reused.
    m_slots.unmarkclosed(module);
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    if (sheets && sheets->of_gettabcount() == 0) {
        m_front.shownothingopen();
        return;
    }
    // Module code run while the tab closed may have moved the strip; quiet closes (close-all) and
    // the shell's own calls into module code settle once, at their end.
    if (sheets && !sheets->of_areeventssuspended() && settled())
        m_selection.followselectedtab();
}

void explorerclosing::vanished()
{
    // A deleted module's item loses its marker, as when its tab is closed.
    m_slots.unmarkvanished();
    // Somebody deleted a module behind the shell's back. Inside a call into module code the shell
    // settles when the code returns; a host that called module code itself (ke_canclosemodule, say)
    // gets the same once its call is over.
    if (settled()) {
        m_selection.followselectedtab();
        return;
    }
    m_selection.followwhenidle();
}

} // namespace zemexp
