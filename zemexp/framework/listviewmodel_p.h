#pragma once

#include <zemexp/framework/listviewitem.h>
#include <zemexp/framework/listviewsource.h>
#include <zemexp/zemexp_export.h>

#include <QAbstractListModel>

#include <memory>
#include <vector>

namespace zemexp {

class n_imagelist;

/// The list view's model: the items in one array, or read from a source where they are kept.
/// Icons are looked up only when a view draws them; a refill is one model reset, however many
/// items.
class ZEMEXP_EXPORT listviewmodel : public QAbstractListModel {
    Q_OBJECT
public:
    /// Item data and picture number, next to the display roles.
    enum roles { datarole = Qt::UserRole, picturerole = Qt::UserRole + 1 };

    explicit listviewmodel(const n_imagelist* pictures, QObject* parent = nullptr);
    ~listviewmodel() override;

    /// Replaces every item in one reset.
    void of_setitems(std::vector<listviewitem> items);
    /// Shows the rows of `source` instead of items of its own, in one reset.
    void of_setsource(std::unique_ptr<const listviewsource> source);
    /// The source's rows changed in number or order: one reset, the number read again.
    void of_sourcereset();
    /// Rows `first`..`last` of the source show something else now.
    void of_sourcechanged(int first, int last);
    /// Appends one item; returns the number of items. The rows of a source are copied first.
    int of_append(const listviewitem& item);
    [[nodiscard]] int of_count() const { return m_source ? m_sourcecount : static_cast<int>(m_items.size()); }
    /// The item at a 0-based row; the caller checks the range.
    [[nodiscard]] listviewitem of_item(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    [[nodiscard]] QString label(int row) const;
    [[nodiscard]] int picture(int row) const;
    [[nodiscard]] qint64 itemdata(int row) const;

    const n_imagelist* m_pictures;
    std::vector<listviewitem> m_items;
    std::unique_ptr<const listviewsource> m_source;
    int m_sourcecount = 0; // as of the last reset: the views' idea of the number of rows
};

} // namespace zemexp
