#pragma once

#include <zemexp/zemexp_export.h>

#include <QVariant>
#include <QWidget>

#include <memory>

class QSqlDatabase;

namespace zemexp {

class explorersession;
class n_explorer;
class n_svc_ds;
class sqlmodulewatcher;
class u_border_explorer;
class u_dwtb_explorer;
class u_sheets_explorer;
class u_splitcontainer_explorer;
class u_statusbar_explorer;
class u_tv_explorer;

/// The six panes laid out the usual way on one widget a host places anywhere: the toolbar on top,
/// the splitter (tree | title bar over the tabs) in the middle, the status bar at the bottom;
/// registered with a controller in the required order.
///
/// @code
/// zemexp::explorerview view;                         // a plain n_explorer, owned by the view
/// view.of_loadmodules("modules.json", &error);       // fills the tree, opens the first module
/// @endcode
class ZEMEXP_EXPORT explorerview : public QWidget {
    Q_OBJECT
public:
    /// Panes registered with a plain `n_explorer` that the view owns.
    explicit explorerview(QWidget* parent = nullptr);
    /// Panes registered with `explorer` (a host's descendant), which the view owns from now on;
    /// with nullptr the panes are laid out but registered with nobody (see `of_register`).
    explicit explorerview(std::unique_ptr<n_explorer> explorer, QWidget* parent = nullptr);
    /// The controller goes before the panes; they only hold guarded references to it.
    ~explorerview() override;
    explorerview(const explorerview&) = delete;
    explorerview& operator=(const explorerview&) = delete;

    /// Registers the six panes with `explorer`, which the view does not own; a controller the view
    /// owned until now is deleted first.
    void of_register(n_explorer* explorer);
    /// The controller the panes are registered with; nullptr when none (or it went away).
    [[nodiscard]] n_explorer* of_getexplorer() const;

    /// Hands the table to the controller and fills the tree: the answer of `of_populatemodules`
    /// (1, or −1 without a controller).
    int of_setmodules(const n_svc_ds& table);
    /// Reads the module table from a JSON file (an array of rows, see `n_svc_ds::of_importjsonfile`)
    /// and shows it. 1; −1 with `error` naming the file and the place when it could not be read,
    /// and the tree left as it was.
    int of_loadmodules(const QString& jsonfile, QString* error = nullptr);

    /// Shows the module table `as_table` of the database connection `db` and keeps the window in
    /// step with it: whenever the server notifies a change on `as_channel` (a trigger on the table,
    /// see `sqlmodulewatcher`), the table is read again without waiting (`n_svc_ds::of_importsqlasync`)
    /// and the tree refreshed, the user keeping their place (`n_explorer::of_refreshmodules`). The
    /// first read waits, as `n_svc_ds::of_importsql` does. 1; −1 with the reason in `error` when the
    /// table could not be read (the tree left as it was) or the connection cannot listen (the table
    /// shown, not followed). A second call follows the new source instead; one that cannot be read
    /// leaves the source followed until then.
    int of_followsql(const QSqlDatabase& db, const QString& as_table, const QString& as_channel,
                     QString* error = nullptr);
    /// The same for a query with values bound to its placeholders (`n_svc_ds::of_importsqlquery`).
    int of_followsqlquery(const QSqlDatabase& db, const QString& as_query, const QVariantList& bindings,
                          const QString& as_channel, QString* error = nullptr);
    /// The watcher of the table followed, for its signals (a reload that failed, a connection lost
    /// and regained) and settings; nullptr before the first `of_followsql*`.
    [[nodiscard]] sqlmodulewatcher* of_getsqlwatcher() const;
    /// Keeps the window's state in the file `path` through an `explorersession` the view owns:
    /// restores it once the module table is shown (at once when it is already), writes a second
    /// after each change, and when the window the view is on closes, runs the close sequence and
    /// writes the state the close questions left (a module that saved comes back clean, one that
    /// threw its changes away does not come back; a refusal keeps window and file as they were).
    /// `ab_restore` false starts without restoring (a "fresh start") and saves as usual. An empty
    /// path stops keeping a session. The session (for its `warning` signal), or nullptr.
    explorersession* of_setsessionfile(const QString& path, bool ab_restore = true);
    /// The session of `of_setsessionfile`; nullptr when none.
    [[nodiscard]] explorersession* of_getsession() const;
    /// The close sequence of the window the view is on (its close event runs it when a session is
    /// kept): every module is asked (`of_cleanup`), then the session writes what the answers left.
    /// 1 closed; −1 a module refused (the window stays open); 0 a module is asking the user just
    /// now: the window is closed again once that call has returned.
    int of_closeexplorer();

    /// The panes, created by the view and owned by it.
    [[nodiscard]] u_tv_explorer* treeview() const;
    [[nodiscard]] u_sheets_explorer* sheets() const;
    [[nodiscard]] u_dwtb_explorer* toolbar() const;
    [[nodiscard]] u_splitcontainer_explorer* splitter() const;
    [[nodiscard]] u_border_explorer* titlebar() const;
    [[nodiscard]] u_statusbar_explorer* statusbar() const;

    /// The tree's starting width in pixels; the module area takes the rest and every later change
    /// of the window's width.
    static constexpr int initialtreewidth = 260;

private:
    void layoutpanes();
    void restorewhenshown();
    void watchwindow();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp
