#include "mainwindow.h"

#include <zemexp/panes/explorerview.h>

#include <QAction>

mainwindow::mainwindow(const zemexp::n_svc_ds& modules, QWidget* parent) : zemexp::explorerwindow(parent)
{
    setWindowTitle(tr("zemexp demo"));
    view()->of_setmodules(modules);
    of_createmenus();
    QMenu* file = of_getmenu(zemexp::exploreractions::menu::file);
    file->addSeparator();
    QAction* quit = file->addAction(tr("E&xit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
    resize(1200, 800);
}

mainwindow::~mainwindow() = default;
