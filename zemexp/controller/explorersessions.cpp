#include "explorersessions_p.h"

#include <zemexp/controller/expansiontracker_p.h>
#include <zemexp/controller/exploreractions.h>
#include <zemexp/controller/explorerclosing_p.h>
#include <zemexp/controller/explorerfront_p.h>
#include <zemexp/controller/explorerselection_p.h>
#include <zemexp/controller/moduleslots_p.h>
#include <zemexp/controller/moduletree_p.h>
#include <zemexp/controller/n_explorer.h>
#include <zemexp/controller/explorerbusy_p.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/framework/sheeteventsuspension_p.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/cmode.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_splitcontainer_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QMenu>
#include <QScopedValueRollback>
#include <QTabBar>

#include <algorithm>

namespace zemexp {

namespace {

// Module code is the host's: an exception leaves the module without saved state, nothing more.
QVariantMap askmodulestate(explorerbusy& busy, u_explorer* module)
{
    QVariantMap state;
    if (!busy.run(module, module->nodeid(), "ke_savestate", [&] { module->ke_savestate(state); }))
        return {};
    return state;
}

void restoremodulestate(explorerbusy& busy, u_explorer* module, const QVariantMap& state)
{
    if (!state.isEmpty())
        busy.run(module, module->nodeid(), "ke_restorestate", [&] { module->ke_restorestate(state); });
}

void notegone(QStringList& notes, int count, const QString& what)
{
    if (count > 0)
        notes.append(QStringLiteral("%1 %2").arg(count).arg(what));
}

// The restore's answer: problems make a success partial, and are warned about and handed back.
int report(int result, const QStringList& notes, QString* problem)
{
    const QString text = notes.join(QStringLiteral("; "));
    if (!text.isEmpty())
        qWarning("zemexp: the saved explorer state was %s: %s", result < 0 ? "not applied" : "partly applied",
                 qUtf8Printable(text));
    if (problem)
        *problem = text;
    return !text.isEmpty() && result > 0 ? 0 : result;
}

// The nearest kept module of `kept` to position `at` (the one after it, else the one before); -1 when none.
qsizetype neighbour(const std::vector<bool>& kept, qsizetype at)
{
    for (qsizetype i = at + 1; i < static_cast<qsizetype>(kept.size()); ++i) {
        if (kept[static_cast<size_t>(i)])
            return i;
    }
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (kept[static_cast<size_t>(i)])
            return i;
    }
    return -1;
}

bool allpositive(const QList<int>& sizes)
{
    return std::all_of(sizes.begin(), sizes.end(), [](int s) { return s > 0; });
}

// A closed module is known by its node and class.
bool sameentry(const explorerstate::module& m, double node, const QString& classname)
{
    return m.node == node && m.classname == classname;
}

} // namespace

explorersessions::explorersessions(n_explorer& explorer, const explorerparts& parts, bool& fromtab, moduleslots& slots,
                                   const moduletree& tree, const expansiontracker& expansion,
                                   explorerselection& selection, explorerfront& front)
    : m_explorer(explorer), m_parts(parts), m_fromtab(fromtab), m_slots(slots), m_tree(tree), m_expansion(expansion),
      m_selection(selection), m_front(front)
{
}

// ---------------------------------------------------------------------------------------------
// Saving

explorerstate explorersessions::state()
{
    return gather(nullptr);
}

explorerstate explorersessions::gather(std::vector<QPointer<u_explorer>>* modules)
{
    explorerstate st;
    st.closed = m_closed;
    if (!m_parts.tree || !m_parts.sheets)
        return st;
    savemodules(st, modules);
    st.selected = m_tree.nodeofitem(m_parts.tree->of_selecteditem()).value_or(0);
    savehistory(st);
    saveexpansion(st);
    savesplitter(st);
    return st;
}

