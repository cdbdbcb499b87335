#include "n_explorer.h"

#include <zemexp/controller/exploreractions.h>
#include <zemexp/controller/explorerquickopen_p.h>
#include <zemexp/core/veto_p.h>
#include <zemexp/core/messagebox.h>
#include <zemexp/core/modulecall_p.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/framework/n_imagelist.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/framework/n_svc_isempty.h>
#include <zemexp/framework/n_svc_menu.h>
#include <zemexp/framework/n_svc_mgr.h>
#include <zemexp/framework/n_svc_tv.h>
#include <zemexp/framework/sheetdrawsuspension_p.h>
#include <zemexp/framework/sheeteventsuspension_p.h>
#include <zemexp/framework/str_menuitem.h>
#include <zemexp/core/waitcursor_p.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/cmode.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/modules/u_explorer_invalid.h>
#include <zemexp/panes/u_border_explorer.h>
#include <zemexp/panes/u_dwtb_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_splitcontainer_explorer.h>
#include <zemexp/panes/u_statusbar_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QApplication>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <optional>

namespace zemexp {

namespace {

// Slot comparisons: exact, and a null text never equals anything.
bool sametext(const QString& a, const QString& b)
{
    return !a.isNull() && !b.isNull() && a == b;
}

QString trimright(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// The text without the edit marker. The marker the shell appended goes exactly, so a label's own
// blanks stay; a marker with more text after it goes with that text and the blanks before it.
QString cutmarker(const QString& s)
{
    if (s.endsWith(n_explorer::marker))
        return s.chopped(n_explorer::marker.size());
    const qsizetype pos = s.indexOf(n_explorer::marker);
    return pos < 0 ? s : trimright(s.left(pos + 1));
}

} // namespace

n_explorer::n_explorer(const QString& as_moduledatastore, QObject* parent)
    : n_svc_base(parent), moduledatastore(as_moduledatastore), m_actions(std::make_unique<exploreractions>(this))
{
    n_svc_mgr mgr;
    n_svc_isempty* check = nullptr;
    if (mgr.of_loadsvc(check, QStringLiteral("n_svc_isempty")) == 1 && !check->of_isempty(moduledatastore))
        of_setmodules(moduledatastore);
}

n_explorer::~n_explorer()
{
    // Closes no modules and asks none; only the history goes with the controller.
    inv_nav.reset();
}

void n_explorer::of_setshortcutsenabled(bool ab_enabled)
{
    m_shortcutsenabled = ab_enabled;
    m_actions->of_setshortcutsenabled(ab_enabled);
}

exploreractions* n_explorer::of_getactions() const
{
    return m_actions.get();
}

QAction* n_explorer::of_getaction(const QString& as_name) const
{
    return m_actions->of_action(as_name);
}

void n_explorer::of_setdisableupattoplevel(bool ab_disable)
{
    m_disableupattoplevel = ab_disable;
    updateupbutton();
}

void n_explorer::updateupbutton()
{
    if (!iuo_dwtoolbar)
        return;
    bool up = true;
    if (m_disableupattoplevel) {
        const int current = itv ? itv->finditem(tvnavigation::currenttreeitem, 0) : 0;
        up = current > 0 && itv->finditem(tvnavigation::parenttreeitem, current) > 0;
    }
    iuo_dwtoolbar->of_buttonenable(up_button, up);
}

void n_explorer::of_cyclefocus(bool ab_forward)
{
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
        if (focus && (focus == stops[i] || stops[i]->isAncestorOf(focus)))
            at = static_cast<int>(i);
    }
    const int n = static_cast<int>(stops.size());
    const int next = at < 0 ? (ab_forward ? 0 : n - 1) : (at + (ab_forward ? 1 : n - 1)) % n;
    if (stops[static_cast<size_t>(next)] == iuo_current_explorer)
        of_focuscurrentmodule();
    else
        stops[static_cast<size_t>(next)]->setFocus(ab_forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool n_explorer::of_islive(const u_explorer* auo)
{
    return auo && !auo->of_isclosed();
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
    trackexpansion();
    if (!itv)
        return;
    itv->of_setexplorer(this);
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
    m_quickopen.reset();
    // The strip is always visible, so shortcuts anchored there work anywhere in its window.
    m_actions->of_setanchor(iuo_sheets);
    if (!iuo_sheets)
        return;
    m_quickopen = std::make_unique<explorerquickopen>(this, iuo_sheets);
    iuo_sheets->of_setexplorer(this);
    if (itv && itv->imagelist())
        iuo_sheets->of_setimagelist(itv->imagelist()->name);
}

void n_explorer::of_registertoolbar(u_dwtb_explorer* auo_toolbar)
{
    iuo_dwtoolbar = auo_toolbar;
    m_actions->of_settoolbar(iuo_dwtoolbar);
    if (!iuo_dwtoolbar)
        return;
    iuo_dwtoolbar->of_setexplorer(this);
    inv_nav = std::make_unique<n_explorer_navigator>();
    inv_nav->of_register(itv);
    inv_nav->of_setmaxlist(maxlist);
}

void n_explorer::of_registersplitter(u_splitcontainer_explorer* auo_splitter)
{
    iuo_splitter = auo_splitter;
    if (!iuo_splitter)
        return;
    iuo_splitter->of_setexplorer(this);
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

u_tv_explorer* n_explorer::of_getexplorertreeview() const { return itv; }
u_sheets_explorer* n_explorer::of_getexplorersheets() const { return iuo_sheets; }
u_dwtb_explorer* n_explorer::of_getexplorertoolbar() const { return iuo_dwtoolbar; }
u_splitcontainer_explorer* n_explorer::of_getexplorersplitter() const { return iuo_splitter; }
u_border_explorer* n_explorer::of_getexplorertitle() const { return iuo_title; }
u_statusbar_explorer* n_explorer::of_getexplorerstatusbar() const { return iuo_statusbar; }

u_svc_tv* n_explorer::of_gettree() const { return itv; }
u_statusbar* n_explorer::of_getstatusbar() const { return iuo_statusbar; }

QString n_explorer::of_getopenclass(const u_explorer* auo) const
{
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
    if (ai_slot < 1 || ai_slot > of_getslotcount())
        return nullptr;
    return &slot(ai_slot);
}

// ---------------------------------------------------------------------------------------------
// The module table

void n_explorer::keeptreetable()
{
    if (m_treefilled && !m_treetable)
        m_treetable = std::move(ids_modules);
}

void n_explorer::of_setmodules(const n_svc_ds& ads)
{
    keeptreetable(); // also keeps `ads` alive when it is the current table
    ads.of_clone(ids_modules);
}

void n_explorer::of_setmodules(const QString& ads)
{
    n_svc_ds ds;
    if (ds.of_setdataobject(ads) != 1) {
        keeptreetable();
        ids_modules.reset(); // no usable table
        return;
    }
    of_setmodules(ds);
}

int n_explorer::of_populatemodules()
{
    if (!ids_modules || !itv)
        return -1;
    // A filled tree is refreshed: the user keeps their place. The first fill selects the first item
    // (handles continue across refills and are never reused).
    return of_refreshmodules();
}

QString n_explorer::of_getclassnamefromnode(int nodeid) const
{
    if (!ids_modules)
        return QStringLiteral("");
    // The first row whose node is nodeid, as the search "node=<nodeid>" would find it, without
    // parsing an expression on every call.
    const int row = ids_modules->of_findfirst(ids_modules->columnindex(QStringLiteral("node")), nodeid);
    if (row > 0)
        return ids_modules->getitemstring(row, ids_modules->columnindex(QStringLiteral("classname")));
    return QStringLiteral("");
}

int n_explorer::itemofrow(const n_svc_ds* table, int row) const
{
    if (!itv || !table || row < 1 || row > table->rowcount())
        return 0;
    if (!m_itemofrowidvalid) {
        m_itemofrowid.clear();
        m_itemofrowid.reserve(static_cast<size_t>(itv->of_count()));
        const int first = itv->of_firsthandle();
        for (int h = first + itv->of_count() - 1; h >= first; --h)
            m_itemofrowid[itv->of_getdata(h)] = h; // backwards, so the first item of a row wins
        m_itemofrowidvalid = true;
    }
    const auto it = m_itemofrowid.find(table->getrowidfromrow(row));
    return it == m_itemofrowid.end() ? 0 : it->second;
}

int n_explorer::of_getitemofnode(double adb_nodeid) const
{
    const n_svc_ds* table = treetable();
    if (!m_treefilled || !table)
        return 0;
    return itemofrow(table, table->of_findfirst(table->columnindex(QStringLiteral("node")), adb_nodeid));
}

std::optional<double> n_explorer::of_getnodeofitem(int al_handle) const
{
    const n_svc_ds* table = treetable();
    treeviewitem item;
    if (!m_treefilled || !table || !itv || itv->getitem(al_handle, item) != 1)
        return std::nullopt;
    const int row = table->getrowfromrowid(item.Data);
    return row > 0 ? table->getitemnumber(row, QStringLiteral("node")) : std::nullopt;
}

QString n_explorer::of_getclassofitem(int al_handle) const
{
    const n_svc_ds* table = treetable();
    treeviewitem item;
    if (!m_treefilled || !table || !itv || itv->getitem(al_handle, item) != 1)
        return QString();
    const int row = table->getrowfromrowid(item.Data);
    return row > 0 ? table->getitemstring(row, QStringLiteral("classname")) : QString();
}

std::vector<int> n_explorer::of_getchilditems(int al_handle) const
{
    std::vector<int> items;
    if (!itv)
        return items;
    int h = al_handle == 0 ? itv->finditem(tvnavigation::roottreeitem, 0)
                           : itv->finditem(tvnavigation::childtreeitem, al_handle);
    for (; h > 0; h = itv->finditem(tvnavigation::nexttreeitem, h))
        items.push_back(h);
    return items;
}

u_explorer* n_explorer::of_getmoduleofnode(double adb_nodeid) const
{
    const int h = of_getitemofnode(adb_nodeid);
    for (int n = 1; h > 0 && n <= of_getslotcount(); ++n) {
        if (of_islive(slot(n).object) && slot(n).itemhandle == h)
            return slot(n).object;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Opening modules

int n_explorer::of_getobjectindex(const QObject* ado) const
{
    if (!ado)
        return -1;
    for (int n = 1; n <= of_getslotcount(); ++n) {
        const u_explorer* m = slot(n).object;
        if (m == ado && of_islive(m))
            return n;
    }
    return -1;
}

int n_explorer::of_getavailableindex() const
{
    for (int n = 1; n <= of_getslotcount(); ++n) {
        if (!of_islive(slot(n).object))
            return n;
    }
    return of_getslotcount() + 1;
}

void n_explorer::ke_moduleopened(const QString& /*as_classname*/, const QString& /*as_title*/) {}

// What an item asks to open: its record, its label without the marker, and its row's class, tab
// text and node.
struct n_explorer::openrequest {
    treeviewitem item;
    QString label;
    QString classname = QStringLiteral("");
    QString tabtext;
    int node = 0;
    std::optional<double> nodevalue;
};

n_explorer::openrequest n_explorer::readitem(int al_itemhandle) const
{
    openrequest r;
    itv->getitem(al_itemhandle, r.item);
    r.label = r.item.Label;
    if (r.label.contains(marker))
        r.label.chop(marker.size());
    // An item whose row is gone (the table was replaced) opens the placeholder, as an empty class would.
    // Items resolve against the table they were built from, even after of_setmodules replaced it.
    const n_svc_ds* table = treetable();
    const int ll_row = table ? table->getrowfromrowid(r.item.Data) : 0;
    if (ll_row > 0) {
        r.classname = table->getitemstring(ll_row, QStringLiteral("classname"));
        if (r.classname.isNull())
            r.classname = QStringLiteral(""); // a null class opens the placeholder, as "" does, and finds it again
        r.tabtext = table->getitemstring(ll_row, QStringLiteral("tabtext"));
        r.nodevalue = table->getitemnumber(ll_row, QStringLiteral("node"));
        r.node = n_svc_ds::of_towhole<int>(r.nodevalue);
    }
    return r;
}

int n_explorer::findslot(const openrequest& r) const
{
    const int ll_count = of_getslotcount();
    bool lb_static = false;
    for (int n = 1; n <= ll_count; ++n) {
        if (sametext(slot(n).classname, r.classname) && of_islive(slot(n).object)) {
            lb_static = slot(n).object->staticclass;
            break;
        }
    }
    for (int n = 1; n <= ll_count; ++n) {
        const str_module& s = slot(n);
        // An orphan (its item left the table) is reached only through its tab.
        if (of_islive(s.object) && sametext(s.classname, r.classname) &&
            (lb_static || (s.itemhandle != 0 && sametext(s.displayname, r.label))))
            return n;
    }
    return 0;
}

u_explorer* n_explorer::opentab(openrequest& r, bool& ab_known)
{
    if (r.tabtext.isEmpty())
        r.tabtext = r.label;
    ab_known = moduleregistry::of_contains(r.classname);
    std::optional<QString> previousstatus;
    if (iuo_statusbar) {
        previousstatus = iuo_statusbar->of_gettext(1);
        iuo_statusbar->of_settext(1, tr("Opening module %1...").arg(r.tabtext));
    }
    // The slot is recorded before the module's own code runs, so that code already finds it.
    u_base_container* opened = iuo_sheets->of_opentab(
        r.tabtext, ab_known ? r.classname : QStringLiteral("u_explorer_invalid"), r.item.SelectedPictureIndex,
        [&](u_base_container* c) {
            if (auto* m = qobject_cast<u_explorer*>(c))
                recordslot(r, m);
        });
    auto* module = qobject_cast<u_explorer*>(opened);
    if (ab_known && module && r.classname != u_sheets_explorer::placeholderclass &&
        qobject_cast<u_explorer_invalid*>(module))
        ab_known = false; // its factory failed: the placeholder stands in, as for a missing class
    if (opened && !module)
        iuo_sheets->of_closetab(iuo_sheets->of_getindex(opened)); // not a module: nothing the shell can drive
    if (!module && iuo_statusbar && previousstatus)
        iuo_statusbar->of_settext(1, *previousstatus); // nothing is recorded: the previous module stays current
    return module;
}

int n_explorer::recordslot(const openrequest& r, u_explorer* auo)
{
    const int n = of_getavailableindex();
    if (n > of_getslotcount())
        istr_modules.emplace_back();
    str_module& s = slot(n);
    s.classname = r.classname;
    s.displayname = r.label; // without the marker, so that later label comparisons find it
    s.object = auo;
    s.mode = static_cast<int>(cmode::normal);  // a new module never inherits the mode of the slot's last one
    s.itemhandle = r.item.ItemHandle; // a module setting its mode while it starts marks its own item
    s.node = r.nodevalue;
    return n;
}

void n_explorer::bringtofront(int ai_slot, const openrequest& r, bool ab_reused)
{
    {
        const sheeteventsuspension quiet(iuo_sheets);
        iuo_sheets->of_selecttab(slot(ai_slot).object);
    }
    // A module reached through another item (single-instance, or a shared label) takes its marker
    // along: only the item that names the module shows its mode.
    str_module& s = slot(ai_slot);
    if (ab_reused && s.itemhandle != r.item.ItemHandle && s.mode != cmode::normal)
        showmark(s.itemhandle, false);
    s.itemhandle = r.item.ItemHandle;
}

u_explorer* n_explorer::of_openmodule(int al_itemhandle)
{
    if (!itv || !iuo_sheets)
        return nullptr;
    openrequest r = readitem(al_itemhandle);
    int n = findslot(r);
    if (n != 0) {
        bringtofront(n, r, true);
        return slot(n).object;
    }

    const waitcursor hourglass; // while a new module opens, until it is in front
    bool lb_known = false;
    QPointer<u_explorer> module = opentab(r, lb_known);
    n = of_getobjectindex(module);
    if (n < 1)
        return nullptr;
    const bool initialized =
        modulecall::of_run(module, r.node, "ke_explorer_initialize", [&] { module->of_register(this, r.node); });
    if (!initialized && of_islive(module)) {
        const sheeteventsuspension quiet(iuo_sheets); // a failed open moves nothing
        iuo_sheets->of_closetab(iuo_sheets->of_getindex(module));
    }
    if (!of_islive(module))
        return nullptr;
    restorependingstate(module, r.node);
    if (!of_islive(module))
        return nullptr;
    n = of_getobjectindex(module);
    bringtofront(n, r, false);
    if (lb_known) {
        ke_moduleopened(r.classname, r.tabtext);
        notify([this, module, c = r.classname, t = r.tabtext] { Q_EMIT moduleopened(module, c, t); });
    }
    return module;
}

// ---------------------------------------------------------------------------------------------
// Tree selection and activation

void n_explorer::ke_maxtabsreached()
{
    messageboxrequest r;
    r.title = tr("Warning");
    r.text = tr("There are too many open modules. To conserve on memory, please close active modules.");
    r.icon = QMessageBox::Warning;
    r.buttons = QMessageBox::Ok;
    messagebox::of_show(itv, r); // a box parented to a pane is centred on its window
}

bool n_explorer::ke_canclosemodule()
{
    QPointer<u_explorer> m = iuo_current_explorer;
    if (!of_islive(m))
        return true;
    return modulecall::of_ask(m, m->nodeid(), "ke_canclose", false, [&] { return m->ke_canclose(); });
}

int n_explorer::ke_tvselectionchanging(int /*oldhandle*/, int newhandle)
{
    if (m_selecting > 0) {
        // Asked for from inside the selection being processed (a module event): it runs once this
        // one has completed, through the whole protocol.
        queueselection(newhandle);
        return treeanswer(veto::refuse);
    }
    const QScopedValueRollback busy(m_selecting, m_selecting + 1);
    return treeanswer(selectionveto());
}

veto n_explorer::selectionveto()
{
    if (!ib_fromtabselection && iuo_sheets && iuo_sheets->of_gettabcount() >= iuo_sheets->maxtabs()) {
        ke_maxtabsreached();
        return veto::refuse;
    }
    // Past the limit test, nothing that follows counts as the tab click any more.
    const QScopedValueRollback nottab(ib_fromtabselection, false);
    QPointer<u_explorer> m = iuo_current_explorer;
    if (!of_islive(m))
        return veto::allow;
    const int answer =
        modulecall::of_ask(m, m->nodeid(), "ke_explorer_selectionchanging", -1, [&] { return m->ke_explorer_selectionchanging(); });
    // A module that went away while it was asked cannot hold the user.
    return of_islive(m) ? vetofrommodule(answer) : veto::allow;
}

void n_explorer::queueselection(int al_handle)
{
    m_queuedselections.push_back(al_handle);
    if (m_queuedselections.size() > 1)
        return; // the delivery is posted already
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Handles of a tree rebuilt meanwhile name nothing and are dropped by the tree.
            while (!m_queuedselections.empty()) {
                const int h = m_queuedselections.front();
                m_queuedselections.pop_front();
                if (itv)
                    itv->selectitem(h);
            }
        },
        Qt::QueuedConnection);
}

void n_explorer::ke_tvselectionchanged(int oldhandle, int newhandle)
{
    if (!itv)
        return;
    {
        const QScopedValueRollback nottab(ib_fromtabselection, false);
        const QScopedValueRollback busy(m_selecting, m_selecting + 1);
        treeviewitem ltvi;
        itv->getitem(newhandle, ltvi);
        QPointer<u_explorer> luo_x = of_openmodule(newhandle);
        if (!luo_x) {
            // Nothing was opened: the tree goes back to where it was and nothing is booked.
            itv->of_revertselection(oldhandle);
        } else {
            activate(luo_x, ltvi.Label, ltvi.SelectedPictureIndex, oldhandle, newhandle);
            if (!of_islive(luo_x) && itv->of_selecteditem() == newhandle)
                itv->of_revertselection(oldhandle); // gone while it was activated: as a failed open
        }
    }
    // Module code may have closed or deleted modules on the way.
    followselectedtab();
}

void n_explorer::activate(QPointer<u_explorer> auo, const QString& as_label, int ai_picture, int oldhandle,
                          int newhandle)
{
    const QPointer<u_explorer> previous = iuo_current_explorer;
    modulecall::of_run(auo, auo->nodeid(), "ke_explorer_activate", [&] { auo->ke_explorer_activate(); });
    if (!of_islive(auo))
        return;
    iuo_current_explorer = auo;
    if (const int ll = of_getobjectindex(auo); ll > 0)
        showmark(slot(ll).itemhandle, slot(ll).mode != cmode::normal); // the recorded mode, applied again
    showfront(as_label, ai_picture);
    if (!of_islive(auo)) {
        // It went away on the way: the one before is still in charge, if it is still there.
        iuo_current_explorer = of_islive(previous) ? previous : QPointer<u_explorer>();
        return;
    }
    // Booked once the module is in front for good: one that went away on the way leaves no entry.
    // showfront has set the buttons; only a booked step changes Back and Forward again.
    if (inv_nav && oldhandle != newhandle) {
        inv_nav->of_selectionchanged(oldhandle, newhandle);
        updatehistorybuttons();
    }
    Q_EMIT statechanged();
}

void n_explorer::showfront(const QString& as_label, int ai_picture)
{
    QPointer<u_explorer> m = iuo_current_explorer;
    if (!of_islive(m))
        return;
    QString ls_title = modulecall::of_ask(m, m->nodeid(), "ke_overridetitle", QString(), [&] { return m->ke_overridetitle(); });
    if (!of_islive(m))
        return;
    if (ls_title.isEmpty())
        ls_title = as_label;
    ls_title = cutmarker(ls_title);
    if (iuo_title) {
        iuo_title->of_setheadertext(ls_title);
        const n_imagelist* list = iuo_title->imagelist();
        // A picture number past the end of the list leaves the header image as it is.
        if (list && ai_picture > 0 && ai_picture <= list->of_count())
            iuo_title->of_setheaderimage(list->imagename[static_cast<size_t>(ai_picture - 1)]);
    }
    const bool lb = ke_canclosemodule();
    if (!of_islive(m))
        return;
    if (iuo_dwtoolbar)
        iuo_dwtoolbar->of_buttonenable(close_button, lb);
    updatehistorybuttons();
    if (iuo_statusbar) {
        const bool own = modulecall::of_ask(m, m->nodeid(), "ke_overridestatusbar", false,
                                            [&] { return m->ke_overridestatusbar(iuo_statusbar); });
        if (!of_islive(m))
            return;
        if (!own) {
            const QString text =
                modulecall::of_ask(m, m->nodeid(), "ke_getstatustext", QString(), [&] { return m->ke_getstatustext(); });
            if (!of_islive(m))
                return;
            iuo_statusbar->of_setlayout(1);
            iuo_statusbar->of_settext(1, text);
        }
    }
    if (iuo_title)
        iuo_title->of_showglyph(lb);
}

void n_explorer::updatehistorybuttons()
{
    if (iuo_dwtoolbar) {
        iuo_dwtoolbar->of_buttonenable(back_button, inv_nav && inv_nav->of_getbackcount() > 0);
        iuo_dwtoolbar->of_buttonenable(forward_button, inv_nav && inv_nav->of_getforwardcount() > 0);
    }
    updateupbutton();
    m_actions->of_refresh();
}

void n_explorer::shownothingopen()
{
    iuo_current_explorer = nullptr;
    if (itv && itv->of_selecteditem() != 0) {
        // The user left the item: Back returns to it, and a click on it opens it again.
        const int left = itv->of_selecteditem();
        itv->of_showselected(0);
        if (inv_nav)
            inv_nav->of_selectionchanged(left, 0);
    }
    updatehistorybuttons();
    if (iuo_dwtoolbar)
        iuo_dwtoolbar->of_buttonenable(close_button, false);
    if (iuo_title) {
        iuo_title->of_setheadertext(QString());
        iuo_title->of_showglyph(false);
    }
    if (iuo_statusbar) {
        iuo_statusbar->of_setlayout(1);
        iuo_statusbar->of_settext(1, QString());
    }
    Q_EMIT statechanged();
    announce();
}

void n_explorer::of_modulevanished()
{
    // A deleted module's item loses its marker, as when its tab is closed.
    for (int n = 1; n <= of_getslotcount(); ++n) {
        str_module& s = slot(n);
        if (!s.object && s.mode != cmode::normal) {
            s.mode = static_cast<int>(cmode::normal);
            if (!marked(s.itemhandle))
                showmark(s.itemhandle, false);
        }
    }
    // Somebody deleted a module behind the shell's back. Inside a call into module code the shell
    // settles when the code returns; a host that called module code itself (ke_canclosemodule, say)
    // gets the same once its call is over.
    if (!modulecall::of_isrunning() && m_selecting == 0) {
        followselectedtab();
        return;
    }
    QMetaObject::invokeMethod(
        this, [this] { followselectedtab(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Closing

veto n_explorer::closequery(u_explorer* m)
{
    if (!of_islive(m))
        return veto::refuse;
    QPointer<u_explorer> guard = m;
    const int answer =
        modulecall::of_ask(m, m->nodeid(), "ke_explorer_closequery", -1, [&] { return m->ke_explorer_closequery(); });
    return of_islive(guard) ? vetofrommodule(answer) : veto::refuse; // gone already: nothing left to close
}

bool n_explorer::cansimplyclose(u_explorer* m)
{
    if (!of_islive(m))
        return true;
    return modulecall::of_ask(m, m->nodeid(), "ke_canclose", false, [&] { return m->ke_canclose(); });
}

void n_explorer::ke_closemodule()
{
    QPointer<u_explorer> m = iuo_current_explorer;
    if (of_islive(m) && iuo_sheets) {
        const veto answer = closequery(m);
        // The tab of the module that was asked, found through the strip.
        if (answer == veto::allow && of_islive(m))
            iuo_sheets->of_closetab(iuo_sheets->of_getindex(m));
        followselectedtab(); // the module may have closed or deleted itself while it was asked
    }
    if (itv && itv->of_islocked()) {
        QMetaObject::invokeMethod(this, [this] { of_lockcontrols(false); }, Qt::QueuedConnection);
    }
}

int n_explorer::closeallexcept(sheetdrawsuspension& nodraw, const u_explorer* keep, int lowestslot)
{
    const int count = of_getslotcount();
    for (int n = count; n >= lowestslot; --n) {
        QPointer<u_explorer> m = slot(n).object;
        if (!of_islive(m) || m == keep)
            continue;
        const bool simple = cansimplyclose(m);
        if (!of_islive(m))
            continue; // it went away while it was asked
        if (!simple) {
            // A module is only asked where the user sees it; a current module that refuses to be
            // left stops the whole operation like a refusal.
            followselectedtab();
            if (!of_islive(m))
                continue;
            if (iuo_sheets->of_selecttab(m) != 1)
                return -1;
            nodraw.resume();
            const veto answer = closequery(m);
            nodraw.suspend();
            if (!of_islive(m))
                continue;
            if (answer == veto::refuse) {
                nodraw.resume();
                return -1;
            }
        }
        // Found through the strip: tab numbers and slot numbers part ways once a middle tab closed.
        // The strip's events are suspended so that not every neighbour is activated on the way;
        // the tree follows the tab left in front once, at the end.
        if (of_islive(m)) {
            const int tab = iuo_sheets->of_getindex(m);
            const sheeteventsuspension quiet(iuo_sheets);
            if (tab > 0)
                iuo_sheets->of_closetab(tab, false);
        }
    }
    return 1;
}

void n_explorer::followselectedtab()
{
    const auto settled = qScopeGuard([this] { announce(); });
    if (!iuo_sheets)
        return;
    if (iuo_sheets->of_gettabcount() < 1) {
        if (iuo_current_explorer || (itv && itv->of_selecteditem() != 0 && m_treefilled))
            shownothingopen();
        return;
    }
    const int shown = iuo_sheets->of_getselectedindex();
    QPointer<u_explorer> front = qobject_cast<u_explorer*>(iuo_sheets->of_getobject(shown));
    if (front != iuo_current_explorer.data() || !of_islive(iuo_current_explorer)) {
        const int h = of_islive(front) && of_getobjectindex(front) > 0 ? slot(of_getobjectindex(front)).itemhandle : 0;
        if (itv && h > 0 && itv->of_selecteditem() == h) {
            // The tree is on its item already: only the activation is missing.
            treeviewitem ltvi;
            itv->getitem(h, ltvi);
            activate(front, ltvi.Label, ltvi.SelectedPictureIndex, h, h);
        } else {
            ke_tabselectionchanging(shown, shown);
        }
        return;
    }
    // The module in front is the current one: the tree shows its item.
    const int ll = of_getobjectindex(iuo_current_explorer);
    if (itv && ll > 0 && itv->of_selecteditem() != slot(ll).itemhandle)
        itv->of_showselected(slot(ll).itemhandle);
}

int n_explorer::ke_closeallmodules()
{
    if (!iuo_sheets)
        return -1;
    sheetdrawsuspension nodraw(iuo_sheets); // resumed on every way out
    if (force_close) {
        iuo_sheets->of_closealltabs();
        return 1;
    }
    if (closeallexcept(nodraw, nullptr, 2) == -1) {
        followselectedtab();
        return -1;
    }
    followselectedtab();
    iuo_sheets->of_selecttab(1);
    return 1;
}

int n_explorer::of_closemodule(u_explorer* auo)
{
    QPointer<u_explorer> m = auo;
    if (!of_islive(m) || !iuo_sheets || of_getobjectindex(m) < 1)
        return -1;
    const bool simple = m == iuo_current_explorer || cansimplyclose(m);
    if (of_islive(m) && !simple && iuo_sheets->of_selecttab(m) != 1)
        return -1; // it could not be shown, so it is not asked behind the user's back
    const veto answer = closequery(m);
    if (!of_islive(m)) {
        followselectedtab(); // it went away by itself while it was asked
        return -1;
    }
    if (answer == veto::refuse)
        return -1;
    iuo_sheets->of_closetab(iuo_sheets->of_getindex(m));
    return 1;
}

int n_explorer::of_closeothers(u_explorer* auo)
{
    QPointer<u_explorer> keep = auo;
    if (!of_islive(keep) || !iuo_sheets || of_getobjectindex(keep) < 1)
        return -1;
    sheetdrawsuspension nodraw(iuo_sheets);
    if (closeallexcept(nodraw, keep, 1) == -1) {
        followselectedtab();
        return -1;
    }
    followselectedtab();
    if (of_islive(keep))
        iuo_sheets->of_selecttab(keep);
    return 1;
}

int n_explorer::of_cleanup()
{
    if (ke_closeallmodules() == -1)
        return -1;
    if (!iuo_sheets)
        return -1;
    QPointer<u_explorer> first = of_getslotcount() >= 1 ? slot(1).object : nullptr;
    if (!force_close && of_islive(first)) {
        // The module in slot 1 gets the same question as the others.
        if (!cansimplyclose(first) && of_islive(first)) {
            iuo_sheets->of_selecttab(first);
            if (of_islive(first) && closequery(first) == veto::refuse && of_islive(first)) {
                followselectedtab();
                return -1;
            }
        }
        if (of_islive(first))
            iuo_sheets->of_closetab(iuo_sheets->of_getindex(first), false);
        followselectedtab();
        return 1;
    }
    iuo_sheets->of_closetab(1, false);
    return 1;
}

void n_explorer::of_forceclose()
{
    force_close = true;
}

bool n_explorer::ke_canclosetab(int /*ai_index*/)
{
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tabs, focus and locking

int n_explorer::ke_tabselectionchanging(int /*oldindex*/, int newindex)
{
    if (!iuo_sheets || !itv)
        return 1;
    const int li_index = of_getobjectindex(iuo_sheets->of_getobject(newindex));
    if (li_index < 1)
        return 1;
    if (slot(li_index).itemhandle == 0)
        return stripanswer(showorphan(li_index));
    QPointer<u_explorer> target = slot(li_index).object;
    const QScopedValueRollback fromtab(ib_fromtabselection, true);
    const bool selected = itv->selectitem(slot(li_index).itemhandle) == 1;
    // Module code on the way may have closed or replaced the module asked for.
    return stripanswer(selected && of_islive(target) && target == iuo_current_explorer ? veto::allow : veto::refuse);
}

int n_explorer::of_focuscurrentmodule()
{
    if (!of_islive(iuo_current_explorer))
        return -1;
    QPointer<u_explorer> m = iuo_current_explorer;
    m->setFocus(Qt::OtherFocusReason);
    modulecall::of_run(m, m->nodeid(), "ke_explorer_gotfocus", [&] { m->ke_explorer_gotfocus(); });
    return 1;
}

void n_explorer::of_lockcontrols(bool ab_lock)
{
    if (itv)
        itv->of_locktree(ab_lock);
    if (iuo_sheets)
        iuo_sheets->of_locktab(ab_lock);
}

// ---------------------------------------------------------------------------------------------
// Toolbar commands

void n_explorer::ke_toolbar_buttonclicked(const QString& buttonid, const QString& /*buttontext*/,
                                          const QString& /*buttondata*/)
{
    if (buttonid == back_button) {
        if (inv_nav)
            inv_nav->ke_back();
    } else if (buttonid == forward_button) {
        if (inv_nav)
            inv_nav->ke_forward();
    } else if (buttonid == folder_button) {
        if (iuo_dwtoolbar)
            of_showtreepane(!iuo_dwtoolbar->of_isbuttonchecked(buttonid));
    } else if (buttonid == up_button) {
        of_uponefolder();
    } else if (buttonid == close_button) {
        ke_closemodule();
    }
}

void n_explorer::ke_toolbar_dropdown(const QString& buttonid, const QString& /*buttontext*/,
                                     const QString& /*buttondata*/, int /*popx*/, int /*popy*/)
{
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
        lstr[0].eventname = QStringLiteral("ke_closeallmodules");
        n_svc_mgr mgr;
        n_svc_menu* menu = nullptr;
        if (mgr.of_loadsvc(menu, QStringLiteral("n_svc_menu")) == 1 && menu->of_createmenu(lstr, lix, liy) == 1)
            of_addrecentlyclosedmenu(n_svc_menu::of_lastmenu());
    }
}

void n_explorer::of_uponefolder()
{
    if (!itv)
        return;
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
    const int ll_index = of_getobjectindex(auo);
    if (ll_index < 1)
        return;
    str_module& s = slot(ll_index);
    const bool changed = s.mode != ai_mode;
    s.mode = static_cast<int>(ai_mode);
    showmark(s.itemhandle, ai_mode != cmode::normal);
    if (iuo_sheets)
        iuo_sheets->of_settabmodified(auo, ai_mode != cmode::normal); // a mark on the tab; its text stays
    Q_EMIT statechanged();
    if (changed) {
        notify([this, m = s.object, ai_mode] {
            if (m)
                Q_EMIT modechanged(m, ai_mode);
        });
    }
}

void n_explorer::of_refreshclosestate()
{
    const bool lb = ke_canclosemodule();
    if (iuo_dwtoolbar)
        iuo_dwtoolbar->of_buttonenable(close_button, lb);
    if (iuo_title)
        iuo_title->of_showglyph(lb);
}

bool n_explorer::marked(int al_handle) const
{
    for (int n = 1; n <= of_getslotcount(); ++n) {
        if (of_islive(slot(n).object) && slot(n).itemhandle == al_handle && slot(n).mode != cmode::normal)
            return true;
    }
    return false;
}

void n_explorer::showmark(int al_handle, bool ab_marked)
{
    if (!itv)
        return; // recorded; there is no item to show it on
    treeviewitem ltvi;
    if (itv->getitem(al_handle, ltvi) != 1)
        return;
    const bool hasmarker = ltvi.Label.contains(marker);
    ltvi.CutHighlighted = ab_marked;
    if (ab_marked && !hasmarker)
        ltvi.Label += marker;
    else if (!ab_marked && hasmarker)
        ltvi.Label = cutmarker(ltvi.Label);
    itv->setitem(al_handle, ltvi);
}

void n_explorer::of_moduleclosed(u_explorer* auo)
{
    std::function<void()> closed;
    for (int n = 1; auo && n <= of_getslotcount() && !closed; ++n) {
        if (slot(n).object == auo)
            closed = [this, c = slot(n).classname, node = slot(n).node.value_or(0)] { Q_EMIT moduleclosed(c, node); };
    }
    const auto settled = qScopeGuard([this, &closed] {
        if (closed)
            notify(std::move(closed), true);
    });
    m_actions->of_refresh();
    rememberclosed(auo);
    // The slot still holds the closed module until it is reused.
    for (int n = 1; n <= of_getslotcount(); ++n) {
        if (auo && slot(n).object == auo && slot(n).mode != cmode::normal)
            showmark(slot(n).itemhandle, false);
    }
    if (iuo_sheets && iuo_sheets->of_gettabcount() == 0) {
        shownothingopen();
        return;
    }
    // Module code run while the tab closed may have moved the strip; quiet closes (close-all) and
    // the shell's own calls into module code settle once, at their end.
    if (iuo_sheets && !iuo_sheets->of_areeventssuspended() && m_selecting == 0 && !modulecall::of_isrunning())
        followselectedtab();
}

} // namespace zemexp
