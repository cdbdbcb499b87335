#pragma once

#include <zemexp/controller/explorerparts_p.h>

namespace zemexp {

class explorerpoints;
class explorersessions;
class explorersignals;
class moduleslots;
class moduletree;
class n_explorer;
class u_explorer;
struct openrequest;

/// Opens an item's module: brings the open one to the front, or opens a new tab through the strip,
/// records its slot before the module's own code runs, listens to it, initialises it, hands it any
/// saved state and announces it.
class moduleopener {
public:
    moduleopener(n_explorer& explorer, const explorerparts& parts, moduleslots& slots, const moduletree& tree,
                 explorersessions& sessions, explorersignals& announcer, explorerpoints& points);

    /// The item's module, in front; nullptr when the tab strip could not open one.
    u_explorer* open(int item);

private:
    u_explorer* opennew(openrequest& r);
    /// The new tab with its module; `known` false when the placeholder stands in for its class.
    u_explorer* opentab(openrequest& r, bool& known);
    void bringtofront(int slot, const openrequest& r, bool reused);
    /// From now on the module's `of_setmodified` sets its mode, the close controls and the session,
    /// and its `of_addhistorypoint` books points.
    void listen(u_explorer* module);

    n_explorer& m_explorer;
    const explorerparts m_parts;
    moduleslots& m_slots;
    const moduletree& m_tree;
    explorersessions& m_sessions;
    explorersignals& m_announcer;
    explorerpoints& m_points;
};

} // namespace zemexp
