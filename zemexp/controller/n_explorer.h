#pragma once

#include <zemexp/controller/explorerstate.h>
#include <zemexp/controller/str_module.h>
#include <zemexp/core/n_svc_base.h>
#include <zemexp/core/nodeidtype.h>
#include <zemexp/modules/cmode.h>
#include <zemexp/modules/explorerlink.h>
#include <zemexp/panes/toolbar_explorer.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;

namespace zemexp {

class exploreractions;
class explorerquickopen;
class n_explorer_navigator;
class n_svc_ds;
class u_border_explorer;
class u_dwtb_explorer;
class u_explorer;
class u_sheets_explorer;
class u_splitcontainer_explorer;
class u_statusbar_explorer;
class u_tv_explorer;

/// The controller of one explorer screen: holds the registered panes, the module table and the
/// open-module list; opens, activates and closes modules; keeps tree and tabs in step; dispatches
/// toolbar commands; sets title bar, status bar and modes.
///
/// A host creates one per explorer window (usually its own descendant), registers the panes with one
/// `of_register` call, then calls `of_setmodules` (unless the constructor loaded the table) and
/// `of_populatemodules`.
class ZEMEXP_EXPORT n_explorer : public n_svc_base, public explorerlink {
    Q_OBJECT
    // Signals carry modules; their type is complete where moc registers it.
    Q_MOC_INCLUDE(<zemexp / modules / u_explorer.h>)
    // Settings a host or an inspector reads and writes by name.
    Q_PROPERTY(bool shortcutsenabled READ of_shortcutsenabled WRITE of_setshortcutsenabled)
    Q_PROPERTY(bool disableupattoplevel READ of_disableupattoplevel WRITE of_setdisableupattoplevel)
    Q_PROPERTY(bool askinsteadofdisable READ of_askinsteadofdisable WRITE of_setaskinsteadofdisable)
    Q_PROPERTY(int maxlist MEMBER maxlist)
public:
    static inline const QString back_button = toolbar_explorer::back_button;
    static inline const QString forward_button = toolbar_explorer::forward_button;
    static inline const QString up_button = toolbar_explorer::up_button;
    static inline const QString folder_button = toolbar_explorer::folder_button;
    static inline const QString close_button = toolbar_explorer::close_button;

    /// Loads the module table from the definition `as_moduledatastore` when that is not empty
    /// (a descendant passes its table definition's name here).
    explicit n_explorer(const QString& as_moduledatastore = QString(), QObject* parent = nullptr);
    ~n_explorer() override;

    // Registration, always in the order tree, tabs, toolbar, splitter, title bar, status bar.
    void of_register(u_tv_explorer* atv, u_sheets_explorer* auo_sheets);
    void of_register(u_tv_explorer* atv, u_sheets_explorer* auo_sheets, u_splitcontainer_explorer* auo_splitter);
    void of_register(u_tv_explorer* atv, u_sheets_explorer* auo_sheets, u_dwtb_explorer* auo_toolbar,
                     u_splitcontainer_explorer* auo_splitter);
    void of_register(u_tv_explorer* atv, u_sheets_explorer* auo_sheets, u_dwtb_explorer* auo_toolbar,
                     u_splitcontainer_explorer* auo_splitter, u_border_explorer* auo_titlebar);
    void of_register(u_tv_explorer* atv, u_sheets_explorer* auo_sheets, u_dwtb_explorer* auo_toolbar,
                     u_splitcontainer_explorer* auo_splitter, u_border_explorer* auo_titlebar,
                     u_statusbar_explorer* auo_statusbar);
    void of_registertreeview(u_tv_explorer* atv);
    void of_registersheets(u_sheets_explorer* auo_sheets);
    void of_registertoolbar(u_dwtb_explorer* auo_toolbar);
    void of_registersplitter(u_splitcontainer_explorer* auo_splitter);
    void of_registertitlebar(u_border_explorer* auo_titlebar);
    void of_registerstatusbar(u_statusbar_explorer* auo_statusbar);

    [[nodiscard]] u_tv_explorer* of_getexplorertreeview() const;
    [[nodiscard]] u_sheets_explorer* of_getexplorersheets() const;
    [[nodiscard]] u_dwtb_explorer* of_getexplorertoolbar() const;
    [[nodiscard]] u_splitcontainer_explorer* of_getexplorersplitter() const;
    [[nodiscard]] u_border_explorer* of_getexplorertitle() const;
    [[nodiscard]] u_statusbar_explorer* of_getexplorerstatusbar() const;

