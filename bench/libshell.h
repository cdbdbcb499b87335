#pragma once

// The library's six panes on a window, as a host lays them out.

#include <zemexp/controller/n_explorer.h>

#include <QPointer>
#include <QWidget>

#include <memory>

namespace zemexp {
class u_border_explorer;
class u_dwtb_explorer;
class u_sheets_explorer;
class u_splitcontainer_explorer;
class u_statusbar_explorer;
class u_tv_explorer;
} // namespace zemexp

namespace zxbench {

/// The six library panes laid out and registered the usual way.
struct libshell {
    /// With `show`, the window is shown and settled before the constructor returns.
    explicit libshell(bool show = true);
    ~libshell();
    libshell(const libshell&) = delete;
    libshell& operator=(const libshell&) = delete;

    std::unique_ptr<QWidget> window;
    QPointer<zemexp::u_tv_explorer> tree;
    QPointer<zemexp::u_sheets_explorer> sheets;
    QPointer<zemexp::u_dwtb_explorer> toolbar;
    QPointer<zemexp::u_splitcontainer_explorer> splitter;
    QPointer<zemexp::u_border_explorer> title;
    QPointer<zemexp::u_statusbar_explorer> status;
    std::unique_ptr<zemexp::n_explorer> explorer;
};

} // namespace zxbench
