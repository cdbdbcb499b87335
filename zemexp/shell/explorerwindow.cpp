#include "explorerwindow.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/shell/explorerview.h>

#include <QCloseEvent>
#include <QMenuBar>
#include <QPointer>

namespace zemexp {

struct explorerwindow::Private {
    QPointer<explorerview> view;
    QPointer<QMenu> file;
    QPointer<QMenu> viewmenu;
    QPointer<QMenu> go;
    bool closewaits = false; // closed while a module was asking the user: closes once it has finished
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
    if (d->file || !e)
        return;
    const auto add = [&](const QString& title, exploreractions::menu which) {
        QMenu* m = menuBar()->addMenu(title);
        m->addActions(e->of_getactions()->of_menuactions(which));
        return m;
    };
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

void explorerwindow::closeEvent(QCloseEvent* event)
{
    n_explorer* e = explorer();
    if (e && e->of_isbusy()) {
        // Asking every module to close while one of them is in the middle of an event would
        // question it twice at once: the close waits for that event and then runs, once.
        event->ignore();
        if (!std::exchange(d->closewaits, true)) {
            e->of_whenidle(this, [this] {
                d->closewaits = false;
                close();
            });
        }
        return;
    }
    if (e && e->of_cleanup() == -1) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace zemexp
