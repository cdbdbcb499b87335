// Linked beside the README's host example, unchanged: once its event loop runs, reports the module
// the window opened and its tabs and closes the window the way a user would, which ends the
// example's exec(). Without ZEMEXP_README_RESTART it first selects the table's second node, so the
// session the example keeps has two tabs for the restart to bring back.
#include <zemexp/controller/n_explorer.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>
#include <zemexp/shell/explorerwindow.h>

#include <QApplication>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>

namespace {

void report()
{
    zemexp::explorerwindow* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* e = qobject_cast<zemexp::explorerwindow*>(w); e && e->isVisible())
            window = e;
    }
    const zemexp::u_explorer* module = window && window->explorer() ? window->explorer()->of_getcurrentmodule() : nullptr;
    if (!module) {
        std::fprintf(stderr, "readme example: no explorer window with an open module\n");
        QCoreApplication::exit(1);
        return;
    }
    zemexp::n_explorer* e = window->explorer();
    std::printf("readme example opened %s, %lld menus, %d tabs\n", module->metaObject()->className(),
                static_cast<long long>(window->menuBar()->actions().size()),
                e->of_getexplorersheets()->of_gettabcount());
    std::fflush(stdout);
    // The first run goes on to the table's second node, which the next run gets back from the session.
    if (qEnvironmentVariableIsEmpty("ZEMEXP_README_RESTART"))
        e->of_getexplorertreeview()->selectitem(e->of_getitemofnode(2));
    window->close();
}

void arm()
{
    QTimer::singleShot(0, qApp, report);
    QTimer::singleShot(60000, qApp, [] { QCoreApplication::exit(2); }); // never hang the test
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(arm)
