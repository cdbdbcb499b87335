/*
 * Hosts an explorerview as the window's central widget and lets the controller's cleanup decide
 * whether the window may close.
 */
#include "explorerwindow.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/panes/explorerview.h>

#include <QCloseEvent>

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
    // The QPointer reads null once the view is destroyed, so callers then get nullptr, and
    // closeEvent goes straight on to QMainWindow.
    return m_view ? m_view->of_getexplorer() : nullptr;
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
