#pragma once

#include <zemexp/framework/treeviewitem.h>

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zemexp {

class n_svc_ds;
class u_tv_explorer;

/// What an item asks to open: its record, its label without the marker, and its row's class, tab
/// text and node.
struct openrequest {
    treeviewitem item;
    QString label;
    QString classname = QStringLiteral("");
    QString tabtext;
    int node = 0;
    std::optional<double> nodevalue;
};

/// A row's place in the module table as it outlives a rebuild: its node id and, where ids repeat,
/// which of the rows with that id it is (1 for the first, in table order).
struct rowkey {
    std::optional<double> node; ///< none for a row without a node id: such a row is not kept
    int occurrence = 1;
};

/// The module table and the tree built from it: which row, node and class each item shows.
/// Items resolve against the table they were built from, kept when a new table replaced it, so an
/// old item never resolves against a row of the new table.
class moduletree {
public:
    /// `table` and `tree` are the controller's members (`ids_modules`, `itv`).
    moduletree(std::unique_ptr<n_svc_ds>& table, const QPointer<u_tv_explorer>& tree);
    ~moduletree();
    moduletree(const moduletree&) = delete;
    moduletree& operator=(const moduletree&) = delete;

    /// Takes an independent copy of `ads` as the module table.
    void settable(const n_svc_ds& ads);
    /// Loads the module table from a registered table definition; none when that fails.
    void settable(const QString& definition);
    /// Fills the tree from the module table.
    void build();
    /// True while there is a module table.
    [[nodiscard]] bool hastable() const { return m_table != nullptr; }
    /// True once the tree was filled from a table.
    [[nodiscard]] bool filled() const { return m_filled; }
    /// The table the tree's items were built from.
    [[nodiscard]] const n_svc_ds* table() const;

    /// The class name of the current table's first row of `nodeid`; "" when none.
    [[nodiscard]] QString classnamefromnode(double nodeid) const;
    /// The item of the first row of `nodeid`; 0 when none.
    [[nodiscard]] int itemofnode(double nodeid) const;
    [[nodiscard]] std::optional<double> nodeofitem(int item) const;
    /// The key of the item's row in the table the items were built from; no node for an unknown item.
    [[nodiscard]] rowkey keyofitem(int item) const;
    /// The item of the row with that key; 0 when none.
    [[nodiscard]] int itemofkey(const rowkey& key) const;
    /// `nodeofitem` as a whole number; 0 for none.
    [[nodiscard]] int wholenodeofitem(int item) const;
    /// A null string for an unknown item.
    [[nodiscard]] QString classofitem(int item) const;
    /// The tab text of the row with id `rowid`; a null string when none.
    [[nodiscard]] QString tabtextofrowid(qint64 rowid) const;
    /// The tab text of the first row of `nodeid`; a null string when none.
    [[nodiscard]] QString tabtextofnode(double nodeid) const;
    /// The items right below `item` (0: the top-level items), in display order.
    [[nodiscard]] std::vector<int> childitems(int item) const;
    /// The first item of each of `nodes` that has one.
    [[nodiscard]] QHash<double, int> itemsofnodes(QSet<double> nodes) const;
    /// What the item asks to open.
    [[nodiscard]] openrequest request(int item) const;

private:
    [[nodiscard]] int itemofrow(const n_svc_ds* table, int row) const;
    void keepbuilt();

    std::unique_ptr<n_svc_ds>& m_table;
    const QPointer<u_tv_explorer>& m_tree;
    std::unique_ptr<n_svc_ds> m_built; // the table the items came from, once another replaced it
    bool m_filled = false;
    mutable std::unordered_map<qint64, int> m_itemofrowid; // row id -> first item; built on first use
    mutable bool m_itemofrowidvalid = false;
};

} // namespace zemexp
