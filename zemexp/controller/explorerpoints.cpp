#include "explorerpoints_p.h"

#include <zemexp/controller/explorerbusy_p.h>
#include <zemexp/controller/explorerfront_p.h>
#include <zemexp/controller/explorersignals_p.h>
#include <zemexp/controller/moduleslots_p.h>
#include <zemexp/controller/n_explorer.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <memory>

namespace zemexp {

explorerpoints::explorerpoints(n_explorer& explorer, const explorerparts& parts, moduleslots& slots,
                               explorerfront& front, explorersignals& announcer)
    : m_explorer(explorer), m_parts(parts), m_slots(slots), m_front(front), m_announcer(announcer)
{
}

void explorerpoints::changed()
{
    m_front.updatehistorybuttons();
    m_explorer.of_statechanged();
    m_announcer.announce();
}

void explorerpoints::listen(u_explorer* module)
{
    QObject::connect(module, &u_explorer::historypointadded, &m_explorer,
                     [this, module](const QVariantMap& state, const QString& caption) { add(module, state, caption); });
}

void explorerpoints::follow(n_explorer_navigator* nav)
{
    if (nav)
        QObject::connect(nav, &n_explorer_navigator::historypointreached, &m_explorer,
                         [this](int handle, const QVariantMap& state) { hand(handle, state); });
}

int explorerpoints::itemof(const u_explorer* module) const
{
    const int n = m_explorer.of_getobjectindex(module);
    return n > 0 ? m_slots.at(n).itemhandle : 0;
}

int explorerpoints::selecteditemof(const u_explorer* module) const
{
    if (!n_explorer::of_islive(module) || module != m_parts.current || !m_parts.tree)
        return 0;
    const int h = itemof(module);
    return h > 0 && m_parts.tree->of_selecteditem() == h ? h : 0;
}

void explorerpoints::add(u_explorer* module, const QVariantMap& state, const QString& caption)
{
    // The menu text is fixed now: the tab may be renamed later, the place stays what it was.
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    const QString tab = sheets ? sheets->of_gettabtext(sheets->of_getindex(module)) : QString();
    auto point = std::make_shared<historypoint>(historypoint{state, tab + QStringLiteral(" \u203a ") + caption});
    // The item the module stands on as it asks. By the time a waiting point is booked the module
    // may stand on another item (a single-instance module, or one found by its label on another
    // row); the place it described is not there, so the point is not booked.
    const int asked = itemof(module);
    auto book = [this, asked, module = QPointer<u_explorer>(module), point = std::move(point)]() mutable {
        const int h = selecteditemof(module);
        if (h > 0 && h == asked && m_parts.nav && m_parts.nav->of_addpoint(h, std::move(point)))
            changed();
    };
    // A plain booking, at once: the user is where the module says. Not inside a selection or a
    // module call, though: the selection's own entry may not be booked yet, and the point follows it.
    if (m_parts.busy.busy())
        m_parts.busy.later(std::move(book), nullptr, module);
    else
        book();
}

void explorerpoints::hand(int handle, const QVariantMap& state)
{
    // A step between places on one item is booked without a tree selection: nothing else shows it.
    changed();
    // After the step's selection: the module on the item is in front, activated and booked.
    auto handover = [this, handle, state] {
        const QPointer<u_explorer> module = m_parts.current;
        if (!n_explorer::of_islive(module) || selecteditemof(module) != handle)
            return;
        m_parts.busy.run(module, module->nodeid(), "of_gotohistorypoint",
                         [&] { module->of_gotohistorypoint(state); });
    };
    if (m_parts.busy.busy())
        m_parts.busy.later(std::move(handover));
    else
        handover();
}

} // namespace zemexp
