#include "libshell.h"
#include "rawshell.h"

#include <zemexp/panes/u_border_explorer.h>
#include <zemexp/panes/u_dwtb_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_splitcontainer_explorer.h>
#include <zemexp/panes/u_statusbar_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QCoreApplication>
#include <QVBoxLayout>

namespace zxbench {

libshell::libshell(bool show) : window(std::make_unique<QWidget>()), explorer(std::make_unique<zemexp::n_explorer>())
{
    using namespace zemexp;
    auto* outer = new QVBoxLayout(window.get());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    toolbar = new u_dwtb_explorer(window.get());
    splitter = new u_splitcontainer_explorer(window.get());
    status = new u_statusbar_explorer(window.get());
    tree = new u_tv_explorer(splitter);
    auto* right = new QWidget(splitter);
    auto* rightlayout = new QVBoxLayout(right);
    rightlayout->setContentsMargins(0, 0, 0, 0);
    rightlayout->setSpacing(0);
    title = new u_border_explorer(right);
    sheets = new u_sheets_explorer(right);
    rightlayout->addWidget(title);
    rightlayout->addWidget(sheets, 1);
    splitter->addWidget(tree);
    splitter->addWidget(right);
    splitter->setSizes({260, 740});
    outer->addWidget(toolbar);
    outer->addWidget(splitter, 1);
    outer->addWidget(status);
    // The cases keep more than the default 20 tabs open; at the limit every tree click is refused.
    sheets->setmaxtabs(64);
    window->resize(1000, 700);
    explorer->of_register(tree, sheets, toolbar, splitter, title, status);
    if (show) {
        window->show();
        settle();
    }
}

libshell::~libshell()
{
    explorer.reset();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace zxbench