    // The link panes and modules reach the controller through.
    [[nodiscard]] n_explorer* of_explorer() override { return this; }
    [[nodiscard]] QPointer<n_explorer> of_guard() override { return this; }
    [[nodiscard]] QObject* of_linkobject() override { return this; }
    [[nodiscard]] u_svc_tv* of_gettree() const override;
    [[nodiscard]] u_statusbar* of_getstatusbar() const override;
    [[nodiscard]] QString of_getopenclass(const u_explorer* auo) const override;
    QMetaObject::Connection of_onmodulesrefreshed(QObject* receiver, std::function<void()> slot) override;

    // The module table.
    /// Takes an independent copy of `ads` as the module table.
    void of_setmodules(const n_svc_ds& ads);
    /// Loads the module table from a registered table definition.
    void of_setmodules(const QString& ads);
    /// Builds the tree from the module table and selects its first item; on a filled tree the same
    /// as `of_refreshmodules`. 1, or −1 without a table.
    int of_populatemodules();
    /// Rebuilds the tree from the current table (after `of_setmodules`) and keeps the user's place by
    /// node id: open modules are bound to their node's new item (tab text and title follow a new
    /// label, the edit marker moves along); the selected node stays selected without a new
    /// activation, or, when it is gone, the first item is selected the usual way (the module in
    /// front may refuse: then no item is selected); Back and Forward are mapped, entries whose node
    /// is gone are dropped and neighbours left equal merged; expansion the user changed is kept.
    /// A module whose node is gone or names another class now is an orphan: never closed behind the
    /// user's back, it stays in its tab (whose tooltip says so), is reached only through that tab
    /// (with no item selected) and is closed the usual ways; a later refresh whose table has its row
    /// binds it again. Where node ids repeat, a row is known by its node id and its place among the
    /// rows with that id, in table order. 1, or −1 without a table or tree.
    int of_refreshmodules();
    /// True when `auo` is an open module whose item left the module table at a refresh.
    [[nodiscard]] bool of_isorphan(const u_explorer* auo) const;
    /// The class name of the first row whose node is `nodeid`; "" when none (or without a table).
    [[nodiscard]] QString of_getclassnamefromnode(int nodeid) const override;
    /// The same for any node id.
    [[nodiscard]] QString of_getclassnamefromnode(nodeidtype adb_nodeid) const;

    // Lookups by node id, over the tree as it is built now.
    /// The tree item of the first row whose node is `adb_nodeid`; 0 when there is none.
    [[nodiscard]] int of_getitemofnode(nodeidtype adb_nodeid) const;
    /// The node id of a tree item's row; empty for an unknown item or a row without a node.
    [[nodiscard]] std::optional<nodeidtype> of_getnodeofitem(int al_handle) const;
    /// The class name of a tree item's row; a null string for an unknown item.
    [[nodiscard]] QString of_getclassofitem(int al_handle) const;
    /// The items right below an item (0: the top-level items), in display order.
    [[nodiscard]] std::vector<int> of_getchilditems(int al_handle) const;
    /// The open module shown through the item of `adb_nodeid`; nullptr when none.
    [[nodiscard]] u_explorer* of_getmoduleofnode(nodeidtype adb_nodeid) const;

    // Opening modules.
    /// Opens the item's module in a new tab or brings the open one to the front; nullptr when the
    /// tab strip could not open one.
    u_explorer* of_openmodule(int al_itemhandle);
    /// Slot (1-based) holding `ado`; −1 when none.
    [[nodiscard]] int of_getobjectindex(const QObject* ado) const override;
    /// First free slot, or one past the last.
    [[nodiscard]] int of_getavailableindex() const;
    /// Hook for descendants: a new module of `as_classname` was opened with tab text `as_title`.
    virtual void ke_moduleopened(const QString& as_classname, const QString& as_title);

    // Tree selection and activation (raised by the tree pane).
    int ke_tvselectionchanging(int oldhandle, int newhandle) override;
    void ke_tvselectionchanged(int oldhandle, int newhandle) override;
    void ke_maxtabsreached() override;
    virtual bool ke_canclosemodule();

