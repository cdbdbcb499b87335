/*
 * Builds the demo's main window around a translated copy of the caller's module table, adds an
 * Exit entry to the File menu, and sizes and centres the window on its screen. Session handling is
 * left to a separate call, of_usesession, made on the finished window.
 */
#include "mainwindow.h"

#include "moduletexts.h"

#include <zemexp/data/n_svc_ds.h>
#include <zemexp/shell/explorersession.h>
#include <zemexp/controller/n_explorer.h>
#include <zemexp/shell/explorerview.h>
#include <zemexp/panes/u_statusbar_explorer.h>

#include <QAction>
#include <QScreen>

#include <memory>

mainwindow::mainwindow(const zemexp::n_svc_ds& modules, QWidget* parent) : zemexp::explorerwindow(parent)
{
    setWindowTitle(tr("zemexp demo"));
    std::unique_ptr<zemexp::n_svc_ds> shown;
    modules.of_clone(shown);
    of_translatemoduletable(*shown);
    view()->of_setmodules(*shown);
    of_createmenus();
    QMenu* file = of_getmenu(zemexp::exploreractions::menu::file);
    file->addSeparator();
    QAction* quit = file->addAction(tr("E&xit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
    // Roomy where the screen allows, never larger than it (high scale factors shrink it a lot).
    const QRect available = screen()->availableGeometry();
    // The limit applies to width and height separately: 1280x680 available gives 1152x612, while
    // 1920x1040 gives the full 1200x800. The move below reads the new size, so it has to come
    // after.
    resize(QSize(1200, 800).boundedTo(available.size() * 0.9));
    move(available.center() - rect().center());
}

mainwindow::~mainwindow() = default;

void mainwindow::of_usesession(const QString& path, bool ab_restore)
{
    zemexp::explorersession* session = of_setsessionfile(path, false);
    connect(session, &zemexp::explorersession::warning, this, [this](const QString& text) {
        // Looked up at each warning; without a status bar the text is dropped.
        if (zemexp::u_statusbar_explorer* status = explorer()->of_getexplorerstatusbar())
            status->of_settext(1, text);
    });
    // Restored once the warning has somewhere to go.
    if (ab_restore)
        session->of_restore();
}
