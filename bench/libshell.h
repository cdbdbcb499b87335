#pragma once

// The library's ready-made view (six panes, laid out and registered) on a window.

#include <zemexp/controller/n_explorer.h>
#include <zemexp/shell/explorerview.h>

#include <QPointer>

#include <memory>

namespace zxbench {

/// The six library panes laid out and registered the usual way.
struct libshell {
    /// With `show`, the window is shown and settled before the constructor returns.
    explicit libshell(bool show = true);
    ~libshell();
    libshell(const libshell&) = delete;
    libshell& operator=(const libshell&) = delete;

    std::unique_ptr<zemexp::explorerview> window; ///< owns the controller
    QPointer<zemexp::n_explorer> explorer;
    QPointer<zemexp::u_tv_explorer> tree;
    QPointer<zemexp::u_sheets_explorer> sheets;
    QPointer<zemexp::u_dwtb_explorer> toolbar;
    QPointer<zemexp::u_splitcontainer_explorer> splitter;
    QPointer<zemexp::u_border_explorer> title;
    QPointer<zemexp::u_statusbar_explorer> status;
};

} // namespace zxbench
