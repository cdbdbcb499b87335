// Linked beside the README's host example, unchanged: once its event loop runs, reports the module
// the window opened and closes the window the way a user would, which ends the example's exec().
#include <zemexp/controller/n_explorer.h>
#include <zemexp/modules/u_explorer.h>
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
    std::printf("readme example opened %s, %lld menus\n", module->metaObject()->className(),
                static_cast<long long>(window->menuBar()->actions().size()));
    std::fflush(stdout);
    window->close();
}

void arm()
{
    QTimer::singleShot(0, qApp, report);
    QTimer::singleShot(60000, qApp, [] { QCoreApplication::exit(2); }); // never hang the test
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(arm)
