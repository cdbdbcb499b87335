#pragma once

#include <zemexp/controller/explorerparts_p.h>

#include <QPointer>

namespace zemexp {

class explorerbusy;
enum class veto;
class exploreractions;
class explorerfront;
class explorersessions;
class explorerselection;
class explorersignals;
class moduleslots;
class n_explorer;
class sheetdrawsuspension;
class u_explorer;

/// The close sequence: one module, all of them, or all but one, asking a module that cannot simply
/// close where the user sees it; what follows when a tab closed or a module vanished; and the
/// posted unlock after Close Module.
class explorerclosing {
public:
    /// `forceclose` is the controller's flag `force_close`.
    explorerclosing(n_explorer& explorer, const explorerparts& parts, const bool& forceclose, moduleslots& slots,
                    explorerselection& selection, explorerfront& front, explorersessions& sessions,
                    exploreractions& actions, explorersignals& announcer);

    /// The module's close question; a module that is gone (or goes while asked) refuses.
    veto closequery(u_explorer* m);
    /// True when the module may close unasked (`ke_canclose`), or is gone.
    static bool cansimplyclose(explorerbusy& busy, u_explorer* m);

    /// `ke_closemodule`'s own handling: the module it is for (`target()`) is asked and its tab
    /// closed; after a close of the current module a locked tree is unlocked once the event is over.
    void closetarget();
    /// Every close control of the window: nothing while the controls are locked; otherwise
    /// `ke_closemodule` is raised for the current module.
    void closecurrent();
    /// The module `ke_closemodule` is for: the one a request names while it runs, else the current one.
    [[nodiscard]] u_explorer* target() const;
    /// Close All Modules, down to the first tab. 1, or −1 when a module refused.
    int closeall();
    /// Closes one module through `ke_closemodule`, raised for it. 1 closed, −1 refused (or not open).
    int close(u_explorer* m);
    /// Every module but `keep`. 1, or −1 when a module refused.
    int closeothers(u_explorer* keep);
    /// Every module and then the first tab. 1, or −1 when a module refused.
    int cleanup();
    /// The strip closed `m`'s tab.
    void closed(u_explorer* m);
    /// A module was deleted behind the strip's back.
    void vanished();

private:
    /// Asks `m` (brought to the front first unless it may close unasked) and closes its tab.
    int closeone(u_explorer* m, bool follow);
    int closeallexcept(sheetdrawsuspension& nodraw, const u_explorer* keep, int lowestslot);
    /// False while a selection is processed or module code runs: the shell settles at their end.
    [[nodiscard]] bool settled() const;
    /// Brings `m` to the front to be asked; false, with the reason in the status bar, while module
    /// code runs, as the strip cannot move then.
    bool showtoask(u_explorer* m);

    n_explorer& m_explorer;
    const explorerparts m_parts;
    const bool& m_forceclose;
    moduleslots& m_slots;
    explorerselection& m_selection;
    explorerfront& m_front;
    explorersessions& m_sessions;
    exploreractions& m_actions;
    explorersignals& m_announcer;
    QPointer<u_explorer> m_target; // while a close of one module raises ke_closemodule
    bool m_requested = false;      // that far
    int m_result = -1;             // what the handling of ke_closemodule came to
};

} // namespace zemexp