    // Closing. Every close control of the window comes to `ke_closemodule`: the toolbar's Close
    // Module, the title bar's glyph, the strip's Close Module command and the `closemodule` action
    // (File menu, Ctrl+W) for the current module; a tab's close button, a middle click and the tab
    // menu's "Close" (through `of_closemodule`) for their tab's module, which `of_getclosingmodule`
    // names meanwhile. A descendant that handles `ke_closemodule` sees every one of them and closes
    // by running the base. While the controls are locked (`of_lockcontrols(true)`) none of them
    // acts. For a module whose `ke_canclose` is false:
    //
    //   control                                        by default              askinsteadofdisable
    //   toolbar Close Module, closemodule action       disabled                enabled, asks
    //     (File menu, Ctrl+W)
    //   title bar glyph                                hidden                  shown, asks
    //   tab close button, middle click, tab menu       brought to the front    the same
    //     "Close", the strip's Close Module command      if need be, asks
    //   Close All, Close Others, of_cleanup            brought to the front,   the same
    //                                                    asks
    //
    // "asks" is `ke_explorer_closequery`, which may refuse; a module whose `ke_canclose` is true
    // is asked the same way by every single close, and closed unasked by the last row.
    /// Closes the module `of_getclosingmodule` names: asks it and closes its tab. For the current
    /// module a locked tree is unlocked once the event that asked is over (also after a refusal).
    Q_INVOKABLE void ke_closemodule() override;
    /// The module `ke_closemodule` is to close: while a close of one module is raised for it, that
    /// module; otherwise the current module.
    [[nodiscard]] u_explorer* of_getclosingmodule() const;
    /// False (the default): the toolbar's Close Module and the `closemodule` action are disabled,
    /// and the title bar's glyph hidden, while the current module's `ke_canclose` is false. True: they
    /// stay enabled and ask such a module like any other, for hosts whose modules answer false only
    /// so that they are asked.
    void of_setaskinsteadofdisable(bool ab_ask);
    [[nodiscard]] bool of_askinsteadofdisable() const;
    /// True while Close Module is enabled: a module is open, the controls are not locked, and it may
    /// close as it last answered `ke_canclose`, or the host set `askinsteadofdisable`.
    [[nodiscard]] bool of_iscloseenabled() const;
    Q_INVOKABLE virtual int ke_closeallmodules();
    /// Closes every module (asking those that cannot simply close) and then the first tab.
    /// 1 (and `cleanedup` is emitted), or −1 when a module refused.
    int of_cleanup();
    /// From now on close-all closes every tab without asking anybody.
    void of_forceclose();
    /// Closes one module through the close protocol: `ke_closemodule` is raised for it; a module
    /// that cannot simply close is brought to the front first; it is asked and may refuse. 1 closed,
    /// −1 refused (or not open).
    int of_closemodule(u_explorer* auo) override;
    /// The tab strip closed a module's tab: its tree item loses the edit marker; when it was the last
    /// tab, nothing is selected any more and title bar, status bar and Close Module show that.
    void of_moduleclosed(u_explorer* auo) override;
    /// A module was deleted behind the strip's back: tree and current module follow the tab in front.
    void of_modulevanished() override;
    /// Closes every module but `auo`, asking as close-all does; the first refusal stops.
    /// 1 done, −1 refused.
    int of_closeothers(u_explorer* auo) override;
    bool ke_canclosetab(int ai_index) override;

    // Tabs, focus and locking.
    int ke_tabselectionchanging(int oldindex, int newindex) override;
    /// Gives the keyboard focus to the current module. 1, or −1 without one.
    int of_focuscurrentmodule();
    /// Locks (true) or unlocks tree and tab strip together.
    Q_INVOKABLE void of_lockcontrols(bool ab_lock);

    // Toolbar commands.
    void ke_toolbar_buttonclicked(const QString& buttonid, const QString& buttontext, const QString& buttondata) override;
    void ke_toolbar_dropdown(const QString& buttonid, const QString& buttontext, const QString& buttondata, int popx,
                             int popy) override;
    /// Selects the parent of the selected tree item.
    void of_uponefolder() override;
    /// Shows (true) or hides the tree pane; the Folders button follows.
    void of_showtreepane(bool ab_show);

