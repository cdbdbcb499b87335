#pragma once

#include "gentree.h"

#include <QAbstractItemModel>
#include <QTreeView>

#include <vector>

namespace zxbench {

/// The raw twin's tree model: what a careful hand-written model over the same rows looks like.
/// Item i is row i; children of an item are contiguous in one array, in row order.
class flatmodel : public QAbstractItemModel {
public:
    flatmodel(const std::vector<genrow>& rows, QObject* parent = nullptr);

    /// The item `k` places after the first one in display order (what the library's handle first + k is).
    [[nodiscard]] QModelIndex displayindex(int k) const;
    [[nodiscard]] int itemcount() const { return static_cast<int>(m_label.size()) - 1; }
    /// Expands every item that has children, leaves untouched (what the module table asks for).
    void expandparents(QTreeView* view) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Qt hashes an index as (row << 4) + column + internalId, and expanding a tree puts every index in
    // such a hash: sequential ids collide there, so ids are node numbers times an odd constant.
    static constexpr quint64 mixer = 0x9E3779B97F4A7C15ULL;
    static constexpr quint64 unmixer = [] {
        quint64 x = mixer;
        for (int i = 0; i < 6; ++i)
            x *= 2 - mixer * x;
        return x;
    }();
    static_assert(mixer * unmixer == 1, "the id mixer must be invertible");
    static quintptr id(int node) { return static_cast<quintptr>(static_cast<quint64>(node) * mixer); }
    // Node 0 stands for the invisible root.
    [[nodiscard]] int node(const QModelIndex& index) const
    {
        return index.isValid() ? static_cast<int>(static_cast<quint64>(index.internalId()) * unmixer) : 0;
    }

    std::vector<int> m_parent;    // node -> parent node (0 for the top level)
    std::vector<int> m_row;       // node -> position among its siblings
    std::vector<int> m_kidoffset; // node -> start of its children in m_kids; one extra entry
    std::vector<int> m_kids;
    std::vector<QString> m_label;
};

} // namespace zxbench
