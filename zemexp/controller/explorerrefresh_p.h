#pragma once

#include <zemexp/controller/explorerparts_p.h>
#include <zemexp/controller/moduletree_p.h>

#include <QPointer>

#include <unordered_map>
#include <utility>
#include <vector>

namespace zemexp {

class explorerfront;
class explorerselection;
class explorersignals;
class moduleslots;
class n_explorer;
class u_explorer;

/// Rebuilds the tree from the module table while the user keeps their place, read from the tree as
/// it was by each row's key (its node id, and where ids repeat which of those rows it is): open
/// modules are bound to their row's new item, the selection, Back and Forward and the expansion the
/// user changed follow their rows. An orphan keeps the key it had and is bound again once a later
/// table has its row, whatever the tables in between held.
class explorerrefresh {
public:
    explorerrefresh(n_explorer& explorer, const explorerparts& parts, moduletree& tree, moduleslots& slots,
                    explorerselection& selection, explorerfront& front, explorersignals& announcer);

    /// 1, or −1 without a table or tree.
    int refresh();

private:
    // The user's place by row key.
    struct place {
        std::unordered_map<int, rowkey> items; // selected item, Back and Forward: item -> row
        std::vector<std::pair<rowkey, bool>> expansion;
        std::vector<rowkey> modules; // by slot: the row its module was last reached through
        rowkey selected;
    };

    /// The first fill: the first item is selected.
    void fill();
    [[nodiscard]] place readplace() const;
    [[nodiscard]] rowkey moduleplace(int slot) const;
    void restoreplace(const place& p);
    void rebindmodules(const place& p);
    void keeporphans(const place& p);
    void restoreselection(const place& p);
    void announce();

    n_explorer& m_explorer;
    const explorerparts m_parts;
    moduletree& m_tree;
    moduleslots& m_slots;
    explorerselection& m_selection;
    explorerfront& m_front;
    explorersignals& m_announcer;
    std::vector<std::pair<QPointer<u_explorer>, rowkey>> m_orphans; // each orphan's row, until it is back
};

} // namespace zemexp