void explorersessions::savemodules(explorerstate& st, std::vector<QPointer<u_explorer>>* modules)
{
    // With `modules`, the modules are only listed: their own state is asked for as they close.
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    for (int tab = 1; tab <= sheets->of_gettabcount(); ++tab) {
        QPointer<u_explorer> m = qobject_cast<u_explorer*>(sheets->of_getobject(tab));
        const int n = m_explorer.of_getobjectindex(m);
        if (n < 1)
            continue;
        const str_module& s = m_slots.at(n);
        explorerstate::module entry{m_slots.savednode(n), s.classname,
                                    sheets->tabText(tab - 1).left(explorerstate::maxtext), {},
                                    !moduleregistry::of_contains(s.classname)};
        if (modules)
            modules->push_back(m);
        else
            entry.state = savemodulestate(m);
        st.modules.push_back(std::move(entry));
    }
    if (const int n = m_explorer.of_getobjectindex(m_parts.current); n > 0)
        st.front = m_slots.savednode(n);
}

QVariantMap explorersessions::savemodulestate(u_explorer* module)
{
    QPointer<u_explorer> guard = module;
    QVariantMap state = askmodulestate(m_parts.busy, module);
    if (state.isEmpty() || !guard)
        return state;
    // Written, a state the reader refuses would cost the whole session at the next start.
    const QString why = explorerstate::of_checkmodulestate(state);
    if (why.isEmpty())
        return state;
    const int n = m_slots.holding(module);
    const QString name = n > 0 ? m_slots.at(n).classname : QString::fromLatin1(module->metaObject()->className());
    const QString key = QStringLiteral("%1/%2").arg(name).arg(module->nodeid());
    if (!m_warnedstate.contains(key)) {
        m_warnedstate.insert(key);
        qWarning("zemexp: the state of module %s (node %d) is not saved: %s", qUtf8Printable(name), module->nodeid(),
                 qUtf8Printable(why));
    }
    return {};
}

void explorersessions::savehistory(explorerstate& st) const
{
    const n_explorer_navigator* nav = m_parts.nav.get();
    if (!nav)
        return;
    using where = explorerstate::point::where;
    const auto nodes = [&](const std::vector<historyentry>& entries, where list) {
        std::vector<double> out;
        for (const historyentry& e : entries) {
            const double node = m_tree.nodeofitem(e.handle).value_or(0);
            if (node == 0)
                continue;
            if (e.point)
                st.points.push_back({list, static_cast<int>(out.size()), e.point->menutext, e.point->state});
            out.push_back(node);
        }
        return out;
    };
    st.back = nodes(nav->of_getbackentries(), where::back);
    st.forward = nodes(nav->of_getforwardentries(), where::forward);
    const historyentry current = nav->of_getcurrententry();
    if (current.point && m_parts.tree && current.handle == m_parts.tree->of_selecteditem())
        st.points.push_back({where::current, 0, current.point->menutext, current.point->state});
}

void explorersessions::saveexpansion(explorerstate& st) const
{
    // Only what the user changed: new nodes and untouched ones keep following the table.
    const QHash<int, bool>& changes = m_expansion.changes();
    QList<int> changed = changes.keys();
    std::sort(changed.begin(), changed.end()); // tree order of a fill, so equal windows save equal states
    for (const int h : changed) {
        if (const double node = m_tree.nodeofitem(h).value_or(0); node != 0)
            (changes.value(h) ? st.expanded : st.collapsed).push_back(node);
    }
}

void explorersessions::savesplitter(explorerstate& st) const
{
    const QPointer<u_splitcontainer_explorer>& splitter = m_parts.splitter;
    if (!splitter)
        return;
    const QList<int> sizes = splitter->sizes();
    // A hidden pane has size 0; such sizes would hide it again when it is shown.
    if (allpositive(sizes))
        st.splitter = sizes;
    st.treeshown = splitter->showpart() != 2;
}

// ---------------------------------------------------------------------------------------------
// Restoring

