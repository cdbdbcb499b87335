#pragma once

#include <zemexp/framework/listviewitem.h>
#include <zemexp/zemexp_export.h>

#include <QListView>
#include <QStringList>

#include <memory>
#include <vector>

namespace zemexp {

class listviewsource;
class n_imagelist;

/// The framework's list view, in its large-icon view, over a model of its own (`listviewmodel`):
/// filling it with many items is one model reset. `itemactivate` is raised for a double-click or
/// Enter on an item, `key` for every key pressed while it has the focus.
class ZEMEXP_EXPORT u_svc_lv : public QListView {
    Q_OBJECT
public:
    explicit u_svc_lv(QWidget* parent = nullptr);
    ~u_svc_lv() override;

    /// Appends an item and returns its number (1-based).
    int additem(const listviewitem& item);
    /// Replaces every item by `items` in one model reset (far cheaper than one `additem` per item).
    void of_setitems(std::vector<listviewitem> items);
    /// Shows the rows of `source` in one model reset, read only as they are drawn or asked for:
    /// nothing is copied, however many rows. `getitem` reads the source; `additem` copies its rows
    /// into items of the list's own first.
    void of_setsource(std::unique_ptr<const listviewsource> source);
    /// The source now has other rows (in number or order): the list shows them, in one reset.
    void of_sourcereset();
    /// Rows `first`..`last` (0-based) of the source show something else now.
    void of_sourcechanged(int first, int last);
    /// Removes every item.
    void deleteitems();
    /// Number of items.
    [[nodiscard]] int totalitems() const;
    /// Fills `item` with the fields of item `ai_index` (1-based). 1, or −1 for no such item.
    int getitem(int ai_index, listviewitem& item) const;
    /// Adds a column of the report view; returns the number of columns.
    int addcolumn(const QString& as_label, Qt::Alignment alignment, int ai_width);
    [[nodiscard]] const QStringList& of_columns() const;

    [[nodiscard]] n_imagelist* largepicturelist() const;
    [[nodiscard]] n_imagelist* smallpicturelist() const;

    /// An item was activated; `index` is its number (1-based). The result is not used.
    virtual long itemactivate(int index);
    /// A key was pressed while the list had the focus. The result is not used.
    virtual long key(int akey, quint32 keyflags);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp
