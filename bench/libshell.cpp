#include "libshell.h"
#include "rawshell.h"

#include <zemexp/panes/u_border_explorer.h>
#include <zemexp/panes/u_dwtb_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_splitcontainer_explorer.h>
#include <zemexp/panes/u_statusbar_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QCoreApplication>

namespace zxbench {

libshell::libshell(bool show)
    : window(std::make_unique<zemexp::explorerview>()), explorer(window->of_getexplorer()), tree(window->treeview()),
      sheets(window->sheets()), toolbar(window->toolbar()), splitter(window->splitter()), title(window->titlebar()),
      status(window->statusbar())
{
    // The cases keep more than the default 20 tabs open; at the limit every tree click is refused.
    sheets->setmaxtabs(64);
    window->resize(1000, 700);
    if (show) {
        window->show();
        settle();
    }
}

libshell::~libshell()
{
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace zxbench
