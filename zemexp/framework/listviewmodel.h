#pragma once

#include <zemexp/framework/listviewitem.h>
#include <zemexp/zemexp_export.h>

#include <QAbstractListModel>

#include <vector>

namespace zemexp {

class n_imagelist;

/// The list view's model: the items in one array. Icons are looked up only when a view draws
/// them; a refill is one model reset, however many items.
class ZEMEXP_EXPORT listviewmodel : public QAbstractListModel {
    Q_OBJECT
public:
    /// Item data and picture number, next to the display roles.
    enum roles { datarole = Qt::UserRole, picturerole = Qt::UserRole + 1 };

    explicit listviewmodel(const n_imagelist* pictures, QObject* parent = nullptr);
    ~listviewmodel() override;

    /// Replaces every item in one reset.
    void of_setitems(std::vector<listviewitem> items);
    /// Appends one item; returns the number of items.
    int of_append(const listviewitem& item);
    [[nodiscard]] int of_count() const { return static_cast<int>(m_items.size()); }
    /// The item at a 0-based row; the caller checks the range.
    [[nodiscard]] const listviewitem& of_item(int row) const { return m_items[static_cast<size_t>(row)]; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const n_imagelist* m_pictures;
    std::vector<listviewitem> m_items;
};

} // namespace zemexp
