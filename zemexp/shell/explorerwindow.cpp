#include "explorerwindow.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/shell/explorerview.h>

#include <QCloseEvent>
#include <QMenuBar>

namespace zemexp {

explorerwindow::explorerwindow(QWidget* parent) : explorerwindow(std::make_unique<n_explorer>(), parent) {}

explorerwindow::explorerwindow(std::unique_ptr<n_explorer> explorer, QWidget* parent)
    : QMainWindow(parent), m_view(new explorerview(std::move(explorer), this))
{
    setCentralWidget(m_view);
}

explorerwindow::~explorerwindow() = default;

explorerview* explorerwindow::view() const
{
    return m_view;
}

n_explorer* explorerwindow::explorer() const
{
    return m_view ? m_view->of_getexplorer() : nullptr;
}

void explorerwindow::of_createmenus()
{
    n_explorer* e = explorer();
    if (m_file || !e)
        return;
    const auto add = [&](const QString& title, exploreractions::menu which) {
        QMenu* m = menuBar()->addMenu(title);
        m->addActions(e->of_getactions()->of_menuactions(which));
        return m;
    };
    m_file = add(tr("&File"), exploreractions::menu::file);
    m_viewmenu = add(tr("&View"), exploreractions::menu::view);
    m_go = add(tr("&Go"), exploreractions::menu::go);
}

QMenu* explorerwindow::of_getmenu(exploreractions::menu am_menu) const
{
    switch (am_menu) {
    case exploreractions::menu::file: return m_file;
    case exploreractions::menu::view: return m_viewmenu;
    case exploreractions::menu::go: return m_go;
    case exploreractions::menu::none: break;
    }
    return nullptr;
}

void explorerwindow::closeEvent(QCloseEvent* event)
{
    if (n_explorer* e = explorer(); e && e->of_cleanup() == -1) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace zemexp
