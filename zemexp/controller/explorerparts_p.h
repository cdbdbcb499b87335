#pragma once

#include <QPointer>

#include <memory>

namespace zemexp {

class explorerbusy;
class n_explorer_navigator;
class u_border_explorer;
class u_dwtb_explorer;
class u_explorer;
class u_sheets_explorer;
class u_splitcontainer_explorer;
class u_statusbar_explorer;
class u_tv_explorer;

/// The registered panes, the history and the module in front, as the controller's protected members
/// hold them, and whether the explorer is busy in module code or a selection. A descendant reads and may set those members, so the controller's collaborators refer
/// to them instead of keeping copies.
struct explorerparts {
    QPointer<u_tv_explorer>& tree;
    QPointer<u_sheets_explorer>& sheets;
    QPointer<u_dwtb_explorer>& toolbar;
    QPointer<u_splitcontainer_explorer>& splitter;
    QPointer<u_border_explorer>& title;
    QPointer<u_statusbar_explorer>& statusbar;
    std::unique_ptr<n_explorer_navigator>& nav;
    QPointer<u_explorer>& current;
    explorerbusy& busy;
};

} // namespace zemexp
