// The controller's sessions: saving and restoring the window's state, and the recently closed
// modules. Everything is keyed by node id, never by item handle, because the table may change
// between a save and a restore.

#include <zemexp/controller/n_explorer.h>

#include <zemexp/controller/exploreractions.h>
#include <zemexp/core/veto_p.h>
#include <zemexp/core/modulecall_p.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/framework/sheeteventsuspension_p.h>
#include <zemexp/framework/treemodel_p.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_dwtb_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_splitcontainer_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSet>
#include <QTabBar>

#include <algorithm>
#include <exception>

namespace zemexp {

namespace {

// Module code is the host's: an exception leaves the module without saved state, nothing more.
QVariantMap savemodulestate(u_explorer* module)
{
    QVariantMap state;
    if (!modulecall::of_run(module, module->nodeid(), "ke_savestate", [&] { module->ke_savestate(state); }))
        return {};
    return state;
}

void restoremodulestate(u_explorer* module, const QVariantMap& state)
{
    if (!state.isEmpty())
        modulecall::of_run(module, module->nodeid(), "ke_restorestate", [&] { module->ke_restorestate(state); });
}

void notegone(QStringList& notes, int count, const QString& what)
{
    if (count > 0)
        notes.append(QStringLiteral("%1 %2").arg(count).arg(what));
}

} // namespace

explorerstate n_explorer::of_getstate()
{
    explorerstate st;
    st.closed = m_closed;
    if (!itv || !iuo_sheets)
        return st;

    for (int tab = 1; tab <= iuo_sheets->of_gettabcount(); ++tab) {
        QPointer<u_explorer> m = qobject_cast<u_explorer*>(iuo_sheets->of_getobject(tab));
        const int n = of_getobjectindex(m);
        if (n < 1)
            continue;
        explorerstate::module entry{openingnode(n), slot(n).classname, iuo_sheets->tabText(tab - 1), {},
                                    !moduleregistry::of_contains(slot(n).classname)};
        entry.state = savemodulestate(m);
        st.modules.push_back(std::move(entry));
    }
    if (const int n = of_getobjectindex(iuo_current_explorer); n > 0)
        st.front = openingnode(n);
    st.selected = nodeofitem(itv->of_selecteditem());

    if (inv_nav) {
        const auto nodes = [&](const std::vector<int>& handles) {
            std::vector<int> out;
            for (const int h : handles) {
                if (const int node = nodeofitem(h))
                    out.push_back(node);
            }
            return out;
        };
        st.back = nodes(inv_nav->of_getbacklist());
        st.forward = nodes(inv_nav->of_getforwardlist());
    }

    // Only what the user changed: new nodes and untouched ones keep following the table.
    QList<int> changed = m_expansionchanges.keys();
    std::sort(changed.begin(), changed.end()); // tree order of a fill, so equal windows save equal states
    for (const int h : changed) {
        if (const int node = nodeofitem(h))
            (m_expansionchanges.value(h) ? st.expanded : st.collapsed).push_back(node);
    }

    if (iuo_splitter) {
        const QList<int> sizes = iuo_splitter->sizes();
        // A hidden pane has size 0; such sizes would hide it again when it is shown.
        if (std::all_of(sizes.begin(), sizes.end(), [](int s) { return s > 0; }))
            st.splitter = sizes;
        st.treeshown = iuo_splitter->showpart() != 2;
    }
    return st;
}

QVariantMap n_explorer::of_savestate()
{
    return of_getstate().of_tovariant();
}

int n_explorer::of_restorestate(const QVariantMap& state, QString* problem)
{
    QString why;
    const std::optional<explorerstate> decoded = explorerstate::of_fromvariant(state, &why);
    if (!decoded) {
        qWarning("zemexp: the saved explorer state was not applied: %s", qUtf8Printable(why));
        if (problem)
            *problem = why;
        return -1;
    }
    // Fields left out while reading count as "partly applied", reported with the rest.
    return applystate(*decoded, why.isEmpty() ? QStringList() : QStringList{why}, problem);
}

int n_explorer::of_restorestate(const explorerstate& state, QString* problem)
{
    return applystate(state, {}, problem);
}

int n_explorer::applystate(const explorerstate& state, QStringList notes, QString* problem)
{
    const auto finish = [&](int result) {
        const QString text = notes.join(QStringLiteral("; "));
        if (!text.isEmpty())
            qWarning("zemexp: the saved explorer state was %s: %s", result < 0 ? "not applied" : "partly applied",
                     qUtf8Printable(text));
        if (problem)
            *problem = text;
        return !text.isEmpty() && result > 0 ? 0 : result;
    };
    if (!itv || !iuo_sheets || itv->of_count() == 0) {
        notes.append(QStringLiteral("the explorer has no tree, tabs or module table yet"));
        return finish(-1);
    }
    const QScopedValueRollback restoring(m_restoring, true);

    QSet<int> wanted{state.front, state.selected};
    for (const explorerstate::module& m : state.modules)
        wanted.insert(m.node);
    for (const std::vector<int>* list : {&state.back, &state.forward, &state.expanded, &state.collapsed})
        wanted.unite(QSet<int>(list->begin(), list->end()));
    const QHash<int, int> handles = itemsofnodes(wanted);

    // What can be opened: the node is there, still names the same class, and the class exists.
    std::vector<const explorerstate::module*> plan;
    QSet<int> plannednodes;
    int gone = 0;
    int changed = 0;
    for (const explorerstate::module& m : state.modules) {
        if (!handles.contains(m.node)) {
            ++gone;
        } else if (of_getclassofitem(handles.value(m.node)) != m.classname ||
                   (!m.placeholder && !moduleregistry::of_contains(m.classname))) {
            // (A placeholder comes back as one; a class that was there and is gone does not.)
            ++changed;
        } else if (!plannednodes.contains(m.node)) {
            plannednodes.insert(m.node);
            plan.push_back(&m);
        }
    }
    notegone(notes, gone, QStringLiteral("module(s) of nodes that are gone skipped"));
    notegone(notes, changed, QStringLiteral("module(s) whose class is gone or changed skipped"));

    // The modules opened before (the first module of a populated window) make way, unless they
    // cannot close unasked; nothing closes when nothing of the state can be opened.
    if (!plan.empty()) {
        for (int n = of_getslotcount(); n >= 1; --n) {
            QPointer<u_explorer> m = slot(n).object;
            if (!of_islive(m) || plannednodes.contains(openingnode(n)) || !cansimplyclose(m))
                continue;
            const sheeteventsuspension quiet(iuo_sheets);
            if (of_islive(m))
                iuo_sheets->of_closetab(iuo_sheets->of_getindex(m), false);
        }
    }

    std::vector<QPointer<u_explorer>> opened;
    int overlimit = 0;
    int failed = 0;
    for (const explorerstate::module* m : plan) {
        if (iuo_sheets->of_gettabcount() >= iuo_sheets->maxtabs()) {
            ++overlimit;
            continue;
        }
        m_pendingstate = *m;
        QPointer<u_explorer> module = of_openmodule(handles.value(m->node));
        const bool consumed = !m_pendingstate;
        m_pendingstate.reset();
        if (!of_islive(module)) {
            ++failed;
            continue;
        }
        if (!consumed) // it was open already
            restoremodulestate(module, m->state);
        if (of_islive(module))
            opened.push_back(module);
    }
    notegone(notes, overlimit, QStringLiteral("module(s) beyond the tab limit skipped"));
    notegone(notes, failed, QStringLiteral("module(s) that failed to open skipped"));

    // Tab order as saved; modules that stayed open follow.
    int position = 0;
    for (const QPointer<u_explorer>& m : opened) {
        if (!of_islive(m))
            continue;
        const int from = iuo_sheets->of_getindex(m) - 1;
        if (from != position && from >= 0) {
            const sheeteventsuspension quiet(iuo_sheets);
            iuo_sheets->tabBar()->moveTab(from, position);
        }
        ++position;
    }

    // The selected item last, through a selection as a click on a tab makes it (so a full strip
    // does not warn); only when a module is open for it, or a tab is free for one.
    int target = handles.value(state.selected, handles.value(state.front));
    if (target <= 0) // nothing to bring back: the item selected now keeps its module in front
        target = itv->of_selecteditem();
    bool served = false;
    for (int n = 1; n <= of_getslotcount() && target > 0; ++n) {
        const str_module& s = slot(n);
        if (of_islive(s.object) &&
            (s.itemhandle == target || (s.object->staticclass && s.classname == of_getclassofitem(target))))
            served = true;
    }
    if (target > 0 && (served || iuo_sheets->of_gettabcount() < iuo_sheets->maxtabs()) &&
        itv->of_selecteditem() != target) {
        const QScopedValueRollback fromtab(ib_fromtabselection, true);
        itv->selectitem(target); // the module in front may refuse
    } else if (target > 0 && served && itv->of_selecteditem() == target) {
        of_openmodule(target); // selected already: a single-instance module takes this item back as its own
    }
    if (of_islive(iuo_current_explorer)) {
        const sheeteventsuspension quiet(iuo_sheets);
        iuo_sheets->of_selecttab(iuo_current_explorer);
    } else {
        followselectedtab();
    }

    if (inv_nav) {
        const auto handlelist = [&](const std::vector<int>& nodes) {
            std::vector<int> out;
            for (const int node : nodes) {
                if (const int h = handles.value(node))
                    out.push_back(h);
            }
            return out;
        };
        inv_nav->of_restorelists(handlelist(state.back), handlelist(state.forward));
        updatehistorybuttons();
    }

    // After the selection, which expands the selected item's parents.
    for (const auto& [nodes, expand] : {std::pair{&state.expanded, true}, std::pair{&state.collapsed, false}}) {
        for (const int node : *nodes) {
            const QModelIndex index = itv->of_index(handles.value(node));
            if (index.isValid() && itv->model()->hasChildren(index))
                itv->setExpanded(index, expand);
        }
    }

    if (iuo_splitter) {
        if (state.splitter.size() == iuo_splitter->count() &&
            std::all_of(state.splitter.begin(), state.splitter.end(), [](int s) { return s > 0; }))
            iuo_splitter->setSizes(state.splitter);
        of_showtreepane(state.treeshown);
    }

    m_closed = state.closed;
    if (m_closed.size() > static_cast<size_t>(maxclosed))
        m_closed.resize(static_cast<size_t>(maxclosed));
    return finish(1);
}

void n_explorer::trackexpansion()
{
    for (const QMetaObject::Connection& c : m_treeconnections)
        disconnect(c);
    m_treeconnections.clear();
    m_expansionchanges.clear();
    const auto* model = itv ? qobject_cast<const treemodel*>(itv->model()) : nullptr;
    if (!model)
        return;
    const auto track = [this, model](const QModelIndex& index, bool expanded) {
        const int h = itv ? itv->of_handle(index) : 0;
        if (h == 0)
            return;
        if (expanded == model->of_initiallyexpanded(model->of_node(index)))
            m_expansionchanges.remove(h);
        else
            m_expansionchanges.insert(h, expanded);
    };
    m_treeconnections.push_back(
        connect(itv, &QTreeView::expanded, this, [track](const QModelIndex& i) { track(i, true); }));
    m_treeconnections.push_back(
        connect(itv, &QTreeView::collapsed, this, [track](const QModelIndex& i) { track(i, false); }));
    // A refill starts from the table's expansion again, under new handles.
    m_treeconnections.push_back(connect(model, &QAbstractItemModel::modelReset, this, [this] { m_expansionchanges.clear(); }));
}

QHash<int, int> n_explorer::itemsofnodes(QSet<int> nodes) const
{
    // Two passes without building an index, which would cost more than a restore opens: the first
    // row of each node, then the first item of each of those rows.
    QHash<int, int> out;
    const n_svc_ds* table = treetable();
    if (!itv || !table)
        return out;
    const int column = table->columnindex(QStringLiteral("node"));
    QHash<qint64, int> wanted; // row id -> node
    for (int row = 1; row <= table->rowcount() && !nodes.isEmpty(); ++row) {
        const std::optional<double> value = table->getitemnumber(row, column);
        if (value && *value == n_svc_ds::of_towhole<int>(value) && nodes.remove(static_cast<int>(*value)))
            wanted.insert(table->getrowidfromrow(row), static_cast<int>(*value));
    }
    const int first = itv->of_firsthandle();
    for (int h = first; h < first + itv->of_count() && out.size() < wanted.size(); ++h) {
        const auto it = wanted.constFind(itv->of_getdata(h));
        if (it != wanted.constEnd() && !out.contains(*it))
            out.insert(*it, h);
    }
    return out;
}

int n_explorer::openingnode(int ai_slot) const
{
    // The row the module was opened from names it; the item it was last reached through may be
    // another node's (a single-instance module).
    if (const int node = n_svc_ds::of_towhole<int>(slot(ai_slot).node))
        return node;
    if (const int node = nodeofitem(slot(ai_slot).itemhandle))
        return node;
    return slot(ai_slot).object ? slot(ai_slot).object->nodeid() : 0;
}

int n_explorer::nodeofitem(int al_handle) const
{
    return n_svc_ds::of_towhole<int>(of_getnodeofitem(al_handle));
}

void n_explorer::restorependingstate(u_explorer* auo, int al_node)
{
    if (!m_pendingstate || m_pendingstate->node != al_node)
        return;
    const QVariantMap state = std::move(m_pendingstate->state);
    m_pendingstate.reset();
    restoremodulestate(auo, state);
}

// ---------------------------------------------------------------------------------------------
// Recently closed modules

void n_explorer::rememberclosed(u_explorer* auo)
{
    if (m_restoring || !auo)
        return;
    int n = of_getslotcount();
    while (n >= 1 && slot(n).object != auo)
        --n;
    // The placeholder is not worth reopening: its class is missing.
    if (n < 1 || !moduleregistry::of_contains(slot(n).classname))
        return;
    explorerstate::module entry;
    entry.node = nodeofitem(slot(n).itemhandle);
    if (entry.node == 0)
        entry.node = auo->nodeid();
    entry.classname = slot(n).classname;
    // The tab is gone already: its text comes from the node's row, as it did when it opened.
    if (const n_svc_ds* table = treetable()) {
        const int row = table->of_findfirst(table->columnindex(QStringLiteral("node")), entry.node);
        entry.tabtext = row > 0 ? table->getitemstring(row, QStringLiteral("tabtext")) : QString();
    }
    if (entry.tabtext.isEmpty())
        entry.tabtext = slot(n).displayname;
    entry.state = savemodulestate(auo);
    std::erase_if(m_closed, [&](const explorerstate::module& m) {
        return m.node == entry.node && m.classname == entry.classname;
    });
    m_closed.insert(m_closed.begin(), std::move(entry));
    if (m_closed.size() > static_cast<size_t>(maxclosed))
        m_closed.resize(static_cast<size_t>(maxclosed));
    Q_EMIT statechanged();
}

int n_explorer::of_reopenclosedmodule(int ai_index)
{
    if (ai_index < 1 || ai_index > static_cast<int>(m_closed.size()) || !itv || !iuo_sheets)
        return -1;
    const explorerstate::module entry = m_closed[static_cast<size_t>(ai_index - 1)];
    const auto forget = [this, &entry] {
        std::erase_if(m_closed, [&](const explorerstate::module& m) {
            return m.node == entry.node && m.classname == entry.classname;
        });
        Q_EMIT statechanged();
    };
    const int handle = of_getitemofnode(entry.node);
    if (handle == 0 || of_getclassofitem(handle) != entry.classname ||
        !moduleregistry::of_contains(entry.classname)) {
        forget(); // its node or class is gone for good
        return -1;
    }

    m_pendingstate = entry;
    if (itv->of_selecteditem() == handle) {
        // The last tab closed and left its item selected: selecting it again would change nothing.
        if (ke_tvselectionchanging(handle, handle) == 0)
            ke_tvselectionchanged(0, handle);
    } else {
        itv->selectitem(handle); // asks the module in front, and the tab limit holds
    }
    m_pendingstate.reset();

    const int n = of_getobjectindex(iuo_current_explorer);
    if (n < 1 || slot(n).itemhandle != handle)
        return -1; // refused: the entry stays
    forget();
    return 1;
}

void n_explorer::ke_reopenclosed(const QString& as_index)
{
    bool ok = false;
    const int index = as_index.toInt(&ok);
    if (ok)
        of_reopenclosedmodule(index);
}

void n_explorer::of_addrecentlyclosedmenu(QMenu* menu)
{
    if (!menu || m_closed.empty())
        return;
    menu->addSeparator();
    QMenu* recent = menu->addMenu(tr("Recently Closed"));
    for (size_t i = 0; i < m_closed.size(); ++i) {
        const explorerstate::module& m = m_closed[i];
        QAction* action = recent->addAction(m.tabtext.isEmpty() ? m.classname : m.tabtext);
        // The window's action does the work; the entry only shows its keys.
        const QAction* reopen = i == 0 && m_shortcutsenabled ? of_getaction(exploreractions::reopenclosed) : nullptr;
        if (reopen)
            action->setShortcut(reopen->shortcut());
        // Found again when chosen: the list may have changed while the menu was open.
        connect(action, &QAction::triggered, this, [this, node = m.node, cls = m.classname] {
            const auto it = std::find_if(m_closed.begin(), m_closed.end(), [&](const explorerstate::module& e) {
                return e.node == node && e.classname == cls;
            });
            if (it != m_closed.end())
                of_reopenclosedmodule(static_cast<int>(it - m_closed.begin()) + 1);
        });
    }
}

void n_explorer::of_statechanged()
{
    Q_EMIT statechanged();
}

} // namespace zemexp
