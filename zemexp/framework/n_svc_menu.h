#pragma once

#include <zemexp/framework/n_svc_base.h>
#include <zemexp/framework/str_menuitem.h>

#include <QPointer>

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

    /// Pops the menu up at the screen position (x, y). Returns 1, or −1 for an empty list.
    int of_createmenu(const std::vector<str_menuitem>& astr_items, int x, int y);

    /// The menu most recently popped up by any menu service, while it is open.
    static QMenu* of_lastmenu();
};

} // namespace zemexp