    // Desktop conventions.
    /// Window-wide keyboard and mouse shortcuts (Alt+Left/Right, Alt+Up, Ctrl+W, Ctrl+Tab,
    /// F6, the mouse's back and forward buttons); on by default.
    void of_setshortcutsenabled(bool ab_enabled);
    [[nodiscard]] bool of_shortcutsenabled() const;
    /// The window's commands as actions (Back, Forward, Up, Folders, Close Module, Close All Modules
    /// and the other shortcuts), for the host's menus; owned by the controller.
    [[nodiscard]] exploreractions* of_getactions() const;
    /// One of those actions by name (`exploreractions::back`, ...); nullptr for an unknown name.
    [[nodiscard]] QAction* of_getaction(const QString& as_name) const;
    /// Up (button, action and Alt+Up) is disabled while the selected item is top level, where it
    /// would do nothing; on by default.
    void of_setdisableupattoplevel(bool ab_disable);
    [[nodiscard]] bool of_disableupattoplevel() const;
    /// The quick-open palette (the `quickopen` action, Ctrl+K); nullptr before the tab strip is
    /// registered.
    [[nodiscard]] explorerquickopen* of_getquickopen() const;
    /// Moves the keyboard focus to the next (or previous) of tree, tabs and current module.
    void of_cyclefocus(bool ab_forward);

    // Modes.
    /// Records a module's mode and shows it on its tree item: " (*)" and the cut look while not normal.
    /// No event is raised on the module.
    void of_setmode(const u_explorer* auo, cmode ai_mode);
    /// The same with the mode as a number (`cmode`'s values).
    void of_setmode(const u_explorer* auo, int ai_mode) { of_setmode(auo, static_cast<cmode>(ai_mode)); }
    /// Enables Close Module and shows the title bar's glyph as the current module's `ke_canclose`
    /// answers now (a module calls it when that answer changes).
    void of_refreshclosestate();

    // State, for hosts and tests.
    [[nodiscard]] u_explorer* of_getcurrentmodule() const override;
    [[nodiscard]] n_explorer_navigator* of_getnavigator() const { return inv_nav.get(); }
    [[nodiscard]] const n_svc_ds* of_getmoduletable() const { return ids_modules.get(); }
    [[nodiscard]] int of_getslotcount() const { return static_cast<int>(istr_modules.size()); }
    /// Slot `ai_slot` (1-based); nullptr outside the list.
    [[nodiscard]] const str_module* of_getslot(int ai_slot) const;
    [[nodiscard]] bool of_isforceclose() const { return force_close; }
    [[nodiscard]] QString of_getmoduledatastore() const { return moduledatastore; }
    /// True when `auo` is a module that exists and whose tab has not been closed.
    [[nodiscard]] static bool of_islive(const u_explorer* auo);

    // Module code that asks the user. A module may run a dialog or any other nested event loop in
    // any event; until that call returns the explorer is busy, and what arrives meanwhile either
    // waits and then runs once, in order (started by the end of the outermost call), or is refused
    // with a reason in the status bar:
    //
    //   tree and tab selections (user or selectitem)    wait, then run through the whole protocol
    //   Back, Forward, Up, the window's actions         wait, then run (history steps booked as such)
    //   Close Module, the tab's close button, closes    run at once; the module is asked as usual
    //     from module code, of_setmode                  (one that must first come to the front to
    //                                                   be asked is refused, the reason shown)
    //   the strip moving on (a tab closed meanwhile)    followed once idle, as the strip then stands
    //   the history and Close drop-downs, Ctrl+K        refused, the reason in the status bar
    //   of_refreshmodules                               waits, then runs once however often asked
    //   held-back signals                               wait for the shell to settle
    //   session writes, closing the window              wait (explorersession, explorerwindow)
    //   another explorer                                unaffected: each is busy on its own
    //
    // A module whose tab closes meanwhile is deleted once its own event has returned.
    /// True while a tree selection is processed or module code runs for this explorer.
    [[nodiscard]] bool of_isbusy() const;
    /// Runs `work` now when the explorer is not busy, else once its outermost call has returned
    /// (from the event loop), in order with what else waits; not at all when `context` is gone by then.
    void of_whenidle(QObject* context, std::function<void()> work);
    /// Says in the status bar that a request was refused because a module has not finished.
    void of_refusebusy();

    /// Length limit of the Back list, handed to the history when the toolbar registers.
    int maxlist = 10;

    /// The edit marker after the label of an item whose module is not in the normal mode.
    static inline const QString marker = QStringLiteral(" (*)");

