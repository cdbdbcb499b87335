#include "u_sheets_explorer.h"

#include <zemexp/modules/explorerlink.h>
#include <zemexp/framework/n_svc_menu.h>
#include <zemexp/framework/n_svc_mgr.h>
#include <zemexp/framework/str_menuitem.h>
#include <zemexp/modules/u_explorer.h>

namespace zemexp {

struct u_sheets_explorer::Private {
    QPointer<u_explorer> menumodule; // the module whose tab the open menu belongs to
};

u_sheets_explorer::u_sheets_explorer(QWidget* parent) : u_sheets(parent), d(std::make_unique<Private>())
{
    setmaxtabs(20);
    setshowborder(false);
    setallowclosetab(true);
    // The toolbar's Close Module, the title bar's glyph and each tab's own button close modules
    // already; a fourth cross in the corner only crowded the first screen. Hosts may turn it on.
    setshowmenubutton(false);
    setAccessibleName(tr("Module tabs"));
    setAccessibleDescription(tr("The open modules"));
}

u_sheets_explorer::~u_sheets_explorer() = default;

int u_sheets_explorer::ke_selectionchanging(int oldindex, int newindex)
{
    u_sheets::ke_selectionchanging(oldindex, newindex);
    explorerlink* link = of_getlink();
    if (!link)
        return 1;
    return link->ke_tabselectionchanging(oldindex, newindex);
}

void u_sheets_explorer::ke_menuclicked()
{
    // Replaces the base's handling: the menu command closes the current module.
    if (explorerlink* link = of_getlink())
        link->ke_closemodule();
}

void u_sheets_explorer::ke_maxtabsreached()
{
    u_sheets::ke_maxtabsreached();
    if (explorerlink* link = of_getlink())
        link->ke_maxtabsreached();
}

bool u_sheets_explorer::ke_canclosetab(int ai_index)
{
    u_sheets::ke_canclosetab(ai_index);
    explorerlink* link = of_getlink();
    if (!link)
        return false;
    return link->ke_canclosetab(ai_index);
}

void u_sheets_explorer::ke_tabclosed(u_base_container* auo)
{
    u_sheets::ke_tabclosed(auo);
    if (explorerlink* link = of_getlink())
        link->of_moduleclosed(qobject_cast<u_explorer*>(auo));
}

void u_sheets_explorer::ke_tabvanished()
{
    u_sheets::ke_tabvanished();
    if (explorerlink* link = of_getlink())
        link->of_modulevanished();
}

u_base_container* u_sheets_explorer::createcontainer(const QString& as_classname)
{
    u_base_container* made = u_sheets::createcontainer(as_classname);
    if (qobject_cast<u_explorer*>(made) || as_classname == placeholderclass)
        return made;
    qWarning("zemexp: the factory of module class \"%s\" made %s; the placeholder opens instead",
             qPrintable(as_classname), made ? "no module" : "nothing");
    if (made && made->parent() == this)
        delete made; // ours by its parent; anything else belongs to whoever made it
    return u_sheets::createcontainer(placeholderclass);
}

u_explorer* u_sheets_explorer::knownmodule(int ai_index) const
{
    auto* m = qobject_cast<u_explorer*>(of_getobject(ai_index));
    explorerlink* link = of_getlink();
    return (link && link->of_getobjectindex(m) > 0) ? m : nullptr;
}

void u_sheets_explorer::of_closerequested(int ai_index)
{
    u_explorer* m = closethroughexplorer ? knownmodule(ai_index) : nullptr;
    if (!m) {
        u_sheets::of_closerequested(ai_index);
        return;
    }
    if (!ke_canclosetab(ai_index))
        return;
    if (explorerlink* link = of_getlink()) // the question may have outlived the controller
        link->of_closemodule(m);
}

void u_sheets_explorer::of_tabcontextmenu(int ai_index, const QPoint& globalpos)
{
    explorerlink* link = of_getlink();
    if (!tabcontextmenu || !link || of_islocked() || !knownmodule(ai_index))
        return;
    d->menumodule = knownmodule(ai_index);
    const QString index = QString::number(ai_index);
    std::vector<str_menuitem> items(3);
    items[0] = {tr("Close"), index, this, QStringLiteral("ke_tabmenuclose"), {}};
    items[1] = {tr("Close Others"), index, this, QStringLiteral("ke_tabmenucloseothers"), {}};
    items[2] = {tr("Close All Modules"), index, link->of_linkobject(), QStringLiteral("ke_closeallmodules"), {}};
    n_svc_mgr mgr;
    n_svc_menu* menu = nullptr;
    if (mgr.of_loadsvc(menu, QStringLiteral("n_svc_menu")) == 1 &&
        menu->of_createmenu(items, globalpos.x(), globalpos.y()) == 1)
        if (explorerlink* still = of_getlink())
            still->of_addrecentlyclosedmenu(n_svc_menu::of_lastmenu());
}

// Tabs may have moved since the menu opened: the entry acts on the module it was opened for.
void u_sheets_explorer::ke_tabmenuclose(const QString& /*as_index*/)
{
    explorerlink* link = of_getlink();
    if (link && !of_islocked() && d->menumodule && !d->menumodule->of_isclosed())
        link->of_closemodule(d->menumodule);
}

void u_sheets_explorer::ke_tabmenucloseothers(const QString& /*as_index*/)
{
    explorerlink* link = of_getlink();
    if (link && !of_islocked() && d->menumodule && !d->menumodule->of_isclosed())
        link->of_closeothers(d->menumodule);
}

} // namespace zemexp
