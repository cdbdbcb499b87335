#pragma once

#include <zemexp/controller/exploreractions.h>
#include <zemexp/zemexp_export.h>

#include <QMainWindow>
#include <QMenu>

#include <memory>

namespace zemexp {

class explorerview;
class n_explorer;

/// A main window whose central widget is an `explorerview`. Closing the window closes every module
/// first through the close protocol; a module that refuses keeps the window open.
///
/// @code
/// zemexp::explorerwindow window;
/// window.view()->of_loadmodules("modules.json");
/// window.show();
/// @endcode
class ZEMEXP_EXPORT explorerwindow : public QMainWindow {
    Q_OBJECT
public:
    /// With a plain `n_explorer`, owned by the view.
    explicit explorerwindow(QWidget* parent = nullptr);
    /// With the host's controller, owned by the view from now on.
    explicit explorerwindow(std::unique_ptr<n_explorer> explorer, QWidget* parent = nullptr);
    ~explorerwindow() override;

    /// The six panes and their controller.
    [[nodiscard]] explorerview* view() const;
    /// The view's controller.
    [[nodiscard]] n_explorer* explorer() const;

    /// Puts File, View and Go menus on the menu bar, filled with the controller's actions
    /// (`exploreractions::of_menuactions`); a second call does nothing.
    void of_createmenus();
    /// One of those menus; nullptr before `of_createmenus` or for `menu::none`.
    [[nodiscard]] QMenu* of_getmenu(exploreractions::menu am_menu) const;

protected:
    /// Asks the controller's `of_cleanup`; −1 (a module refused) keeps the window open.
    void closeEvent(QCloseEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp
