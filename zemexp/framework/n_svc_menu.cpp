#include "n_svc_menu.h"

#include <zemexp/framework/eventinvoker.h>

#include <QMenu>
#include <QPoint>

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
                         [subscriber = item.subscriber, event = item.eventname, data = item.data] {
                             eventinvoker::of_raise(subscriber, event, data);
                         });
    }
    lastmenu() = menu;
    menu->popup(QPoint(x, y));
    return 1;
}

QMenu* n_svc_menu::of_lastmenu()
{
    QMenu* m = lastmenu();
    return (m && m->isVisible()) ? m : nullptr;
}

} // namespace zemexp
