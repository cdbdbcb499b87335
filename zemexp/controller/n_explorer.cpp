/*
 * Connects the panes of an explorer window (tree, tab strip, toolbar, splitter, title bar, status
 * bar) with the modules opened in it. The panes are registered first, then a module table is set
 * and the tree populated; from then on the panes' events arrive in the ke_ methods. Nearly all the
 * work is passed on to the collaborators in Private, which work on this object's own members, so
 * panes, module list and current module are shared state. Calls that may meet a module still
 * running its own code go through the busy object, which runs, delays or refuses them.
 */
#include "n_explorer.h"

#include <zemexp/controller/expansiontracker_p.h>
#include <zemexp/controller/exploreractions.h>
#include <zemexp/controller/explorerclosing_p.h>
#include <zemexp/controller/explorerfront_p.h>
#include <zemexp/controller/explorerbusy_p.h>
#include <zemexp/controller/explorerparts_p.h>
#include <zemexp/controller/explorerpoints_p.h>
#include <zemexp/controller/explorerquickopen_p.h>
#include <zemexp/controller/explorerrefresh_p.h>
#include <zemexp/controller/explorerselection_p.h>
#include <zemexp/controller/explorersessions_p.h>
#include <zemexp/controller/explorersignals_p.h>
#include <zemexp/controller/moduleopener_p.h>
#include <zemexp/controller/moduleslots_p.h>
#include <zemexp/controller/moduletree_p.h>
#include <zemexp/core/messagebox.h>
#include <zemexp/core/modulecall_p.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/framework/n_imagelist.h>
#include <zemexp/framework/n_svc_isempty.h>
#include <zemexp/framework/n_svc_menu.h>
#include <zemexp/framework/n_svc_mgr.h>
#include <zemexp/framework/str_menuitem.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_border_explorer.h>
#include <zemexp/panes/u_dwtb_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_splitcontainer_explorer.h>
#include <zemexp/panes/u_statusbar_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QApplication>

namespace zemexp {

// The controller forwards to these; each gets the members and collaborators its job needs. They are
// built in the order they depend on each other, and go (with `d`) before the protected members they
// refer to.
struct n_explorer::Private {
    // Runs while n_explorer's own d is still unset, so a collaborator's constructor must not call
    // back into controller methods that use d.
    explicit Private(n_explorer& q);

