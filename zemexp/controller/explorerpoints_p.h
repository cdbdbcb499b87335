#pragma once

#include <zemexp/controller/explorerparts_p.h>

#include <QString>
#include <QVariantMap>

namespace zemexp {

class explorerfront;
class explorersignals;
class moduleslots;
class n_explorer;
class n_explorer_navigator;
class u_explorer;

/// The modules' own points in the history: books the points a module adds, and hands a point's
/// state back to the module on its item once a step through the history has reached it.
class explorerpoints {
public:
    explorerpoints(n_explorer& explorer, const explorerparts& parts, moduleslots& slots, explorerfront& front,
                   explorersignals& announcer);

    /// From now on the module's `of_addhistorypoint` books points.
    void listen(u_explorer* module);
    /// From now on a step that reaches a point hands its state on.
    void follow(n_explorer_navigator* nav);

private:
    void add(u_explorer* module, const QVariantMap& state, const QString& caption);
    void hand(int handle, const QVariantMap& state);
    /// The item the module's slot stands on; 0 for none.
    [[nodiscard]] int itemof(const u_explorer* module) const;
    /// The item of the module's slot when that item is the selected one, else 0.
    [[nodiscard]] int selecteditemof(const u_explorer* module) const;

    n_explorer& m_explorer;
    const explorerparts m_parts;
    moduleslots& m_slots;
    explorerfront& m_front;
    explorersignals& m_announcer;
    /// The history changed without a tree selection: the buttons, the session and the host hear it.
    void changed();
};

} // namespace zemexp
