#pragma once

#include <zemexp/controller/explorerparts_p.h>

#include <QList>
#include <QPointer>

#include <functional>
#include <vector>

namespace zemexp {

class n_explorer;
class u_explorer;

/// Announces the shell's moments as the controller's signals once tree, tabs, title and history
/// agree again: emissions wait while a selection is processed, module code runs or a quiet close is
/// under way, and the module in front and the history are announced when they changed.
class explorersignals {
public:
    explorersignals(n_explorer& explorer, const explorerparts& parts);

    /// Queues an emission; `last`: after the current module and the history (a close, a refresh),
    /// else before them.
    void notify(std::function<void()> emission, bool last = false);
    /// Emits what waits, when the shell has settled; otherwise makes sure it is emitted later.
    void announce();

private:
    [[nodiscard]] bool settled() const;
    void announcecurrent();
    void announcehistory();

    n_explorer& m_explorer;
    const explorerparts m_parts;
    std::vector<std::function<void()>> m_pendingsignals;
    std::vector<std::function<void()>> m_pendinglast;
    u_explorer* m_announcedcurrent = nullptr; // compared only: with the guard below, a new module at
    QPointer<u_explorer> m_announcedguard;    // the address of a deleted one still counts as a change
    QList<int> m_announcedback;
    QList<int> m_announcedforward;
};

} // namespace zemexp