    explorerbusy busy; // before the parts, which refer to it
    explorerparts parts;
    std::unique_ptr<exploreractions> actions;
    std::unique_ptr<explorerquickopen> quickopen; // while a tab strip is registered
    bool shortcutsenabled = true;
    QMetaObject::Connection treeentered; // Enter on the registered tree
    std::unique_ptr<moduletree> tree;
    std::unique_ptr<moduleslots> modules;
    std::unique_ptr<explorersignals> announcer;
    std::unique_ptr<explorerfront> front;
    std::unique_ptr<explorerselection> selection;
    std::unique_ptr<expansiontracker> expansion;
    std::unique_ptr<explorersessions> sessions;
    std::unique_ptr<explorerpoints> points;
    std::unique_ptr<moduleopener> opener;
    std::unique_ptr<explorerclosing> closing;
    std::unique_ptr<explorerrefresh> refresh;
};

// Members are initialised in the order the struct declares them, whatever the order of this list.
// Moving a field up there could dereference a collaborator that is still null: modules needs
// *tree, selection needs *modules and *front, and opener needs *sessions and *points. The table
// and slot objects keep references to the controller's members, so a pane registered later reaches
// them without being passed on again.
n_explorer::Private::Private(n_explorer& q)
    : busy(q), parts{q.itv,       q.iuo_sheets,    q.iuo_dwtoolbar, q.iuo_splitter,
                     q.iuo_title, q.iuo_statusbar, q.inv_nav,       q.iuo_current_explorer,
                     busy},
      actions(std::make_unique<exploreractions>(&q)), tree(std::make_unique<moduletree>(q.ids_modules, q.itv)),
      modules(std::make_unique<moduleslots>(q.istr_modules, q.itv, q.iuo_sheets, *tree)),
      announcer(std::make_unique<explorersignals>(q, parts)),
      front(std::make_unique<explorerfront>(q, parts, *actions, *announcer)),
      selection(std::make_unique<explorerselection>(q, parts, q.ib_fromtabselection, *modules, *tree, *front, *announcer)),
      expansion(std::make_unique<expansiontracker>(q, q.itv)),
      sessions(std::make_unique<explorersessions>(q, parts, q.ib_fromtabselection, *modules, *tree, *expansion,
                                                  *selection, *front)),
      points(std::make_unique<explorerpoints>(q, parts, *modules, *front, *announcer)),
      opener(std::make_unique<moduleopener>(q, parts, *modules, *tree, *sessions, *announcer, *points)),
      closing(std::make_unique<explorerclosing>(q, parts, q.force_close, *modules, *selection, *front, *sessions,
                                                *actions, *announcer)),
      refresh(std::make_unique<explorerrefresh>(q, parts, *tree, *modules, *selection, *front, *announcer))
{
}

n_explorer::n_explorer(const QString& as_moduledatastore, QObject* parent)
    : n_svc_base(parent), moduledatastore(as_moduledatastore), d(std::make_unique<Private>(*this))
{
    // An empty name leaves the controller without a table; of_populatemodules then returns -1
    // until of_setmodules has supplied one.
    n_svc_mgr mgr;
    n_svc_isempty* check = nullptr;
    if (mgr.of_loadsvc(check, QStringLiteral("n_svc_isempty")) == 1 && !check->of_isempty(moduledatastore))
        of_setmodules(moduledatastore);
    d->actions->of_refresh();
}

n_explorer::~n_explorer()
{
    // Closes no modules and asks none; only the history goes with the controller.
    inv_nav.reset();
}

// ---------------------------------------------------------------------------------------------
// Desktop conventions

void n_explorer::of_setshortcutsenabled(bool ab_enabled)
{
    d->shortcutsenabled = ab_enabled;
    d->actions->of_setshortcutsenabled(ab_enabled);
}

bool n_explorer::of_shortcutsenabled() const
{
    return d->shortcutsenabled;
}

exploreractions* n_explorer::of_getactions() const
{
    return d->actions.get();
}

QAction* n_explorer::of_getaction(const QString& as_name) const
{
    return d->actions->of_action(as_name);
}

void n_explorer::of_setdisableupattoplevel(bool ab_disable)
{
    d->front->setdisableupattoplevel(ab_disable);
}

bool n_explorer::of_disableupattoplevel() const
{
    return d->front->disableupattoplevel();
}

explorerquickopen* n_explorer::of_getquickopen() const
{
    return d->quickopen.get();
}

void n_explorer::of_cyclefocus(bool ab_forward)
{
    // The ring is rebuilt on each call, in the order tree, tabs, module, so a pane that is missing
    // or can't take the focus at the moment is simply not in it.
    std::vector<QWidget*> stops;
    if (itv && itv->of_canfocus())
        stops.push_back(itv);
    if (QWidget* tabs = iuo_sheets ? iuo_sheets->of_focuswidget() : nullptr)
        stops.push_back(tabs);
    if (of_islive(iuo_current_explorer))
        stops.push_back(iuo_current_explorer);
    if (stops.empty())
        return;
    const QWidget* focus = QApplication::focusWidget();
    int at = -1;
    for (size_t i = 0; i < stops.size(); ++i) {
        // The focus usually sits on a child widget inside a pane, so an ancestor counts as the
        // place in the ring too.
        if (focus && (focus == stops[i] || stops[i]->isAncestorOf(focus)))
            at = static_cast<int>(i);
    }
    const int n = static_cast<int>(stops.size());
    // Adding n - 1 steps back without going negative: with three stops, backwards from 0 gives (0
    // + 2) % 3 = 2, and forwards from 2 gives 0. When the focus is outside the ring, forwards
    // starts at the first stop and backwards at the last.
    const int next = at < 0 ? (ab_forward ? 0 : n - 1) : (at + (ab_forward ? 1 : n - 1)) % n;
    // The module is not focused directly, because of_focuscurrentmodule also sends it
    // ke_explorer_gotfocus.
    if (stops[static_cast<size_t>(next)] == iuo_current_explorer)
        of_focuscurrentmodule();
    else
        stops[static_cast<size_t>(next)]->setFocus(ab_forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool n_explorer::of_islive(const u_explorer* auo)
{
    // A closed module's object can outlive its closing, and its slot keeps it until reused, so a
    // pointer that isn't null is not enough to go by.
    return auo && !auo->of_isclosed();
}

bool n_explorer::of_isbusy() const
{
    return d->busy.busy();
}

void n_explorer::of_whenidle(QObject* context, std::function<void()> work)
{
    d->busy.whenidle(std::move(work), nullptr, context);
}

void n_explorer::of_refusebusy()
{
    // Nothing is queued here: the user has to repeat the command. Without a status bar the refusal
    // goes unseen.
    if (iuo_statusbar)
        iuo_statusbar->of_settext(1, tr("A module has not finished yet; try again when it has"));
}

// ---------------------------------------------------------------------------------------------
// Registration

void n_explorer::of_register(u_tv_explorer* atv, u_sheets_explorer* auo_sheets)
{
    of_registertreeview(atv);
    of_registersheets(auo_sheets);
}

void n_explorer::of_register(u_tv_explorer* atv, u_sheets_explorer* auo_sheets, u_splitcontainer_explorer* auo_splitter)
{
    of_registertreeview(atv);
    of_registersheets(auo_sheets);
    of_registersplitter(auo_splitter);
}

void n_explorer::of_register(u_tv_explorer* atv, u_sheets_explorer* auo_sheets, u_dwtb_explorer* auo_toolbar,
                             u_splitcontainer_explorer* auo_splitter)
{
    of_registertreeview(atv);
    of_registersheets(auo_sheets);
    of_registertoolbar(auo_toolbar);
    of_registersplitter(auo_splitter);
}

void n_explorer::of_register(u_tv_explorer* atv, u_sheets_explorer* auo_sheets, u_dwtb_explorer* auo_toolbar,
                             u_splitcontainer_explorer* auo_splitter, u_border_explorer* auo_titlebar)
{
    of_register(atv, auo_sheets, auo_toolbar, auo_splitter);
    of_registertitlebar(auo_titlebar);
}

void n_explorer::of_register(u_tv_explorer* atv, u_sheets_explorer* auo_sheets, u_dwtb_explorer* auo_toolbar,
                             u_splitcontainer_explorer* auo_splitter, u_border_explorer* auo_titlebar,
                             u_statusbar_explorer* auo_statusbar)
{
    // The order matters: tabs and title bar take the tree's image list, the history binds to the
    // tree, the splitter sets the Folders button.
    of_register(atv, auo_sheets, auo_toolbar, auo_splitter, auo_titlebar);
    of_registerstatusbar(auo_statusbar);
}

void n_explorer::of_registertreeview(u_tv_explorer* atv)
{
    itv = atv;
    // This and the disconnect come before the null check, so they also take effect when the tree
    // is unregistered with nullptr. Without the disconnect, registering the same tree twice would
    // handle each Enter twice.
    d->expansion->track();
    disconnect(d->treeentered);
    if (!itv)
        return;
    itv->of_setexplorer(this);
    itv->of_setmarker(marker);
    // Walking the tree with the keys keeps the focus there; Enter takes it into the module in front
    // (a double-click too), waiting like F6 while a module has not finished.
    d->treeentered = connect(itv, &QAbstractItemView::activated, this, [this] {
        d->busy.whenidle([this] { of_focuscurrentmodule(); }, nullptr, this);
    });
    // Serves the panes registered before the tree; a tab strip or title bar registered afterwards
    // fetches the image list itself.
    if (const n_imagelist* list = itv->imagelist()) {
        if (iuo_title)
            iuo_title->of_setheaderimagelist(list->name);
        if (iuo_sheets)
            iuo_sheets->of_setimagelist(list->name);
    }
}

void n_explorer::of_registersheets(u_sheets_explorer* auo_sheets)
{
    iuo_sheets = auo_sheets;
    // Quick open is built on one strip, so it goes before the new strip is looked at; registering
    // nullptr leaves none.
    d->quickopen.reset();
    // The strip is always visible, so shortcuts anchored there work anywhere in its window.
    d->actions->of_setanchor(iuo_sheets);
    if (!iuo_sheets)
        return;
    d->quickopen = std::make_unique<explorerquickopen>(this, iuo_sheets);
    iuo_sheets->of_setexplorer(this);
    if (itv && itv->imagelist())
        iuo_sheets->of_setimagelist(itv->imagelist()->name);
}

void n_explorer::of_registertoolbar(u_dwtb_explorer* auo_toolbar)
{
    iuo_dwtoolbar = auo_toolbar;
    d->actions->of_settoolbar(iuo_dwtoolbar);
    if (!iuo_dwtoolbar)
        return;
    iuo_dwtoolbar->of_setexplorer(this);
    // A new toolbar starts an empty history, and the one before is destroyed with its steps. It is
    // bound to whatever tree is registered at this moment, so the tree has to come first.
    // Registering nullptr returns above and leaves the existing history alone.
    inv_nav = std::make_unique<n_explorer_navigator>();
    inv_nav->of_register(itv);
    inv_nav->of_setmaxlist(maxlist);
    d->points->follow(inv_nav.get());
}

void n_explorer::of_registersplitter(u_splitcontainer_explorer* auo_splitter)
{
    iuo_splitter = auo_splitter;
    if (!iuo_splitter)
        return;
    iuo_splitter->of_setexplorer(this);
    // Part 0 is the state in which the tree pane shows, the same value of_showtreepane sets, so
    // button and splitter agree from the start. This needs the toolbar to be registered already.
    if (iuo_dwtoolbar)
        iuo_dwtoolbar->of_buttoncheck(folder_button, iuo_splitter->showpart() == 0);
}

void n_explorer::of_registertitlebar(u_border_explorer* auo_titlebar)
{
    iuo_title = auo_titlebar;
    if (!iuo_title)
        return;
    iuo_title->of_setexplorer(this);
    if (itv && itv->imagelist())
        iuo_title->of_setheaderimagelist(itv->imagelist()->name);
}

void n_explorer::of_registerstatusbar(u_statusbar_explorer* auo_statusbar)
{
    iuo_statusbar = auo_statusbar;
    if (iuo_statusbar)
        iuo_statusbar->of_setexplorer(this);
}

// Null before a tree is registered and again after the widget is destroyed, since itv is a guarded
// pointer; callers check it each time.
u_tv_explorer* n_explorer::of_getexplorertreeview() const
{
    return itv;
}
u_sheets_explorer* n_explorer::of_getexplorersheets() const
{
    return iuo_sheets;
}
u_dwtb_explorer* n_explorer::of_getexplorertoolbar() const
{
    return iuo_dwtoolbar;
}
u_splitcontainer_explorer* n_explorer::of_getexplorersplitter() const
{
    return iuo_splitter;
}
u_border_explorer* n_explorer::of_getexplorertitle() const
{
    return iuo_title;
}
u_statusbar_explorer* n_explorer::of_getexplorerstatusbar() const
{
    return iuo_statusbar;
}

u_svc_tv* n_explorer::of_gettree() const
{
    return itv;
}
u_statusbar* n_explorer::of_getstatusbar() const
{
    return iuo_statusbar;
}

QString n_explorer::of_getopenclass(const u_explorer* auo) const
{
    // An unknown or closed module has index -1, for which of_getslot returns nullptr, so the
    // caller gets a null string.
    const str_module* s = of_getslot(of_getobjectindex(auo));
    return s ? s->classname : QString();
}

QMetaObject::Connection n_explorer::of_onmodulesrefreshed(QObject* receiver, std::function<void()> slot)
{
    return connect(this, &n_explorer::modulesrefreshed, receiver, std::move(slot));
}

u_explorer* n_explorer::of_getcurrentmodule() const
{
    return iuo_current_explorer;
}

const str_module* n_explorer::of_getslot(int ai_slot) const
{
    // The pointer leads straight into the module list. Opening a module may append a slot and move
    // the list in memory, so don't keep the pointer across an open.
    return d->modules->get(ai_slot);
}

// ---------------------------------------------------------------------------------------------
// The module table and the tree

void n_explorer::of_setmodules(const n_svc_ds& ads)
{
    // Changes the table only. The tree keeps its items, and they keep resolving against the table
    // they were built from, until the modules are populated or refreshed.
    d->tree->settable(ads);
}

void n_explorer::of_setmodules(const QString& ads)
{
    d->tree->settable(ads);
}

int n_explorer::of_populatemodules()
{
    // The table is also missing after of_setmodules was given a definition that failed to load.
    if (!ids_modules || !itv)
        return -1;
    // A filled tree is refreshed: the user keeps their place. The first fill selects the first item
    // (handles continue across refills and are never reused).
    return of_refreshmodules();
}

int n_explorer::of_refreshmodules()
{
    return d->refresh->refresh();
}

bool n_explorer::of_isorphan(const u_explorer* auo) const
{
    // A module that isn't open has index -1 and is no orphan. Handle 0 is what moduleslots::rebind
    // stores when the module's item is gone or names another class.
    const int n = of_getobjectindex(auo);
    return n > 0 && d->modules->at(n).itemhandle == 0;
}

QString n_explorer::of_getclassnamefromnode(int nodeid) const
{
    return d->tree->classnamefromnode(nodeid);
}

QString n_explorer::of_getclassnamefromnode(nodeidtype adb_nodeid) const
{
    return d->tree->classnamefromnode(adb_nodeid);
}

int n_explorer::of_getitemofnode(nodeidtype adb_nodeid) const
{
    return d->tree->itemofnode(adb_nodeid);
}

std::optional<nodeidtype> n_explorer::of_getnodeofitem(int al_handle) const
{
    return d->tree->nodeofitem(al_handle);
}

QString n_explorer::of_getclassofitem(int al_handle) const
{
    return d->tree->classofitem(al_handle);
}

std::vector<int> n_explorer::of_getchilditems(int al_handle) const
{
    return d->tree->childitems(al_handle);
}

u_explorer* n_explorer::of_getmoduleofnode(nodeidtype adb_nodeid) const
{
    // Looks at the first row of the node only, so where ids repeat, a module standing on a later
    // row's item is not found. A node without an item gives 0, for which moduleofitem returns
    // nullptr.
    return d->modules->moduleofitem(of_getitemofnode(adb_nodeid));
}

// ---------------------------------------------------------------------------------------------
// Opening modules

u_explorer* n_explorer::of_openmodule(int al_itemhandle)
{
    return d->opener->open(al_itemhandle);
}

int n_explorer::of_getobjectindex(const QObject* ado) const
{
    return d->modules->indexof(ado);
}

int n_explorer::of_getavailableindex() const
{
    return d->modules->available();
}

// Does nothing here. moduleopener::opennew calls it once the new module is in front, just before
// it hands the moduleopened signal to the announcer, and skips both when a placeholder stands in
// for the class.
void n_explorer::ke_moduleopened(const QString& /*as_classname*/, const QString& /*as_title*/) {}

// ---------------------------------------------------------------------------------------------
// Tree selection and activation

void n_explorer::ke_maxtabsreached()
{
    // Only tells the user; it closes no module to make room.
    messageboxrequest r;
    r.title = tr("Warning");
    r.text = tr("There are too many open modules. To conserve on memory, please close active modules.");
    r.icon = QMessageBox::Warning;
    r.buttons = QMessageBox::Ok;
    messagebox::of_show(itv, r); // a box parented to a pane is centred on its window
}

bool n_explorer::ke_canclosemodule()
{
    // A guarded copy: it stays on the same module if the current one changes during the check, and
    // becomes null if that module is destroyed.
    QPointer<u_explorer> m = iuo_current_explorer;
    return explorerclosing::cansimplyclose(d->busy, m);
}

int n_explorer::ke_tvselectionchanging(int /*oldhandle*/, int newhandle)
{
    return d->selection->changing(newhandle);
}

void n_explorer::ke_tvselectionchanged(int oldhandle, int newhandle)
{
    d->selection->changed(oldhandle, newhandle);
}

// ---------------------------------------------------------------------------------------------
// Closing

void n_explorer::ke_closemodule()
{
    d->closing->closetarget();
}

u_explorer* n_explorer::of_getclosingmodule() const
{
    return d->closing->target();
}

void n_explorer::of_setaskinsteadofdisable(bool ab_ask)
{
    d->front->setaskinsteadofdisable(ab_ask);
}

bool n_explorer::of_askinsteadofdisable() const
{
    return d->front->askinsteadofdisable();
}

bool n_explorer::of_iscloseenabled() const
{
    return d->front->closeenabled();
}

int n_explorer::ke_closeallmodules()
{
    return d->closing->closeall();
}

int n_explorer::of_closemodule(u_explorer* auo)
{
    return d->closing->close(auo);
}

int n_explorer::of_closeothers(u_explorer* auo)
{
    return d->closing->closeothers(auo);
}

int n_explorer::of_cleanup()
{
    // The two sessions calls bracket the closing. endclosing runs whatever the result was, so a
    // cleanup that was stopped does not leave the sessions in their closing state; cleanedup is
    // emitted only when the result is 1 and there is a state to pass on.
    d->sessions->beginclosing();
    const int result = d->closing->cleanup();
    const std::optional<explorerstate> left = d->sessions->endclosing();
    if (result == 1 && left)
        Q_EMIT cleanedup(*left);
    return result;
}

void n_explorer::of_forceclose()
{
    // Raises the flag and returns; no module is closed by this call itself.
    force_close = true;
}

bool n_explorer::ke_canclosetab(int /*ai_index*/)
{
    // The default answer lets any tab close, whatever its index.
    return true;
}

void n_explorer::of_moduleclosed(u_explorer* auo)
{
    d->closing->closed(auo);
}

void n_explorer::of_modulevanished()
{
    d->closing->vanished();
}

// ---------------------------------------------------------------------------------------------
// Tabs, focus and locking

int n_explorer::ke_tabselectionchanging(int /*oldindex*/, int newindex)
{
    return d->selection->tabchanging(newindex);
}

int n_explorer::of_focuscurrentmodule()
{
    if (!of_islive(iuo_current_explorer))
        return -1;
    // Setting the focus can run the module's own event handlers, so the pointer is guarded and
    // local: a change of the current module in between does not send the event to a different one.
    QPointer<u_explorer> m = iuo_current_explorer;
    m->setFocus(Qt::OtherFocusReason);
    // Run through the busy object because this is module code, during which the controller has to
    // count as busy. The result is not looked at: 1 means that a live module was given the focus,
    // not that its handler succeeded.
    d->busy.run(m, m->nodeid(), "ke_explorer_gotfocus", [&] { m->ke_explorer_gotfocus(); });
    return 1;
}

void n_explorer::of_lockcontrols(bool ab_lock)
{
    if (itv)
        itv->of_locktree(ab_lock);
    if (iuo_sheets)
        iuo_sheets->of_locktab(ab_lock);
    d->front->applyclosestate(); // locked controls close nothing, and show it
}

// ---------------------------------------------------------------------------------------------
// Toolbar commands

void n_explorer::ke_toolbar_buttonclicked(const QString& buttonid, const QString& buttontext, const QString& buttondata)
{
    // Back, forward and up wait; the Folders and Close buttons go on at once. The queued call
    // enters this method again, so it is tested afresh and waits once more if a module is busy by
    // then.
    if (d->busy.busy() && (buttonid == back_button || buttonid == forward_button || buttonid == up_button)) {
        // A step through the history waits for the module that is asking the user, so that it is
        // booked as the step it is.
        d->busy.later([this, buttonid, buttontext,
                       buttondata] { ke_toolbar_buttonclicked(buttonid, buttontext, buttondata); },
                      nullptr, this);
        return;
    }
    if (buttonid == back_button) {
        if (inv_nav)
            inv_nav->ke_back();
    } else if (buttonid == forward_button) {
        if (inv_nav)
            inv_nav->ke_forward();
    } else if (buttonid == folder_button) {
        // The button's present state is the state to leave: if it is checked,
        // of_showtreepane(false) hides the pane and also unchecks the button, so nothing else has
        // to update it.
        if (iuo_dwtoolbar)
            of_showtreepane(!iuo_dwtoolbar->of_isbuttonchecked(buttonid));
    } else if (buttonid == up_button) {
        of_uponefolder();
    } else if (buttonid == close_button) {
        d->closing->closecurrent();
    }
}

void n_explorer::ke_toolbar_dropdown(const QString& buttonid, const QString& /*buttontext*/,
                                     const QString& /*buttondata*/, int /*popx*/, int /*popy*/)
{
    if (d->busy.busy()) {
        of_refusebusy(); // a menu that opened once the module has finished would surprise the user
        return;
    }
    // The click position passed in is ignored; the toolbar supplies the place below its button.
    // Without a toolbar the menu opens at 0, 0.
    int lix = 0;
    int liy = 0;
    if (iuo_dwtoolbar)
        iuo_dwtoolbar->of_getmenudropdowncoordinates(buttonid, lix, liy);
    if (buttonid == back_button) {
        if (inv_nav)
            inv_nav->of_popmenuback(lix, liy);
    } else if (buttonid == forward_button) {
        if (inv_nav)
            inv_nav->of_popmenuforward(lix, liy);
    } else if (buttonid == close_button) {
        std::vector<str_menuitem> lstr(1);
        lstr[0].menutext = tr("Close All Modules");
        lstr[0].subscriber = this;
        // The handler is named by a string, which the compiler does not check, so renaming
        // ke_closeallmodules means changing it here too.
        lstr[0].eventname = QStringLiteral("ke_closeallmodules");
        n_svc_mgr mgr;
        n_svc_menu* menu = nullptr;
        // The recently closed modules are added only after the menu was created; before that,
        // of_lastmenu would not refer to this one.
        if (mgr.of_loadsvc(menu, QStringLiteral("n_svc_menu")) == 1 && menu->of_createmenu(lstr, lix, liy) == 1)
            of_addrecentlyclosedmenu(n_svc_menu::of_lastmenu());
    }
}

void n_explorer::of_uponefolder()
{
    if (!itv)
        return;
    // Handles start at 1, so anything lower means no item. At a top-level item there is no parent
    // and the command does nothing. Otherwise it only moves the tree's selection.
    const int current = itv->finditem(tvnavigation::currenttreeitem, 0);
    if (current < 1)
        return;
    const int parent = itv->finditem(tvnavigation::parenttreeitem, current);
    if (parent < 1)
        return;
    itv->selectitem(parent);
}

void n_explorer::of_showtreepane(bool ab_show)
{
    // Part 0 shows the tree pane and part 2 hides it. The button is set here as well, so callers
    // other than the button keep it in step, and statechanged goes out even if the pane was
    // already as asked.
    if (iuo_splitter)
        iuo_splitter->of_showsplitpart(ab_show ? 0 : 2);
    if (iuo_dwtoolbar)
        iuo_dwtoolbar->of_buttoncheck(folder_button, ab_show);
    Q_EMIT statechanged();
}

// ---------------------------------------------------------------------------------------------
// Modes

void n_explorer::of_setmode(const u_explorer* auo, cmode ai_mode)
{
    // A module that is closed or not recorded has no live slot, so its mode is dropped without a
    // signal.
    const int n = of_getobjectindex(auo);
    if (n < 1)
        return;
    // The slot and the tree marker are updated before the tab and the signals, so listeners
    // already read the new mode. Setting edit twice emits statechanged twice but modechanged once,
    // because only the first call changes the slot.
    const bool changed = d->modules->setmode(n, ai_mode);
    if (iuo_sheets)
        iuo_sheets->of_settabmodified(auo, ai_mode != cmode::normal); // a mark on the tab; its text stays
    Q_EMIT statechanged();
    if (changed) {
        // Takes the pointer out of the slot now, so a later reuse of the slot can't redirect the
        // signal, and tests it when the signal is due.
        d->announcer->notify([this, m = d->modules->at(n).object, ai_mode] {
            if (m)
                Q_EMIT modechanged(m, ai_mode);
        });
    }
}

void n_explorer::of_refreshclosestate()
{
    d->front->refreshclosestate();
}

// ---------------------------------------------------------------------------------------------
// Sessions and recently closed modules

explorerstate n_explorer::of_getstate()
{
    return d->sessions->state();
}

QVariantMap n_explorer::of_savestate()
{
    return of_getstate().of_tovariant();
}

int n_explorer::of_restorestate(const QVariantMap& state, QString* problem)
{
    // Serves two outcomes: with no decoded state it holds the reason for the refusal, and with one
    // it holds what was left out. A refusal returns before the sessions are touched, so the window
    // stays as it was.
    QString why;
    const std::optional<explorerstate> decoded = explorerstate::of_fromvariant(state, &why);
    if (!decoded) {
        qWarning("zemexp: the saved explorer state was not applied: %s", qUtf8Printable(why));
        if (problem)
            *problem = why;
        return -1;
    }
    // Fields left out while reading count as "partly applied", reported with the rest.
    return d->sessions->restore(*decoded, why.isEmpty() ? QStringList() : QStringList{why}, problem);
}

int n_explorer::of_restorestate(const explorerstate& state, QString* problem)
{
    // This state was never decoded from a map, so there are no left-out fields to report and the
    // list starts empty.
    return d->sessions->restore(state, {}, problem);
}

const std::vector<explorerstate::module>& n_explorer::of_getclosed() const
{
    return d->sessions->closed();
}

int n_explorer::of_reopenclosedmodule(int ai_index)
{
    return d->sessions->reopen(ai_index);
}

void n_explorer::ke_reopenclosed(const QString& as_index)
{
    // The index arrives as text. toInt returns 0 for text that is no number, so without the check
    // a bad value would ask for entry 0 to be reopened.
    bool ok = false;
    const int index = as_index.toInt(&ok);
    if (ok)
        of_reopenclosedmodule(index);
}

void n_explorer::of_addrecentlyclosedmenu(QMenu* menu)
{
    d->sessions->addrecentlyclosedmenu(menu);
}

void n_explorer::of_statechanged()
{
    // Lets collaborators raise the signal; moduleopener's listener does so after each modifiedset
    // of a module.
    Q_EMIT statechanged();
}

} // namespace zemexp