int explorersessions::restore(const explorerstate& state, QStringList notes, QString* problem)
{
    if (!m_parts.tree || !m_parts.sheets || m_parts.tree->of_count() == 0) {
        notes.append(QStringLiteral("the explorer has no tree, tabs or module table yet"));
        return report(-1, notes, problem);
    }
    // A state handed over as it is gets the reader's checks: a damaged one is not applied at all.
    if (const QString damaged = state.of_checklists(); !damaged.isEmpty()) {
        notes.append(damaged);
        return report(-1, notes, problem);
    }
    const QScopedValueRollback restoring(m_restoring, true);
    const QHash<double, int> handles = itemsof(state);
    const plan p = planmodules(state, handles, notes);
    // Nothing closes when nothing of the state can be opened.
    if (!p.modules.empty())
        makeway(p.nodes);
    ordertabs(openplanned(p, handles, notes));
    restoreselection(state, handles);
    restorehistory(state, handles);
    // After the selection, which expands the selected item's parents.
    restoreexpansion(state, handles);
    restoresplitter(state);
    restoreclosed(state, handles, notes);
    return report(1, notes, problem);
}

QHash<double, int> explorersessions::itemsof(const explorerstate& state) const
{
    QSet<double> wanted{state.front, state.selected};
    for (const std::vector<explorerstate::module>* list : {&state.modules, &state.closed}) {
        for (const explorerstate::module& m : *list)
            wanted.insert(m.node);
    }
    for (const std::vector<double>* list : {&state.back, &state.forward, &state.expanded, &state.collapsed})
        wanted.unite(QSet<double>(list->begin(), list->end()));
    return m_tree.itemsofnodes(wanted);
}

bool explorersessions::opensasbefore(const explorerstate::module& m, const QHash<double, int>& handles) const
{
    // (A placeholder comes back as one; a class that was there and is gone does not.)
    return m_tree.classofitem(handles.value(m.node)) == m.classname &&
           (m.placeholder || moduleregistry::of_contains(m.classname));
}

void explorersessions::restoreclosed(const explorerstate& state, const QHash<double, int>& handles,
                                     QStringList& notes)
{
    // Only what Ctrl+Shift+T can reopen; a placeholder is never remembered as closed.
    m_closed.clear();
    int gone = 0;
    for (const explorerstate::module& m : state.closed) {
        if (handles.contains(m.node) && !m.placeholder && opensasbefore(m, handles) &&
            explorerstate::of_checkmodulestate(m.state).isEmpty()) {
            m_closed.push_back(m);
            m_closed.back().tabtext.truncate(explorerstate::maxtext);
        } else {
            ++gone;
        }
    }
    notegone(notes, gone, QStringLiteral("closed module(s) whose node or class is gone skipped"));
    trimclosed();
}

explorersessions::plan explorersessions::planmodules(const explorerstate& state, const QHash<double, int>& handles,
                                                     QStringList& notes) const
{
    // What can be opened: the node is there, still names the same class, and the class exists.
    plan p;
    int gone = 0;
    int changed = 0;
    for (const explorerstate::module& m : state.modules) {
        if (!handles.contains(m.node)) {
            ++gone;
        } else if (!opensasbefore(m, handles)) {
            ++changed;
        } else if (!p.nodes.contains(m.node)) {
            p.nodes.insert(m.node);
            p.modules.push_back(&m);
        }
    }
    notegone(notes, gone, QStringLiteral("module(s) of nodes that are gone skipped"));
    notegone(notes, changed, QStringLiteral("module(s) whose class is gone or changed skipped"));
    return p;
}

void explorersessions::makeway(const QSet<double>& plannednodes)
{
    // The modules opened before (the first module of a populated window) make way, unless they
    // cannot close unasked.
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    for (int n = m_slots.count(); n >= 1; --n) {
        QPointer<u_explorer> m = m_slots.at(n).object;
        if (!n_explorer::of_islive(m) || plannednodes.contains(m_slots.savednode(n)) ||
            !explorerclosing::cansimplyclose(m_parts.busy, m))
            continue;
        const sheeteventsuspension quiet(sheets);
        if (n_explorer::of_islive(m))
            sheets->of_closetab(sheets->of_getindex(m), false);
    }
}

std::vector<QPointer<u_explorer>> explorersessions::openplanned(const plan& p, const QHash<double, int>& handles,
                                                                QStringList& notes)
{
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    std::vector<QPointer<u_explorer>> opened;
    int overlimit = 0;
    int failed = 0;
    for (const explorerstate::module* m : p.modules) {
        if (sheets->of_gettabcount() >= sheets->maxtabs()) {
            ++overlimit;
            continue;
        }
        m_pendingstate = *m;
        QPointer<u_explorer> module = m_explorer.of_openmodule(handles.value(m->node));
        const bool consumed = !m_pendingstate;
        m_pendingstate.reset();
        if (!n_explorer::of_islive(module)) {
            ++failed;
            continue;
        }
        if (!consumed) // it was open already
            restoremodulestate(m_parts.busy, module, m->state);
        if (n_explorer::of_islive(module))
            opened.push_back(module);
    }
    notegone(notes, overlimit, QStringLiteral("module(s) beyond the tab limit skipped"));
    notegone(notes, failed, QStringLiteral("module(s) that failed to open skipped"));
    return opened;
}

void explorersessions::ordertabs(const std::vector<QPointer<u_explorer>>& opened)
{
    // Tab order as saved; modules that stayed open follow.
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    int position = 0;
    for (const QPointer<u_explorer>& m : opened) {
        if (!n_explorer::of_islive(m))
            continue;
        const int from = sheets->of_getindex(m) - 1;
        if (from != position && from >= 0) {
            const sheeteventsuspension quiet(sheets);
            sheets->tabBar()->moveTab(from, position);
        }
        ++position;
    }
}

void explorersessions::restoreselection(const explorerstate& state, const QHash<double, int>& handles)
{
    // The selected item last, through a selection as a click on a tab makes it (so a full strip
    // does not warn); only when a module is open for it, or a tab is free for one.
    const QPointer<u_tv_explorer>& tree = m_parts.tree;
    const QPointer<u_sheets_explorer>& sheets = m_parts.sheets;
    int target = handles.value(state.selected, handles.value(state.front));
    if (target <= 0) // nothing to bring back: the item selected now keeps its module in front
        target = tree->of_selecteditem();
    const bool isserved = served(target);
    if (target > 0 && (isserved || sheets->of_gettabcount() < sheets->maxtabs()) && tree->of_selecteditem() != target) {
        const QScopedValueRollback fromtab(m_fromtab, true);
        tree->selectitem(target); // the module in front may refuse
    } else if (target > 0 && isserved && tree->of_selecteditem() == target) {
        m_explorer.of_openmodule(target); // selected already: a single-instance module takes this item back as its own
    }
    if (n_explorer::of_islive(m_parts.current)) {
        const sheeteventsuspension quiet(sheets);
        sheets->of_selecttab(m_parts.current);
    } else {
        m_selection.followselectedtab();
    }
    // Opening the state's modules said so in the status bar; no activation may have followed.
    m_front.refreshstatus();
}

bool explorersessions::served(int item) const
{
    // An open module shows the item already, or is the single instance of the item's class.
    bool found = false;
    for (int n = 1; n <= m_slots.count() && item > 0; ++n) {
        const str_module& s = m_slots.at(n);
        if (n_explorer::of_islive(s.object) &&
            (s.itemhandle == item || (s.object->staticclass && s.classname == m_tree.classofitem(item))))
            found = true;
    }
    return found;
}

void explorersessions::restorehistory(const explorerstate& state, const QHash<double, int>& handles)
{
    if (!m_parts.nav)
        return;
    using where = explorerstate::point::where;
    const auto pointat = [&](where list, int at) -> std::shared_ptr<const historypoint> {
        for (const explorerstate::point& p : state.points) {
            if (p.list == list && p.at == at)
                return std::make_shared<historypoint>(historypoint{p.state, p.menutext});
        }
        return nullptr;
    };
    const auto entries = [&](const std::vector<double>& nodes, where list) {
        std::vector<historyentry> out;
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (const int h = handles.value(nodes[i]))
                out.push_back({h, pointat(list, static_cast<int>(i))});
        }
        return out;
    };
    // The point the user was on holds only while the tree is back on its node.
    const int selected = m_parts.tree ? m_parts.tree->of_selecteditem() : 0;
    historyentry current{selected, nullptr};
    if (selected > 0 && selected == handles.value(state.selected))
        current.point = pointat(where::current, 0);
    m_parts.nav->of_restoreentries(entries(state.back, where::back), entries(state.forward, where::forward),
                                   std::move(current));
    m_front.updatehistorybuttons();
}

