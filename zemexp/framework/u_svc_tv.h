#pragma once

#include <zemexp/framework/treeviewitem.h>
#include <zemexp/zemexp_export.h>

#include <QTreeView>

#include <memory>
#include <vector>

namespace zemexp {

struct treenodes;

class n_imagelist;
class treeselectionmodel;

/// Where `finditem` looks, relative to the handle it is given.
enum class tvnavigation {
    roottreeitem,
    currenttreeitem,
    parenttreeitem,
    childtreeitem,
    nexttreeitem,
    previoustreeitem
};

/// The framework's tree control. Items are addressed by 32-bit handles, assigned in insertion order
/// from 1 and never reused within one tree; `noitem` (0) stands for no item. Every change of the
/// selected item, by mouse, keyboard or `selectitem`, first raises `selectionchanging` (which may
/// refuse it) and then `selectionchanged`.
class ZEMEXP_EXPORT u_svc_tv : public QTreeView {
    Q_OBJECT
public:
    /// The handle (and the model's item number) that names no item.
    static constexpr int noitem = 0;

    explicit u_svc_tv(QWidget* parent = nullptr);
    ~u_svc_tv() override;

    /// Replaces all items by a batch (one model reset); handles continue after the previous ones.
    void of_setitems(treenodes&& nodes);
    /// Removes every item.
    void of_clear();
    /// Number of items.
    [[nodiscard]] int of_count() const;
    /// Handle of the first item of the current batch (the handle of its item 1).
    [[nodiscard]] int of_firsthandle() const;
    /// The handle of the model's item `ai_item` (1 to `of_count()`); `noitem` for any other number.
    [[nodiscard]] int of_handleofitem(int ai_item) const;
    /// The model's item number of a handle; `noitem` for a handle the tree does not hold.
    [[nodiscard]] int of_itemofhandle(int al_handle) const;

    /// Fills `item` with the item's fields. Returns 1, or −1 for a handle the tree does not hold.
    int getitem(int al_handle, treeviewitem& item) const;
    /// Gives the item the record's label, data, pictures, cut-highlight and expanded state. 1 or −1.
    int setitem(int al_handle, const treeviewitem& item);
    /// Makes the item the selected one. 1 when it is selected now, −1 when the handle is unknown or
    /// the change was refused.
    int selectitem(int al_handle);
    /// Shows the item as the selected one without asking or notifying anybody (`noitem` shows none):
    /// for an owner putting back a selection it already agreed to.
    void of_showselected(int al_handle);
    /// Puts the selection back on `al_handle` (`noitem`: none) quietly when the owner could not
    /// complete the change to the selected item; that item is not tried again within the same input
    /// gesture.
    void of_revertselection(int al_handle);
    /// The item's data; 0 for a handle the tree does not hold.
    [[nodiscard]] qint64 of_getdata(int al_handle) const;
    /// The item's label (null for a handle the tree does not hold), read without the rest of `getitem`.
    [[nodiscard]] QString of_getlabel(int al_handle) const;
    /// The item's picture number; 0 for a handle the tree does not hold.
    [[nodiscard]] int of_getpicture(int al_handle) const;
    /// How many children the item has; 0 for a handle the tree does not hold.
    [[nodiscard]] int of_childcount(int al_handle) const;
    /// The handle of the item's child at `ai_row` (0-based); −1 (not `noitem`) when there is none.
    [[nodiscard]] int of_childhandle(int al_handle, int ai_row) const;
    /// The items with children whose expanded state differs from the state they were built with.
    [[nodiscard]] std::vector<int> of_expansionchanges() const;
    /// Expands or collapses an item that has children. 1, or −1 for an unknown handle.
    int of_setexpanded(int al_handle, bool ab_expanded);
    /// The handle found from `al_handle` in direction `nav`; −1 (not `noitem`) when there is none.
    [[nodiscard]] int finditem(tvnavigation nav, int al_handle) const;

    /// Handle of the selected item; `noitem` when none.
    [[nodiscard]] int of_selecteditem() const;
    /// The model index of a handle, for views and tests; invalid for an unknown handle.
    [[nodiscard]] QModelIndex of_index(int al_handle) const;
    /// The handle of an index; `noitem` when it is not one of this tree's items.
    [[nodiscard]] int of_handle(const QModelIndex& index) const;

    /// Locks the tree against the user (true) or unlocks it.
    void of_locktree(bool ab_lock) { setEnabled(!ab_lock); }
    [[nodiscard]] bool of_islocked() const { return !isEnabled(); }
    /// True while the tree handles a key press: a selection it makes meanwhile is the user walking
    /// the tree with the keyboard.
    [[nodiscard]] bool of_inkeypress() const;
    /// True when the tree can take the keyboard focus now: shown and not locked.
    [[nodiscard]] bool of_canfocus() const { return isVisible() && isEnabled(); }

    [[nodiscard]] bool trackselect() const;
    /// Hot tracking: the item under the mouse pointer is highlighted.
    void settrackselect(bool on);

    [[nodiscard]] n_imagelist* imagelist() const;
    void setimagelist(n_imagelist* list);

    /// The mark an owner appends to the labels of cut-highlighted items (for instance " (*)"): the
    /// items show it, a screen reader hears their label without it and "modified" instead.
    void of_setmarker(const QString& as_marker);
    /// What a screen reader calls the tree's one column ("Name" by default).
    void of_setcolumntitle(const QString& as_title);

    /// Before the selected item changes: 0 lets it change, any other value keeps the old item.
    virtual int selectionchanging(int oldhandle, int newhandle);
    /// After the selected item changed. The result is not used.
    virtual int selectionchanged(int oldhandle, int newhandle);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    friend class treeselectionmodel; // routes the view's own changes of the current item through d
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp
