#pragma once

#include <zemexp/zemexp_export.h>

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMenu;
class QObject;

namespace zemexp {

class n_explorer;
class u_explorer;
class u_statusbar;
class u_svc_tv;

/// What the panes and the modules may ask of the controller they are bound to. `n_explorer`
/// implements it; panes and modules sit beneath the controller and reach it only through this link,
/// so that no layer includes one above it. Host code that includes `n_explorer.h` gets the whole
/// controller from `of_getexplorer()` instead.
class ZEMEXP_EXPORT explorerlink {
public:
    explorerlink() = default;
    virtual ~explorerlink();
    explorerlink(const explorerlink&) = delete;
    explorerlink& operator=(const explorerlink&) = delete;

    /// The controller behind the link.
    [[nodiscard]] virtual n_explorer* of_explorer() = 0;
    /// The same, guarded: null once the controller is gone.
    [[nodiscard]] virtual QPointer<n_explorer> of_guard() = 0;
    /// The controller as the object menus raise their events on.
    [[nodiscard]] virtual QObject* of_linkobject() = 0;

    // Raised by the panes.
    virtual int ke_tvselectionchanging(int oldhandle, int newhandle) = 0;
    virtual void ke_tvselectionchanged(int oldhandle, int newhandle) = 0;
    virtual int ke_tabselectionchanging(int oldindex, int newindex) = 0;
    virtual void ke_maxtabsreached() = 0;
    virtual bool ke_canclosetab(int ai_index) = 0;
    virtual void ke_closemodule() = 0;
    virtual void ke_toolbar_buttonclicked(const QString& buttonid, const QString& buttontext,
                                          const QString& buttondata) = 0;
    virtual void ke_toolbar_dropdown(const QString& buttonid, const QString& buttontext, const QString& buttondata,
                                     int popx, int popy) = 0;
    virtual void of_moduleclosed(u_explorer* auo) = 0;
    virtual void of_modulevanished() = 0;
    virtual int of_closemodule(u_explorer* auo) = 0;
    virtual int of_closeothers(u_explorer* auo) = 0;
    virtual void of_addrecentlyclosedmenu(QMenu* menu) = 0;
    [[nodiscard]] virtual int of_getobjectindex(const QObject* ado) const = 0;

    // Asked by the modules.
    [[nodiscard]] virtual u_explorer* of_getcurrentmodule() const = 0;
    /// The registered tree, as the framework's tree; nullptr before one is registered.
    [[nodiscard]] virtual u_svc_tv* of_gettree() const = 0;
    /// The registered status bar; nullptr when none is.
    [[nodiscard]] virtual u_statusbar* of_getstatusbar() const = 0;
    virtual void of_uponefolder() = 0;
    /// The class the slot of an open module records; a null string when `auo` is not open.
    [[nodiscard]] virtual QString of_getopenclass(const u_explorer* auo) const = 0;
    [[nodiscard]] virtual QString of_getclassnamefromnode(int nodeid) const = 0;
    /// Calls `slot` in `receiver`'s context each time the tree was rebuilt from the module table.
    virtual QMetaObject::Connection of_onmodulesrefreshed(QObject* receiver, std::function<void()> slot) = 0;
};

} // namespace zemexp