void explorersessions::restoreexpansion(const explorerstate& state, const QHash<double, int>& handles)
{
    const QPointer<u_tv_explorer>& tree = m_parts.tree;
    for (const auto& [nodes, expand] : {std::pair{&state.expanded, true}, std::pair{&state.collapsed, false}}) {
        for (const double node : *nodes) {
            const QModelIndex index = tree->of_index(handles.value(node));
            if (index.isValid() && tree->model()->hasChildren(index))
                tree->setExpanded(index, expand);
        }
    }
}

void explorersessions::restoresplitter(const explorerstate& state)
{
    const QPointer<u_splitcontainer_explorer>& splitter = m_parts.splitter;
    if (!splitter)
        return;
    if (state.splitter.size() == splitter->count() && allpositive(state.splitter))
        splitter->setSizes(state.splitter);
    m_explorer.of_showtreepane(state.treeshown);
}

void explorersessions::restorepending(u_explorer* module, double node)
{
    if (!m_pendingstate || m_pendingstate->node != node)
        return;
    const QVariantMap state = std::move(m_pendingstate->state);
    m_pendingstate.reset();
    restoremodulestate(m_parts.busy, module, state);
}

// ---------------------------------------------------------------------------------------------
// Recently closed modules

void explorersessions::trimclosed()
{
    if (m_closed.size() > static_cast<size_t>(n_explorer::maxclosed))
        m_closed.resize(static_cast<size_t>(n_explorer::maxclosed));
}

void explorersessions::forget(const explorerstate::module& entry)
{
    std::erase_if(m_closed, [&](const explorerstate::module& m) { return sameentry(m, entry.node, entry.classname); });
}

void explorersessions::rememberclosed(u_explorer* module)
{
    if (m_restoring || !module)
        return;
    const int n = m_slots.holding(module);
    if (n < 1)
        return;
    // The placeholder is not worth reopening: its class is missing. A closing window keeps it.
    const bool reopenable = moduleregistry::of_contains(m_slots.at(n).classname);
    if (!reopenable) {
        if (m_closing)
            recordclosing(module, {});
        return;
    }
    explorerstate::module entry;
    entry.node = m_tree.nodeofitem(m_slots.at(n).itemhandle).value_or(0);
    if (entry.node == 0)
        entry.node = module->nodeid();
    entry.classname = m_slots.at(n).classname;
    // The tab is gone already: its text comes from the node's row, as it did when it opened.
    entry.tabtext = m_tree.tabtextofnode(entry.node);
    if (entry.tabtext.isEmpty())
        entry.tabtext = m_slots.at(n).displayname;
    entry.tabtext.truncate(explorerstate::maxtext);
    entry.state = savemodulestate(module);
    if (m_closing)
        recordclosing(module, entry.state);
    forget(entry);
    m_closed.insert(m_closed.begin(), std::move(entry));
    trimclosed();
    Q_EMIT m_explorer.statechanged();
}

// ---------------------------------------------------------------------------------------------
// The window closing

void explorersessions::beginclosing()
{
    if (m_closingdepth++ > 0)
        return;
    // Listed before anything closes; their own state is asked for as each one closes, after its
    // question, so a module that saved comes back clean.
    closingrecord r;
    r.before = gather(&r.open);
    r.closedwith.resize(r.open.size());
    r.discarded.resize(r.open.size());
    m_closing = std::move(r);
}

void explorersessions::closeanswered(const u_explorer* module, int answer)
{
    if (!m_closing || !module)
        return;
    // Agreeing while still not in the normal mode lets the unsaved changes go, as saying so does.
    const int n = m_slots.holding(module);
    const bool unsaved = n > 0 && m_slots.at(n).mode != static_cast<int>(cmode::normal);
    if (answer != u_explorer::discarded && (answer == -1 || !unsaved))
        return;
    for (size_t i = 0; i < m_closing->open.size(); ++i) {
        if (m_closing->open[i] == module)
            m_closing->discarded[i] = true;
    }
}

void explorersessions::recordclosing(const u_explorer* module, const QVariantMap& state)
{
    for (size_t i = 0; i < m_closing->open.size(); ++i) {
        if (m_closing->open[i] == module)
            m_closing->closedwith[i] = state;
    }
}

