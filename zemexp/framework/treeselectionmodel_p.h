#pragma once

#include <zemexp/zemexp_export.h>

#include <QItemSelectionModel>
#include <QPointer>

namespace zemexp {

class treemodel;
class u_svc_tv;

/// Routes every attempt to move the tree's current or selected item, whatever caused it, through
/// the tree control, which may refuse it. The tree never ends up with no selected item by the user's
/// doing.
class ZEMEXP_EXPORT treeselectionmodel : public QItemSelectionModel {
    Q_OBJECT
public:
    treeselectionmodel(treemodel* model, u_svc_tv* tree);

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
    void clear() override;
    void clearCurrentIndex() override;

    /// Makes `index` the current and only selected item without asking anybody.
    void of_apply(const QModelIndex& index);
    /// While true, changes pass straight through (model resets, the tree's own work).
    void of_setpassthrough(bool on) { m_passthrough = on; }
    [[nodiscard]] bool of_passthrough() const { return m_passthrough; }

private:
    void attempt(const QModelIndex& target);

    treemodel* m_model;
    QPointer<u_svc_tv> m_tree;
    bool m_passthrough = false;
};

} // namespace zemexp
