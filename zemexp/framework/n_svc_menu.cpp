#include "n_svc_menu.h"

#include <zemexp/core/eventinvoker_p.h>

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QGuiApplication>
#include <QPoint>
#include <QScreen>

namespace zemexp {

namespace {
QPointer<QMenu>& lastmenu()
{
    static QPointer<QMenu> m;
    return m;
}
} // namespace

n_svc_menu::~n_svc_menu() = default;

int n_svc_menu::of_createmenu(const std::vector<str_menuitem>& astr_items, int x, int y)
{
    if (astr_items.empty())
        return -1;
    auto* menu = new QMenu; // deletes itself on close (WA_DeleteOnClose)
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const str_menuitem& item : astr_items) {
        QAction* action = menu->addAction(item.icon, item.menutext);
        QObject::connect(action, &QAction::triggered, menu,
                         [menu, subscriber = item.subscriber, event = item.eventname, data = item.data] {
                             // The entry's event may run module code that spins the event loop (a
                             // progress dialog): the menu's own deletion must not happen in there,
                             // while Qt is still in the menu's mouse handler. It waits for the event.
                             const QPointer<QMenu> alive = menu;
                             QCoreApplication::removePostedEvents(menu, QEvent::DeferredDelete);
                             menu->setAttribute(Qt::WA_DeleteOnClose, false);
                             eventinvoker::of_raise(subscriber, event, data);
                             if (alive)
                                 alive->deleteLater();
                         });
    }
    lastmenu() = menu;
    of_popup(menu, QPoint(x, y));
    return 1;
}

QPoint n_svc_menu::of_popupposition(QSize menusize, QPoint anchor, Qt::LayoutDirection direction, const QRect& available)
{
    int left = direction == Qt::RightToLeft ? anchor.x() - menusize.width() : anchor.x();
    int top = anchor.y();
    if (available.isValid()) {
        left = qMax(available.left(), qMin(left, available.right() + 1 - menusize.width()));
        top = qMax(available.top(), qMin(top, available.bottom() + 1 - menusize.height()));
    }
    return {left, top};
}

void n_svc_menu::of_popup(QMenu* menu, QPoint anchor)
{
    if (!menu)
        return;
    menu->ensurePolished();
    const QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QPoint at = of_popupposition(menu->sizeHint(), anchor, menu->layoutDirection(), available);
    menu->popup(at);
    // QMenu shifts right-to-left popups by itself; the place worked out here is the one wanted.
    if (menu->pos() != at)
        menu->move(at);
}

QMenu* n_svc_menu::of_lastmenu()
{
    QMenu* m = lastmenu();
    return (m && m->isVisible()) ? m : nullptr;
}

} // namespace zemexp
