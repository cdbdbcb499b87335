#pragma once

#include <zemexp/framework/u_svc_tv.h>

namespace zemexp {

class treemodel;

/// The tree control's state. Its selection model reads the selected item and asks `attemptselect`
/// for every change of the current item the view makes on its own (clicks, keys).
struct u_svc_tv::Private {
    explicit Private(u_svc_tv* tree);

    [[nodiscard]] int nodeof(int handle) const;
    [[nodiscard]] int handleof(int node) const { return node >= 1 ? m_handlebase + node : noitem; }
    /// Asks the owner, then selects the item, expands its parents and scrolls to it. False when the
    /// change was refused or the tree was refilled while asking.
    bool attemptselect(int node);
    /// The item's row is wholly inside the viewport.
    [[nodiscard]] bool isshown(const QModelIndex& index) const;
    /// Expands the items of a new batch that start expanded.
    void applyexpansion();

    u_svc_tv* q;
    treemodel* m_model;
    treeselectionmodel* m_selection;
    n_imagelist* m_imagelist = nullptr;
    int m_handlebase = 0;
    int m_selected = noitem;
    int m_refused = noitem; // item refused during the current input gesture, not asked again within it
    bool m_trackselect = false;
    bool m_inkeypress = false;
};

} // namespace zemexp
