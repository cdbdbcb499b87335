#pragma once

#include <zemexp/controller/explorerparts_p.h>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zemexp {

class explorerfront;
class explorerselection;
class explorersignals;
class moduleslots;
class moduletree;
class n_explorer;

/// Rebuilds the tree from the module table while the user keeps their place, read by node id from
/// the tree as it was: open modules are bound to their node's new item, the selection, Back and
/// Forward and the expansion the user changed follow their nodes.
class explorerrefresh {
public:
    explorerrefresh(n_explorer& explorer, const explorerparts& parts, moduletree& tree, moduleslots& slots,
                    explorerselection& selection, explorerfront& front, explorersignals& announcer);

    /// 1, or −1 without a table or tree.
    int refresh();

private:
    using nodekey = std::optional<double>;
    // The user's place by node id.
    struct place {
        std::unordered_map<int, nodekey> nodes; // selected item, Back and Forward: item -> node
        std::vector<std::pair<nodekey, bool>> expansion;
        nodekey selected;
    };

    /// The first fill: the first item is selected.
    void fill();
    [[nodiscard]] place readplace();
    [[nodiscard]] int itemof(const nodekey& node) const;
    void restoreplace(const place& p);
    void restoreselection(const place& p);
    void announce();

    n_explorer& m_explorer;
    const explorerparts m_parts;
    moduletree& m_tree;
    moduleslots& m_slots;
    explorerselection& m_selection;
    explorerfront& m_front;
    explorersignals& m_announcer;
};

} // namespace zemexp
