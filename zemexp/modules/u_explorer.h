#pragma once

#include <zemexp/core/nodeidtype.h>
#include <zemexp/core/u_base_container.h>

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace zemexp {

class explorerlink;
class n_explorer;
class u_statusbar;

/// The base of every module the shell shows in a tab. The shell talks to a module only through
/// `of_register` and the events below; each base implementation gives the answer the shell gets from
/// a module that does not override it. A host module is one subclass plus one registry line:
///
///     class u_orders : public zemexp::u_explorer { ... };
///     ZEMEXP_REGISTER_MODULE(u_orders)
class ZEMEXP_EXPORT u_explorer : public u_base_container {
    Q_OBJECT
public:
    explicit u_explorer(QWidget* parent = nullptr);
    ~u_explorer() override;

    /// The title wanted in the title bar; the base `ke_overridetitle` returns it. "" uses the label.
    QString moduletitle;
    /// True makes the class single-instance: one module serves every tree node naming the class.
    /// Set it in the constructor; the module table's `staticclass` column does not decide it.
    bool staticclass = false;

    /// Binds the module to its controller and node, then raises `ke_explorer_initialize`.
    void of_register(explorerlink* anv_explorer, int al_nodeid);
    /// The same with any node id; the controller registers modules through this one.
    void of_register(explorerlink* anv_explorer, nodeidtype adb_nodeid);
    /// The node id as a whole number: a fractional id cut toward zero, 0 for one an `int` cannot hold.
    [[nodiscard]] int nodeid() const;
    /// The node id exactly as the module table holds it.
    [[nodiscard]] nodeidtype of_getnodeid() const;
    [[nodiscard]] n_explorer* of_getexplorer() const;

    /// Marks the module modified (true: it holds unsaved changes) or clean, on every change: the
    /// tree item and the tab show the edit marker exactly while it is modified (`of_setmode` with
    /// `cmode::edit` or `cmode::normal`), Close Module and the title bar's glyph ask `ke_canclose`
    /// again when the module is in front, and the session helper hears that state worth saving
    /// changed. Before the module is opened it only records the flag.
    void of_setmodified(bool ab_modified);
    /// What `of_setmodified` last said; false before that.
    [[nodiscard]] bool of_ismodified() const;

    /// True: the user may close the module and close-all closes it without asking. Base: true.
    virtual bool ke_canclose();
    /// The module has become the current module. Base: nothing.
    virtual void ke_explorer_activate();
    /// Not raised by the library; for hosts and modules. Base: nothing.
    virtual void ke_explorer_broadcast(const QString& as_messageid, const QString& as_message);
    /// −1 refuses to close; anything else agrees. Base: 1. A module that asked the user and threw
    /// its unsaved changes away answers `discarded`: the session written as the window closes
    /// leaves it out (one that saved comes back clean).
    virtual int ke_explorer_closequery();
    /// The close question's answer "agreed, and the unsaved changes were thrown away".
    static constexpr int discarded = 2;
    /// Raised by `of_register`, once per registration. Base: nothing.
    virtual void ke_explorer_initialize();
    /// −1 keeps the tree selection (and this module) where it is. Base: 1.
    virtual int ke_explorer_selectionchanging();
    /// Text for the status bar. Base: "Ready".
    virtual QString ke_getstatustext();
    /// Title for the title bar. Base: `moduletitle`.
    virtual QString ke_overridetitle();
    /// True when the module has set the status bar up itself. Base: false.
    virtual bool ke_overridestatusbar(u_statusbar* auo_statusbar);
    /// Not raised by the library. Base: nothing.
    virtual void ke_modechange();
    /// Not raised by the library. Base: 0.
    virtual long ke_key(int key, quint32 keyflags);
    /// The module got the keyboard focus at the host's request. Base: nothing.
    virtual void ke_explorer_gotfocus();
    /// Not raised by the library. Base: true.
    virtual bool ke_query_canclose();
    /// The shell saves a session or remembers a closed module: the module adds whatever it needs
    /// to come back as it is (values JSON can hold: text, numbers, booleans, lists, maps). Base: nothing.
    virtual void ke_savestate(QVariantMap& state);
    /// A reopened or restored module gets back what its `ke_savestate` gave, after
    /// `ke_explorer_initialize`. Base: nothing.
    virtual void ke_restorestate(const QVariantMap& state);

    /// The most a history point's state may take, in bytes of compact JSON.
    static constexpr int historypointlimit = 64 * 1024;
    /// Adds a point inside this module to the Back/Forward history, while the module's item is the
    /// selected one: booked as a selection of that item that carries `state` (values JSON can hold)
    /// and shows in the history menus as "<tab text> › <caption>". A point asked for while the shell
    /// is inside a selection or a module call is booked once that is over, if the module is still
    /// in front. False, adding nothing, when the module is not open, or when the state is larger
    /// than `historypointlimit` (one warning names the module).
    bool of_addhistorypoint(const QVariantMap& state, const QString& caption);
    /// What the module does when the user goes back or forward to one of its points: `handler` gets
    /// the point's state after the module has come to the front (an empty state for the module's
    /// entry without one). Without a handler the module only comes to the front.
    void of_sethistoryhandler(std::function<void(const QVariantMap&)> handler);
    /// Raised by the controller: hands `state` to the handler; false when there is none.
    bool of_gotohistorypoint(const QVariantMap& state);

Q_SIGNALS:
    /// Emitted by `of_addhistorypoint` for a point within the limit; the controller that opened the
    /// module listens.
    void historypointadded(const QVariantMap& state, const QString& caption);
    /// Emitted by every `of_setmodified`, also one that repeats the flag (each edit is worth
    /// saving); the controller that opened the module listens.
    void modifiedset(bool modified);

protected:
    /// The controller that opened the module (not owned); null once it is gone.
    QPointer<n_explorer> inv_explorer;
    /// The same controller as the link the library's own modules use; nullptr once it is gone.
    [[nodiscard]] explorerlink* of_getlink() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp
