/*
 * Turns the module rows into a read-only, one-column Qt tree model held in flat arrays. The
 * constructor resolves parents, then groups the children by parent with a counting sort; the other
 * methods only look things up in the result. Item numbers are row positions plus one, because 0 is
 * the invisible root, and they travel inside each QModelIndex as its scrambled internal id.
 */
#include "flatmodel.h"

#include <unordered_map>

namespace zxbench {

flatmodel::flatmodel(const std::vector<genrow>& rows, QObject* parent) : QAbstractItemModel(parent)
{
    const size_t n = rows.size();
    // Node ids are arbitrary numbers in a module table, so they are looked up, not used as indexes.
    std::unordered_map<int, int> itemofnode;
    itemofnode.reserve(n);
    // emplace keeps the first entry, so when a node id occurs twice its children go to the earlier
    // row.
    for (size_t i = 0; i < n; ++i)
        itemofnode.emplace(rows[i].node, static_cast<int>(i) + 1);
    m_parent.assign(n + 1, 0);
    m_row.assign(n + 1, 0);
    // One slot per item, one for the root and one end marker, so m_kidoffset[p + 1] is valid even
    // for the last item.
    m_kidoffset.assign(n + 2, 0);
    m_kids.assign(n, 0);
    m_label.resize(n + 1);
    for (size_t i = 0; i < n; ++i) {
        const auto it = itemofnode.find(rows[i].parent);
        // A parent id that no row carries puts the item at the top level.
        m_parent[i + 1] = it == itemofnode.end() ? 0 : it->second;
        m_label[i + 1] = rows[i].label;
    }
    // Counts are stored one slot late so that the running sum below turns them into start offsets.
    // With item 1 at the top and items 2 and 3 under it, the counts 0,1,2,0,0 become 0,1,3,3,3:
    // item 1 owns m_kids[1] and m_kids[2].
    for (size_t item = 1; item <= n; ++item)
        ++m_kidoffset[static_cast<size_t>(m_parent[item]) + 1];
    for (size_t i = 1; i < m_kidoffset.size(); ++i)
        m_kidoffset[i] += m_kidoffset[i - 1];
    // Next free position per parent; a copy, since m_kidoffset must keep the starts. Going through
    // the items in ascending order keeps siblings in row order.
    std::vector<int> fill(m_kidoffset.begin(), m_kidoffset.end() - 1);
    for (size_t item = 1; item <= n; ++item) {
        const auto p = static_cast<size_t>(m_parent[item]);
        const int pos = fill[p]++;
        m_kids[static_cast<size_t>(pos)] = static_cast<int>(item);
        m_row[item] = pos - m_kidoffset[p];
    }
}

void flatmodel::expandparents(QTreeView* view) const
{
    for (size_t nd = 1; nd + 1 < m_kidoffset.size(); ++nd) {
        if (m_kidoffset[nd + 1] > m_kidoffset[nd])
            view->expand(createIndex(m_row[nd], 0, id(static_cast<int>(nd))));
    }
}

QModelIndex flatmodel::displayindex(int k) const
{
    // Pre-order walk, children in row order, as the tree shows them fully expanded.
    std::vector<std::pair<int, int>> stack{{0, 0}}; // (node, next child position)
    int seen = -1;
    while (!stack.empty()) {
        auto& [nd, next] = stack.back();
        const auto p = static_cast<size_t>(nd);
        if (m_kidoffset[p] + next >= m_kidoffset[p + 1]) {
            stack.pop_back();
            continue;
        }
        // next must advance before the emplace_back below, which may reallocate the stack and
        // invalidate both references.
        const int kid = m_kids[static_cast<size_t>(m_kidoffset[p] + next++)];
        if (++seen == k)
            return createIndex(m_row[static_cast<size_t>(kid)], 0, id(kid));
        stack.emplace_back(kid, 0);
    }
    // Reached when k is negative or not below the number of items walked.
    return {};
}

QModelIndex flatmodel::index(int row, int column, const QModelIndex& parent) const
{
    const int p = node(parent);
    if (column != 0 || row < 0 || row >= m_kidoffset[static_cast<size_t>(p) + 1] - m_kidoffset[static_cast<size_t>(p)])
        return {};
    return createIndex(row, 0, id(m_kids[static_cast<size_t>(m_kidoffset[static_cast<size_t>(p)] + row)]));
}

QModelIndex flatmodel::parent(const QModelIndex& child) const
{
    const int p = m_parent[static_cast<size_t>(node(child))];
    return p > 0 ? createIndex(m_row[static_cast<size_t>(p)], 0, id(p)) : QModelIndex();
}

int flatmodel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const auto p = static_cast<size_t>(node(parent));
    return m_kidoffset[p + 1] - m_kidoffset[p];
}

int flatmodel::columnCount(const QModelIndex& /*parent*/) const
{
    return 1;
}

bool flatmodel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant flatmodel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return m_label[static_cast<size_t>(node(index))];
}

Qt::ItemFlags flatmodel::flags(const QModelIndex& index) const
{
    return index.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags;
}

} // namespace zxbench