std::optional<explorerstate> explorersessions::endclosing()
{
    if (m_closingdepth == 0 || --m_closingdepth > 0 || !m_closing)
        return std::nullopt;
    closingrecord r = std::move(*m_closing);
    m_closing.reset();
    explorerstate st = std::move(r.before);
    std::vector<bool> kept(st.modules.size());
    for (size_t i = 0; i < kept.size(); ++i)
        kept[i] = r.closedwith[i].has_value() && !r.discarded[i];
    // The front (and selected) module thrown away: its neighbour comes to the front instead, so
    // that selecting the saved node does not open the module again.
    const auto at = [&](double node) {
        for (size_t i = 0; i < st.modules.size(); ++i) {
            if (st.modules[i].node == node)
                return static_cast<qsizetype>(i);
        }
        return qsizetype{-1};
    };
    if (const qsizetype front = at(st.front); front >= 0 && !kept[static_cast<size_t>(front)]) {
        const qsizetype next = neighbour(kept, front);
        st.front = next >= 0 ? st.modules[static_cast<size_t>(next)].node : 0;
        st.selected = st.front;
    } else if (const qsizetype selected = at(st.selected); selected >= 0 && !kept[static_cast<size_t>(selected)]) {
        st.selected = st.front;
    }
    std::vector<explorerstate::module> modules;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!kept[i])
            continue;
        modules.push_back(std::move(st.modules[i]));
        modules.back().state = std::move(*r.closedwith[i]);
    }
    st.modules = std::move(modules);
    return st;
}

int explorersessions::reopen(int index)
{
    const QPointer<u_tv_explorer>& tree = m_parts.tree;
    if (index < 1 || index > static_cast<int>(m_closed.size()) || !tree || !m_parts.sheets)
        return -1;
    const explorerstate::module entry = m_closed[static_cast<size_t>(index - 1)];
    const int handle = m_tree.itemofnode(entry.node);
    if (handle == 0 || m_tree.classofitem(handle) != entry.classname || !moduleregistry::of_contains(entry.classname)) {
        forget(entry); // its node or class is gone for good
        Q_EMIT m_explorer.statechanged();
        return -1;
    }

    m_pendingstate = entry;
    if (tree->of_selecteditem() == handle) {
        // The last tab closed and left its item selected: selecting it again would change nothing.
        if (m_explorer.ke_tvselectionchanging(handle, handle) == 0)
            m_explorer.ke_tvselectionchanged(0, handle);
    } else {
        tree->selectitem(handle); // asks the module in front, and the tab limit holds
    }
    m_pendingstate.reset();

    const int n = m_explorer.of_getobjectindex(m_parts.current);
    if (n < 1 || m_slots.at(n).itemhandle != handle)
        return -1; // refused: the entry stays
    forget(entry);
    Q_EMIT m_explorer.statechanged();
    return 1;
}

void explorersessions::addrecentlyclosedmenu(QMenu* menu)
{
    if (!menu || m_closed.empty())
        return;
    menu->addSeparator();
    QMenu* recent = menu->addMenu(n_explorer::tr("Recently Closed"));
    for (size_t i = 0; i < m_closed.size(); ++i) {
        const explorerstate::module& m = m_closed[i];
        QAction* action = recent->addAction(m.tabtext.isEmpty() ? m.classname : m.tabtext);
        // The window's action does the work; the entry only shows its keys.
        const QAction* reopenaction = i == 0 && m_explorer.of_shortcutsenabled()
                                          ? m_explorer.of_getaction(exploreractions::reopenclosed)
                                          : nullptr;
        if (reopenaction)
            action->setShortcut(reopenaction->shortcut());
        // Found again when chosen: the list may have changed while the menu was open.
        QObject::connect(action, &QAction::triggered, &m_explorer, [this, node = m.node, cls = m.classname] {
            const auto it = std::find_if(m_closed.begin(), m_closed.end(),
                                         [&](const explorerstate::module& e) { return sameentry(e, node, cls); });
            if (it != m_closed.end())
                reopen(static_cast<int>(it - m_closed.begin()) + 1);
        });
    }
}

} // namespace zemexp
