#pragma once

#include <zemexp/controller/explorerparts_p.h>

#include <QString>

namespace zemexp {

class exploreractions;
class explorersignals;
class n_explorer;

/// What the panes show of the module in front: the title bar, the status bar, Close Module and the
/// Back, Forward and Up buttons, and what they show when no module is open.
class explorerfront {
public:
    explorerfront(n_explorer& explorer, const explorerparts& parts, exploreractions& actions, explorersignals& announcer);

    /// Title bar, Back/Forward, Close Module and status bar for the current module.
    void show(const QString& label, int picture);
    /// No module is open: no item selected, and title bar, status bar and Close Module say so.
    void shownothingopen();
    /// Enables Close Module and shows the title bar's glyph as the current module answers now.
    void refreshclosestate();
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
};

} // namespace zemexp
