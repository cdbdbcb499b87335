/*
 * Builds a real explorer window around a two-row module table and gives the tester short ways to
 * select items and look up modules. The constructor shows the window, loads the table and lets the
 * event loop settle; selecting and destroying settle too, so that callers see the state after
 * deferred work has run. The lookups go through a guarded controller pointer and return 0, null or
 * an empty string once the controller is gone. Windows share a single registration of the start
 * class through a count.
 */
#include "testerwindow_p.h"

#include <zemexp/core/moduleregistry.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_border_explorer.h>
#include <zemexp/panes/u_dwtb_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_splitcontainer_explorer.h>
#include <zemexp/panes/u_statusbar_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>
#include <zemexp/shell/explorerview.h>

#include <QCoreApplication>
#include <QEvent>

namespace zemexp {

namespace {

// The first item's module: answers every event as the base does.
class testerstart : public u_explorer {
public:
    using u_explorer::u_explorer;
};

// How many tester windows exist. The first registers the start class and the last unregisters it,
// so a second window can come and go while the first still needs the class.
int windows = 0;

} // namespace

int testerexplorer::ke_tvselectionchanging(int oldhandle, int newhandle)
{
    // The base decides and its answer is passed on unchanged; it is only noted on the way.
    const int answer = n_explorer::ke_tvselectionchanging(oldhandle, newhandle);
    lastchanging = answer;
    return answer;
}

void testerexplorer::ke_moduleopened(const QString& as_classname, const QString& as_title)
{
    // Counted after the base returns, so an exception out of the base leaves the count as it was.
    n_explorer::ke_moduleopened(as_classname, as_title);
    ++opened;
}

QString testerwindow::startlabel()
{
    return QStringLiteral("Start");
}

QString testerwindow::startclass()
{
    return QStringLiteral("zemexp-tester-start");
}

struct testerwindow::Private {
    std::unique_ptr<explorerwindow> window;
    QPointer<testerexplorer> explorer;
};

testerwindow::testerwindow(const QString& as_classname) : d(std::make_unique<Private>())
{
    if (windows++ == 0)
        registerModule<testerstart>(startclass());
    auto explorer = std::make_unique<testerexplorer>();
    // The pointer is taken before the window receives ownership of the controller. Being guarded,
    // it turns null when the controller is deleted.
    d->explorer = explorer.get();
    d->window = std::make_unique<explorerwindow>(std::move(explorer));
    d->window->resize(1000, 700);
    d->window->show();

    n_svc_ds table;
    table.of_setdataobject(QStringLiteral("explorer_tree"));
    // Both rows hang under parent 0 and sort by node number, which puts the start item (1) ahead
    // of the module's item (2). The numbers are stored as doubles.
    const auto add = [&table](int node, const QString& label, const QString& classname) {
        const int r = table.insertrow();
        table.setitem(r, QStringLiteral("parentnode"), 0.0);
        table.setitem(r, QStringLiteral("node"), double(node));
        table.setitem(r, QStringLiteral("displaytext"), label);
        table.setitem(r, QStringLiteral("classname"), classname);
        table.setitem(r, QStringLiteral("sortorder"), double(node));
        table.setitem(r, QStringLiteral("expanded"), 1.0);
    };
    add(startnode, startlabel(), startclass());
    add(modulenode, as_classname, as_classname);
    d->window->view()->of_setmodules(table);
    of_settle();
}

testerwindow::~testerwindow()
{
    // The window and its modules go before the start class is unregistered. After an explicit
    // `of_destroy` this call does nothing.
    of_destroy();
    if (--windows == 0)
        moduleregistry::of_unregister(startclass());
}

testerexplorer* testerwindow::explorer() const
{
    return d->explorer;
}

explorerwindow* testerwindow::window() const
{
    return d->window.get();
}

// Returns an empty list once the window is destroyed, and leaves out any part that is null, so
// callers can use the pointers unchecked.
std::vector<QObject*> testerwindow::of_watched() const
{
    std::vector<QObject*> out;
    if (!d->window)
        return out;
    explorerview* view = d->window->view();
    QObject* const objects[] = {d->explorer.data(), d->window.get(), view,
                                view->treeview(),   view->sheets(),  view->toolbar(),
                                view->splitter(),   view->titlebar(), view->statusbar()};
    for (QObject* o : objects) {
        if (o)
            out.push_back(o);
    }
    return out;
}

int testerwindow::of_item(int node) const
{
    return d->explorer ? d->explorer->of_getitemofnode(node) : 0;
}

QString testerwindow::of_label(int node) const
{
    u_tv_explorer* tree = d->explorer ? d->explorer->of_getexplorertreeview() : nullptr;
    return tree ? tree->of_getlabel(of_item(node)) : QString();
}

int testerwindow::of_select(int node)
{
    u_tv_explorer* tree = d->explorer ? d->explorer->of_getexplorertreeview() : nullptr;
    if (!tree)
        return -1;
    // The tree's answer is taken before settling, but returned only after the work the selection
    // deferred has run. Without a tree the result is -1.
    const int answer = tree->selectitem(of_item(node));
    of_settle();
    return answer;
}

u_explorer* testerwindow::of_module(int node) const
{
    return d->explorer ? d->explorer->of_getmoduleofnode(node) : nullptr;
}

u_explorer* testerwindow::of_front() const
{
    u_sheets_explorer* sheets = d->explorer ? d->explorer->of_getexplorersheets() : nullptr;
    // The cast gives null when the tab in front holds something other than a module.
    return sheets ? qobject_cast<u_explorer*>(sheets->of_getobject(sheets->of_getselectedindex())) : nullptr;
}

void testerwindow::of_destroy()
{
    if (!d->window)
        return;
    if (d->explorer) {
        // The forced close is set before the modules are closed, so that none of them can hold up
        // the teardown.
        d->explorer->of_forceclose();
        d->explorer->ke_closeallmodules();
    }
    // Lets deletions posted by the closing modules run while the window still exists; the second
    // call below handles what the window's own destruction posted.
    of_settle();
    d->window.reset();
    of_settle();
}

void testerwindow::of_settle()
{
    // Work the shell defers until module code has returned is started by events: a few rounds
    // carry out what each round posted.
    for (int round = 0; round < 10; ++round) {
        // `processEvents` by itself can leave deferred deletions waiting for an outer event loop,
        // so they are sent explicitly. The fixed number of rounds ends the loop even if each round
        // posts new work.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace zemexp
