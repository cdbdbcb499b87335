#pragma once

#include <zemexp/core/n_svc_base.h>
#include <zemexp/framework/str_menuitem.h>

#include <QPointer>
#include <QRect>

#include <vector>

class QMenu;

namespace zemexp {

/// Popup menus: one entry per record; choosing an entry raises the record's `eventname` on its
/// `subscriber` with the record's `data`. A dismissed menu raises nothing. The menu does not block:
/// it outlives the service and deletes itself when it closes.
class ZEMEXP_EXPORT n_svc_menu : public n_svc_base {
    Q_OBJECT
public:
    using n_svc_base::n_svc_base;
    ~n_svc_menu() override;

    /// Pops the menu up at the screen position (x, y): its top-left corner there, or its top-right
    /// corner in a right-to-left layout, moved as little as needed to stay inside the screen.
    /// Returns 1, or −1 for an empty list.
    int of_createmenu(const std::vector<str_menuitem>& astr_items, int x, int y);

    /// Where a popup of size `menusize` anchored at `anchor` (see `of_createmenu`) goes so that it
    /// lies inside `available`: its top-left corner.
    static QPoint of_popupposition(QSize menusize, QPoint anchor, Qt::LayoutDirection direction, const QRect& available);
    /// Pops `menu` up anchored at `anchor` the same way.
    static void of_popup(QMenu* menu, QPoint anchor);

    /// The menu most recently popped up by any menu service, while it is open.
    static QMenu* of_lastmenu();
};

} // namespace zemexp
