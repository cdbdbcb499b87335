#include "mainwindow.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/framework/n_svc_ds.h>
#include <zemexp/panes/u_border_explorer.h>
#include <zemexp/panes/u_dwtb_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_splitcontainer_explorer.h>
#include <zemexp/panes/u_statusbar_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QCloseEvent>
#include <QVBoxLayout>

mainwindow::mainwindow(const zemexp::n_svc_ds& modules, QWidget* parent)
    : QMainWindow(parent), m_explorer(std::make_unique<zemexp::n_explorer>())
{
    setWindowTitle(tr("zemexp demo"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolbar = new zemexp::u_dwtb_explorer(central);
    auto* splitter = new zemexp::u_splitcontainer_explorer(central);
    auto* tree = new zemexp::u_tv_explorer(splitter);
    auto* right = new QWidget(splitter);
    auto* rightlayout = new QVBoxLayout(right);
    rightlayout->setContentsMargins(0, 0, 0, 0);
    rightlayout->setSpacing(0);
    auto* title = new zemexp::u_border_explorer(right);
    auto* sheets = new zemexp::u_sheets_explorer(right);
    rightlayout->addWidget(title);
    rightlayout->addWidget(sheets, 1);
    splitter->addWidget(tree);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1); // a wider window widens the modules, not the tree
    splitter->setSizes({250, 950});
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);
    setCentralWidget(central);
    auto* status = new zemexp::u_statusbar_explorer(this);
    setStatusBar(status);

    m_explorer->of_register(tree, sheets, toolbar, splitter, title, status);
    m_explorer->of_setmodules(modules);
    m_explorer->of_populatemodules();
    resize(1200, 800);
}

// The controller goes before the panes; they only hold guarded references to it.
mainwindow::~mainwindow() = default;

void mainwindow::closeEvent(QCloseEvent* event)
{
    if (m_explorer->of_cleanup() == -1) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
