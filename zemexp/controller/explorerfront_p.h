#pragma once

#include <zemexp/controller/explorerparts_p.h>

#include <QString>

#include <functional>

namespace zemexp {

class exploreractions;
class explorersignals;
class n_explorer;

/// What the panes show of the module in front: the title bar, the status bar, Close Module and the
/// Back, Forward and Up buttons, and what they show when no module is open.
class explorerfront {
public:
    explorerfront(n_explorer& explorer, const explorerparts& parts, exploreractions& actions, explorersignals& announcer);

    /// Title bar, Back/Forward, Close Module and status bar for the current module. `book` books the
    /// step in the history where the activation does: after `ke_canclose`, before the buttons and
    /// the module's status text.
    void show(const QString& label, int picture, const std::function<void()>& book = {});
    /// No module is open: no item selected, and title bar, status bar and Close Module say so. The
    /// history is left as it is: closing is not a step through it.
    void shownothingopen();
    /// Enables Close Module and shows the title bar's glyph as the current module answers now.
    void refreshclosestate();
    /// Close Module's state again from the last answer, after the controls were locked or unlocked
    /// or the host's switch changed; the module is not asked.
    void applyclosestate();
    /// True while Close Module is enabled: a module is open, the controls are not locked, and it may
    /// close (its last `ke_canclose`) or the host asks instead of disabling.
    [[nodiscard]] bool closeenabled() const;
    /// True while the user's controls are locked (`of_lockcontrols`): no close control acts.
    [[nodiscard]] bool locked() const;
    void setaskinsteadofdisable(bool ask);
    [[nodiscard]] bool askinsteadofdisable() const { return m_askinsteadofdisable; }
    /// The status bar as the current module fills it, as after its activation.
    void refreshstatus();
    void updatehistorybuttons();
    void updateupbutton();

    void setdisableupattoplevel(bool disable);
    [[nodiscard]] bool disableupattoplevel() const { return m_disableupattoplevel; }

private:
    void showtitle(const QString& title, int picture);
    /// The module's status text, unless it fills the bar itself; false when it went away on the way.
    bool showstatus(u_explorer* module);

    n_explorer& m_explorer;
    const explorerparts m_parts;
    exploreractions& m_actions;
    explorersignals& m_announcer;
    bool m_disableupattoplevel = true;
    bool m_closable = false; // the current module's last ke_canclose
    bool m_askinsteadofdisable = false;
};

} // namespace zemexp
