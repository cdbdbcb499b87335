#include "mainwindow.h"

#include <zemexp/panes/explorerview.h>

#include <QAction>
#include <QScreen>

mainwindow::mainwindow(const zemexp::n_svc_ds& modules, QWidget* parent) : zemexp::explorerwindow(parent)
{
    setWindowTitle(tr("zemexp demo"));
    view()->of_setmodules(modules);
    of_createmenus();
    QMenu* file = of_getmenu(zemexp::exploreractions::menu::file);
    file->addSeparator();
    QAction* quit = file->addAction(tr("E&xit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
    // Roomy where the screen allows, never larger than it (high scale factors shrink it a lot).
    const QRect available = screen()->availableGeometry();
    resize(QSize(1200, 800).boundedTo(available.size() * 0.9));
    move(available.center() - rect().center());
}

mainwindow::~mainwindow() = default;
