/*
 * Outside pass-through, setters reduce their arguments to one target index for attempt, which
 * leaves the choice of a different item to the tree control's attemptselect. Changes reach the Qt
 * base class only while m_passthrough is set, as of_apply does around its own call.
 */
#include "treeselectionmodel_p.h"

#include <zemexp/framework/treemodel_p.h>
#include <zemexp/framework/u_svc_tv_p.h>

namespace zemexp {

treeselectionmodel::treeselectionmodel(treemodel* model, u_svc_tv* tree)
    : QItemSelectionModel(model, tree), m_model(model), m_tree(tree)
{
}

void treeselectionmodel::of_apply(const QModelIndex& index)
{
    // The base setCurrentIndex calls the virtual select, which without the flag would end in
    // attempt again. Restoring the old value keeps an outer pass-through going.
    const bool was = std::exchange(m_passthrough, true);
    QItemSelectionModel::setCurrentIndex(index, ClearAndSelect | Rows);
    m_passthrough = was;
}

void treeselectionmodel::attempt(const QModelIndex& target)
{
    const int node = m_model->of_node(target);
    if (node == u_svc_tv::noitem || !m_tree)
        return; // nothing to select: the selection stays as it is
    u_svc_tv::Private& tree = *m_tree->d;
    // The control already has this item selected, so it is not asked; the Qt side is only
    // realigned if it differs.
    if (node == tree.m_selected) {
        if (currentIndex() != target || !isSelected(target))
            of_apply(target);
        return;
    }
    tree.attemptselect(node);
}

void treeselectionmodel::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    if (m_passthrough) {
        QItemSelectionModel::setCurrentIndex(index, command);
        return;
    }
    attempt(index);
}

void treeselectionmodel::select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    if (m_passthrough) {
        QItemSelectionModel::select(index, command);
        return;
    }
    // A plain Clear or Deselect is dropped here; ClearAndSelect contains the Select bit and goes
    // on.
    if (command & (Select | Toggle))
        attempt(index);
}

void treeselectionmodel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    if (m_passthrough) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    // Only one item can be asked for: a range over rows 2 to 5 asks for row 2.
    if ((command & (Select | Toggle)) && !selection.isEmpty())
        attempt(selection.first().topLeft());
}

void treeselectionmodel::clear()
{
    if (m_passthrough)
        QItemSelectionModel::clear();
}

void treeselectionmodel::clearCurrentIndex()
{
    if (m_passthrough)
        QItemSelectionModel::clearCurrentIndex();
}

} // namespace zemexp
