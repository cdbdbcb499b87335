#include "moduleopener_p.h"

#include <zemexp/controller/explorerpoints_p.h>
#include <zemexp/controller/explorersessions_p.h>
#include <zemexp/controller/explorersignals_p.h>
#include <zemexp/controller/moduleslots_p.h>
#include <zemexp/controller/moduletree_p.h>
#include <zemexp/controller/n_explorer.h>
#include <zemexp/controller/explorerbusy_p.h>
#include <zemexp/core/modulecall_p.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/core/waitcursor_p.h>
#include <zemexp/framework/sheeteventsuspension_p.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/modules/u_explorer_invalid.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_statusbar_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <optional>

namespace zemexp {

moduleopener::moduleopener(n_explorer& explorer, const explorerparts& parts, moduleslots& slots, const moduletree& tree,
                           explorersessions& sessions, explorersignals& announcer, explorerpoints& points)
    : m_explorer(explorer), m_parts(parts), m_slots(slots), m_tree(tree), m_sessions(sessions), m_announcer(announcer),
      m_points(points)
{
}

u_explorer* moduleopener::open(int item)
{
    if (!m_parts.tree || !m_parts.sheets)
        return nullptr;
    openrequest r = m_tree.request(item);
    if (const int n = m_slots.find(r); n != 0) {
        bringtofront(n, r, true);
        return m_slots.at(n).object;
    }
    return opennew(r);
}

u_explorer* moduleopener::opennew(openrequest& r)
{
    const waitcursor hourglass; // while a new module opens, until it is in front
    bool known = false;
    QPointer<u_explorer> module;
    {
        const explorerbusy::scope factoryandpostopen(m_parts.busy); // module code runs in there
        module = opentab(r, known);
    }
    if (m_explorer.of_getobjectindex(module) < 1)
        return nullptr;
    listen(module); // before its first own code, which may mark it modified already
    const bool initialized = m_parts.busy.run(module, r.node, "ke_explorer_initialize",
                                              [&] { module->of_register(&m_explorer, r.nodevalue.value_or(0)); });
    if (!initialized && n_explorer::of_islive(module)) {
        const sheeteventsuspension quiet(m_parts.sheets); // a failed open moves nothing
        m_parts.sheets->of_closetab(m_parts.sheets->of_getindex(module));
    }
    if (!n_explorer::of_islive(module))
        return nullptr;
    m_sessions.restorepending(module, r.nodevalue.value_or(r.node));
    if (!n_explorer::of_islive(module))
        return nullptr;
    bringtofront(m_explorer.of_getobjectindex(module), r, false);
    if (known) {
        m_explorer.ke_moduleopened(r.classname, r.tabtext);
        m_announcer.notify(
            [e = &m_explorer, module, c = r.classname, t = r.tabtext] { Q_EMIT e->moduleopened(module, c, t); });
    }
    return module;
}

u_explorer* moduleopener::opentab(openrequest& r, bool& known)
{
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    const QPointer<u_statusbar_explorer>& statusbar = m_parts.statusbar;
    if (r.tabtext.isEmpty())
        r.tabtext = r.label;
    known = moduleregistry::of_contains(r.classname);
    std::optional<QString> previousstatus;
    if (statusbar) {
        previousstatus = statusbar->of_gettext(1);
        statusbar->of_settext(1, n_explorer::tr("Opening module %1...").arg(r.tabtext));
    }
    // The slot is recorded before the module's own code runs, so that code already finds it.
    u_base_container* opened = sheets->of_opentab(r.tabtext, known ? r.classname : QStringLiteral("u_explorer_invalid"),
                                                  r.item.SelectedPictureIndex, [&](u_base_container* c) {
                                                      if (r.nodevalue)
                                                          modulecall::of_nodeas(c, *r.nodevalue);
                                                      if (auto* m = qobject_cast<u_explorer*>(c))
                                                          m_slots.record(r, m);
                                                  });
    auto* module = qobject_cast<u_explorer*>(opened);
    if (known && module && r.classname != u_sheets_explorer::placeholderclass && qobject_cast<u_explorer_invalid*>(module))
        known = false; // its factory failed: the placeholder stands in, as for a missing class
    if (opened && !module)
        sheets->of_closetab(sheets->of_getindex(opened)); // not a module: nothing the shell can drive
    if (!module && statusbar && previousstatus)
        statusbar->of_settext(1, *previousstatus); // nothing is recorded: the previous module stays current
    return module;
}

void moduleopener::listen(u_explorer* module)
{
    QObject::connect(module, &u_explorer::modifiedset, &m_explorer, [e = &m_explorer, module](bool modified) {
        // The module is alive while it emits; ke_canclose below may close it.
        e->of_setmode(module, modified ? cmode::edit : cmode::normal);
        if (e->of_getcurrentmodule() == module)
            e->of_refreshclosestate();
        e->of_statechanged();
    });
    m_points.listen(module);
}

void moduleopener::bringtofront(int slot, const openrequest& r, bool reused)
{
    {
        const sheeteventsuspension quiet(m_parts.sheets);
        m_parts.sheets->of_selecttab(m_slots.at(slot).object);
    }
    // A module reached through another item (single-instance, or a shared label) takes its marker
    // along: only the item that names the module shows its mode.
    str_module& s = m_slots.at(slot);
    if (reused && s.itemhandle != r.item.ItemHandle && s.mode != cmode::normal)
        m_slots.showmark(s.itemhandle, false);
    s.itemhandle = r.item.ItemHandle;
}

} // namespace zemexp
