#pragma once

#include <zemexp/framework/treenodes_p.h>
#include <zemexp/framework/u_svc_tv.h>
#include <zemexp/zemexp_export.h>

#include <QAbstractItemModel>

#include <cstdint>
#include <vector>

namespace zemexp {

class n_imagelist;

/// The tree control's model: items in flat arrays, children of an item laid out contiguously.
/// Item numbers run from 1; `u_svc_tv::noitem` (0) is no item, which as a parent is the invisible
/// root, as the invalid index is for the views. The tree control maps item numbers to handles.
class ZEMEXP_EXPORT treemodel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit treemodel(QObject* parent = nullptr);
    ~treemodel() override;

    /// Replaces every item in one model reset.
    void of_fill(treenodes&& nodes);
    [[nodiscard]] int of_count() const { return static_cast<int>(m_parent.size()) - 1; }

    [[nodiscard]] QModelIndex of_index(int node) const;
    /// The item of an index; `u_svc_tv::noitem` for the invalid index and any index of another model.
    [[nodiscard]] int of_node(const QModelIndex& index) const
    {
        if (!index.isValid() || index.model() != this)
            return u_svc_tv::noitem;
        const int node = unmixid(index.internalId());
        return (node >= 1 && node <= of_count()) ? node : u_svc_tv::noitem;
    }

    /// The item's parent; `u_svc_tv::noitem` (the root) for a top-level item and for the root.
    [[nodiscard]] int of_parent(int node) const { return m_parent[static_cast<size_t>(node)]; }
    [[nodiscard]] int of_childcount(int node) const
    {
        return m_kidoffset[static_cast<size_t>(node) + 1] - m_kidoffset[static_cast<size_t>(node)];
    }
    /// The item's child at `row` (0-based); `u_svc_tv::noitem` when there is none.
    [[nodiscard]] int of_child(int node, int row) const
    {
        if (row < 0 || row >= of_childcount(node))
            return u_svc_tv::noitem;
        return m_kids[static_cast<size_t>(m_kidoffset[static_cast<size_t>(node)]) + static_cast<size_t>(row)];
    }
    [[nodiscard]] int of_row(int node) const { return m_row[static_cast<size_t>(node)]; }
    [[nodiscard]] int of_level(int node) const;

    /// The item's label without a copy; valid until the model changes.
    [[nodiscard]] QStringView of_label(int node) const { return labels(node).view(m_label[at(node)]); }
    /// Where the item's label is recorded (its place in the label arena), for prefetching.
    [[nodiscard]] const void* of_labelrecord(int node) const { return &m_label[at(node)]; }
    /// The item's label as a text of its own (null stays null).
    [[nodiscard]] QString of_labelstring(int node) const { return labels(node).text(m_label[at(node)]); }
    [[nodiscard]] qint64 of_data(int node) const { return m_data[at(node)]; }
    [[nodiscard]] int of_picture(int node) const { return m_picture[at(node)]; }
    [[nodiscard]] int of_selectedpicture(int node) const { return m_selpicture[at(node)]; }
    [[nodiscard]] bool of_cut(int node) const { return (m_flags[at(node)] & flagcut) != 0; }
    [[nodiscard]] bool of_initiallyexpanded(int node) const { return (m_flags[at(node)] & flagexpanded) != 0; }

    /// Changes what an item shows and tells the views.
    void of_setitem(int node, const QString& label, qint64 data, int picture, int selectedpicture, bool cut);
    /// The item drawn with its selected picture.
    void of_setselected(int node);
    void of_setimagelist(const n_imagelist* list);
    /// The mark on cut-highlighted items' labels that their accessible names leave out.
    void of_setmarker(const QString& as_marker) { m_marker = as_marker; }
    void of_setcolumntitle(const QString& as_title);

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex& child) const override;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] bool hasChildren(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // Qt hashes a QModelIndex as (row << 4) + column + internalId; sequential ids make those hashes
    // collide badly for large expanded trees, so ids are item numbers multiplied by an odd constant,
    // which is invertible modulo 2^64.
    static constexpr quint64 idmixer = 0x9E3779B97F4A7C15ULL;
    static constexpr quint64 idunmixer = 0xF1DE83E19937733DULL; // idmixer's inverse modulo 2^64
    static_assert(idmixer * idunmixer == 1, "the id mixer must be invertible");
    static constexpr quintptr mixid(int node) { return static_cast<quintptr>(static_cast<quint64>(node) * idmixer); }
    static constexpr int unmixid(quintptr id) { return static_cast<int>(static_cast<quint64>(id) * idunmixer); }

    // The expanded bit is the batch's own expanded value (0 or 1), so its array is taken over as is.
    static constexpr std::uint8_t flagexpanded = 1;
    static constexpr std::uint8_t flagcut = 2;
    static constexpr std::uint8_t flagsetlabel = 4; // the label is in m_setlabeltext
    // The per-item arrays below are taken over from the batch: item i is at i - 1.
    static constexpr size_t at(int node) { return static_cast<size_t>(node) - 1; }

    std::vector<int> m_parent;    // item -> parent item (noitem for the top level and the root)
    std::vector<int> m_row;       // item -> position among its siblings
    std::vector<int> m_kidoffset; // item -> start of its children in m_kids; one extra entry at the end
    std::vector<int> m_kids;      // children, grouped by parent
    [[nodiscard]] const textarena& labels(int node) const
    {
        return (m_flags[at(node)] & flagsetlabel) != 0 ? m_setlabeltext : m_labeltext;
    }

    std::vector<textarena::cell> m_label; // item - 1 -> its label in labels(item)
    // The batch's labels, often shared with the table they came from, and labels set since: a
    // change adds to the second, so that the first is never copied for it.
    textarena m_labeltext;
    textarena m_setlabeltext;
    std::vector<qint64> m_data;
    std::vector<qint16> m_picture;
    std::vector<qint16> m_selpicture;
    std::vector<std::uint8_t> m_flags;
    /// What a screen reader hears for an item: its label without the marker, its level, whether
    /// it is modified.
    [[nodiscard]] QString accessiblename(int node) const;
    [[nodiscard]] QString accessibledescription(int node) const;

    QString m_marker;
    QString m_columntitle;
    int m_selected = u_svc_tv::noitem;
    const n_imagelist* m_imagelist = nullptr;
};

} // namespace zemexp
