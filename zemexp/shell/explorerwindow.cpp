/*
 * Puts an explorerview at the centre of a main window and adds what belongs to the window: menus
 * built from the controller's actions, a title that tracks the current module, and a close event.
 * Session calls pass on to the view, which also decides whether closing may go on. The controller
 * is looked up through the view at each use, so it may be missing, and the code here allows for
 * that.
 */
#include "explorerwindow.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/controller/str_module.h>
#include <zemexp/modules/cmode.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_border_explorer.h>
#include <zemexp/shell/explorerview.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>

namespace zemexp {

struct explorerwindow::Private {
    // QMainWindow deletes its central widget when another replaces it, so the view can vanish and
    // is checked before it is used.
    QPointer<explorerview> view;
    QPointer<QMenu> file;
    QPointer<QMenu> viewmenu;
    QPointer<QMenu> go;
    bool titlefollows = false;
    QString basetitle; // the host's title, "App" in "Orders — App"
    std::vector<QMetaObject::Connection> titlewatch;
};

explorerwindow::explorerwindow(QWidget* parent) : explorerwindow(std::make_unique<n_explorer>(), parent) {}

explorerwindow::explorerwindow(std::unique_ptr<n_explorer> explorer, QWidget* parent)
    : QMainWindow(parent), d(std::make_unique<Private>())
{
    d->view = new explorerview(std::move(explorer), this);
    setCentralWidget(d->view);
}

explorerwindow::~explorerwindow() = default;

explorerview* explorerwindow::view() const
{
    return d->view;
}

n_explorer* explorerwindow::explorer() const
{
    return d->view ? d->view->of_getexplorer() : nullptr;
}

void explorerwindow::of_createmenus()
{
    n_explorer* e = explorer();
    // The menus are built once; without a controller nothing is built, and a later call can still
    // do it.
    if (d->file || !e)
        return;
    const auto add = [&](const QString& title, exploreractions::menu which) {
        QMenu* m = menuBar()->addMenu(title);
        m->addActions(e->of_getactions()->of_menuactions(which));
        return m;
    };
    // A reader lists the bar among the window's parts; a host that named it keeps its name.
    if (menuBar()->accessibleName().isEmpty())
        menuBar()->setAccessibleName(tr("Main menu"));
    d->file = add(tr("&File"), exploreractions::menu::file);
    d->viewmenu = add(tr("&View"), exploreractions::menu::view);
    d->go = add(tr("&Go"), exploreractions::menu::go);
}

QMenu* explorerwindow::of_getmenu(exploreractions::menu am_menu) const
{
    switch (am_menu) {
    case exploreractions::menu::file: return d->file;
    case exploreractions::menu::view: return d->viewmenu;
    case exploreractions::menu::go: return d->go;
    case exploreractions::menu::none: break;
    }
    return nullptr;
}

explorersession* explorerwindow::of_setsessionfile(const QString& path, bool ab_restore)
{
    return d->view ? d->view->of_setsessionfile(path, ab_restore) : nullptr;
}

explorersession* explorerwindow::of_getsession() const
{
    return d->view ? d->view->of_getsession() : nullptr;
}

void explorerwindow::of_settitlefollowsmodule(bool ab_follow)
{
    // A repeated true must stop here: it would store the composed title, say "Orders[*] — App", as
    // the host's own.
    if (ab_follow == d->titlefollows)
        return;
    d->titlefollows = ab_follow;
    for (const QMetaObject::Connection& c : d->titlewatch)
        disconnect(c);
    d->titlewatch.clear();
    if (!ab_follow) {
        setWindowModified(false);
        setWindowTitle(d->basetitle);
        return;
    }
    d->basetitle = windowTitle();
    if (n_explorer* e = explorer()) {
        const auto follow = [this] { followtitle(); };
        d->titlewatch = {connect(e, &n_explorer::currentmodulechanged, this, follow),
                         connect(e, &n_explorer::modechanged, this, follow),
                         connect(e, &n_explorer::moduleclosed, this, follow),
                         connect(e, &n_explorer::modulesrefreshed, this, follow)};
    }
    followtitle();
}

bool explorerwindow::of_titlefollowsmodule() const
{
    return d->titlefollows;
}

void explorerwindow::followtitle()
{
    const QString app = d->basetitle.isEmpty() ? QGuiApplication::applicationDisplayName() : d->basetitle;
    n_explorer* e = explorer();
    u_explorer* current = e ? e->of_getcurrentmodule() : nullptr;
    if (!n_explorer::of_islive(current)) {
        // Cleared first, as the plain title need not have a [*] for the mark.
        setWindowModified(false);
        setWindowTitle(app);
        return;
    }
    // The title bar shows the module's own title, or its item's label without the edit marker.
    QString module = d->view && d->view->titlebar() ? d->view->titlebar()->of_getheadertext() : QString();
    const str_module* slot = e->of_getslot(e->of_getobjectindex(current));
    if (module.isEmpty() && slot)
        module = slot->displayname;
    module.replace(QLatin1String("[*]"), QLatin1String("[*][*]")); // shown as written, not as the mark
    // With module "Orders" and app "App" the title is "Orders[*] — App"; Qt shows the mark at [*]
    // while the window is modified. Both values go through one arg call, so a %2 inside a module
    // title stays as it is.
    setWindowTitle(QStringLiteral("%1[*] \u2014 %2").arg(module, app));
    // Set after the title, which must hold [*] by then. A mode other than normal counts as
    // modified, a missing slot does not.
    setWindowModified(slot && slot->mode != static_cast<int>(cmode::normal));
}

void explorerwindow::closeEvent(QCloseEvent* event)
{
    // Both −1 (refused) and 0 (a module is asking) keep the window open; after 0 the view closes
    // the window again by itself once the controller is idle.
    if (d->view && d->view->of_closeexplorer() != 1) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace zemexp
