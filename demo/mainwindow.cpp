#include "mainwindow.h"

#include <zemexp/panes/explorerview.h>

mainwindow::mainwindow(const zemexp::n_svc_ds& modules, QWidget* parent) : zemexp::explorerwindow(parent)
{
    setWindowTitle(tr("zemexp demo"));
    view()->of_setmodules(modules);
    resize(1200, 800);
}

mainwindow::~mainwindow() = default;