    // Sessions and recently closed modules.
    /// The window's state: open modules in tab order with their own state (`ke_savestate`), the
    /// front module, the selected node, Back and Forward, the expansion the user changed, the
    /// splitter and the tree pane, and the recently closed modules; everything by node id.
    [[nodiscard]] explorerstate of_getstate();
    /// `of_getstate` as a self-describing, versioned map.
    [[nodiscard]] QVariantMap of_savestate();
    /// Restores a state on a populated window: opens its modules through the usual opening path
    /// (the tab limit holds), restores their own state, closes the modules opened before that the
    /// state does not list and that can close unasked, brings the front module forward last.
    /// Nodes and classes that are gone are skipped. 1 applied, 0 partly applied (one warning, the
    /// reason also in `problem`), −1 not applied (the same).
    int of_restorestate(const QVariantMap& state, QString* problem = nullptr);
    int of_restorestate(const explorerstate& state, QString* problem = nullptr);
    /// The most modules kept in the recently closed list.
    static constexpr int maxclosed = 10;
    /// Recently closed modules, most recent first.
    [[nodiscard]] const std::vector<explorerstate::module>& of_getclosed() const;
    /// Reopens closed module `ai_index` (1 = the most recent) through a tree selection, so the
    /// module in front may refuse; it gets back its own state. 1 reopened, −1 not.
    Q_INVOKABLE int of_reopenclosedmodule(int ai_index = 1);
    /// Menu event of the "Recently Closed" entries; `as_index` is the entry's position.
    Q_INVOKABLE void ke_reopenclosed(const QString& as_index);
    /// Adds a "Recently Closed" submenu to a menu the shell pops up (Close Module drop-down, tab
    /// menu), when any module was closed.
    void of_addrecentlyclosedmenu(QMenu* menu) override;
    /// Tells the session helper that something worth saving changed (a module calls it when its
    /// own state changed, e.g. a typed edit).
    void of_statechanged();

Q_SIGNALS:
    /// Something a saved state holds has changed. Emitted often; a listener debounces.
    void statechanged();

    // The shell's moments, each emitted once tree, tabs, title and history agree again (after the
    // virtual event of the same moment, never for a refused change); a listener may call back in.
    // Their types are named from the global namespace: inside this one, the version class `zemexp`
    // (when a host included it first) would hide the namespace in `zemexp::u_explorer`.
    /// The module in front changed; nullptr when none is open any more.
    void currentmodulechanged(::zemexp::u_explorer* module);
    /// A module of a registered class was opened (after `ke_moduleopened`); `module` is nullptr
    /// when it went away again before the shell settled.
    void moduleopened(::zemexp::u_explorer* module, const QString& classname, const QString& title);
    /// A module's tab was closed; `nodeid` is its node, 0 for none. (A `nodeidtype`, spelled as the
    /// type it names, so that a connection by name finds "moduleclosed(QString,double)".)
    void moduleclosed(const QString& classname, double nodeid);
    /// `of_setmode` gave a module another mode.
    void modechanged(::zemexp::u_explorer* module, ::zemexp::cmode mode);
    /// The Back or Forward list changed (tree item handles, most recent first).
    void historychanged(const QList<int>& back, const QList<int>& forward);
    /// The tree was (re)built from the module table.
    void modulesrefreshed();
    /// `of_cleanup` closed every module. `state` is the window as the close questions left it, for
    /// a session to write last: each module with the state it gave after its question (one that
    /// saved is clean), less those that threw their changes away (`u_explorer::discarded`, or
    /// agreed while not in the normal mode).
    void cleanedup(const zemexp::explorerstate& state);

protected:
    const QString moduledatastore;
    std::unique_ptr<n_explorer_navigator> inv_nav;
    QPointer<u_tv_explorer> itv;
    QPointer<u_sheets_explorer> iuo_sheets;
    QPointer<u_dwtb_explorer> iuo_dwtoolbar;
    QPointer<u_splitcontainer_explorer> iuo_splitter;
    QPointer<u_border_explorer> iuo_title;
    QPointer<u_statusbar_explorer> iuo_statusbar;
    std::vector<str_module> istr_modules;
    std::unique_ptr<n_svc_ds> ids_modules;
    QPointer<u_explorer> iuo_current_explorer;
    /// True only while a tab click turns into a tree selection, up to the tab limit test (a guard
    /// in ke_tabselectionchanging sets it; module code never runs with it set).
    bool ib_fromtabselection = false;
    bool force_close = false;

private:
    // The collaborators (one job each, in the *_p.h headers beside this one) and the state they share.
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp
