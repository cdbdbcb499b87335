#pragma once

#include <zemexp/controller/exploreractions.h>
#include <zemexp/controller/n_explorer.h>
#include <zemexp/shell/explorersession.h>
#include <zemexp/shell/explorerview.h>
#include <zemexp/zemexp_export.h>

#include <QMainWindow>
#include <QMenu>

#include <memory>

namespace zemexp {

/// A main window whose central widget is an `explorerview`. Closing the window closes every module
/// first through the close protocol; a module that refuses keeps the window open.
///
/// @code
/// zemexp::explorerwindow window;
/// window.view()->of_loadmodules("modules.json");
/// window.of_setsessionfile("session.json");          // optional: comes back as the user left it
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

    /// Keeps the window's state in the file `path`: `explorerview::of_setsessionfile`, with the
    /// close sequence in this window's close event. The session, or nullptr.
    explorersession* of_setsessionfile(const QString& path, bool ab_restore = true);
    /// The session of `of_setsessionfile`; nullptr when none.
    [[nodiscard]] explorersession* of_getsession() const;

    /// On: the window title follows the module in front, "Orders — App" with Qt's modified mark
    /// (`[*]`, shown while the module is not in the normal mode), where "App" is the window's title
    /// when this is switched on (or the application's display name when it has none); with no
    /// module open it is "App" alone. Off (the default) leaves the title to the host and puts the
    /// title it had back.
    void of_settitlefollowsmodule(bool ab_follow);
    [[nodiscard]] bool of_titlefollowsmodule() const;

protected:
    /// Runs the close sequence (`explorerview::of_closeexplorer`: `of_cleanup`, and the session's
    /// last write when one is kept); a module that refuses keeps the window open.
    void closeEvent(QCloseEvent* event) override;

private:
    void followtitle();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp
