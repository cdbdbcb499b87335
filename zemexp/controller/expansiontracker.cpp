/*
 * Keeps a map of the tree items whose expansion differs from the model's initial one, fed by the
 * view's expanded and collapsed signals.
 */
#include "expansiontracker_p.h"

#include <zemexp/framework/treemodel_p.h>
#include <zemexp/panes/u_tv_explorer.h>

namespace zemexp {

// Holds a reference to the caller's pointer, not a copy: track() sees whichever tree it holds by
// then, and it must outlive this object.
expansiontracker::expansiontracker(QObject& context, const QPointer<u_tv_explorer>& tree)
    : m_context(context), m_tree(tree)
{
}

expansiontracker::~expansiontracker()
{
    // The connections belong to the context object, which may live longer, and their lambdas
    // capture `this`.
    disconnectall();
}

void expansiontracker::disconnectall()
{
    for (const QMetaObject::Connection& c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
}

void expansiontracker::track()
{
    disconnectall();
    m_changes.clear();
    const auto* model = m_tree ? qobject_cast<const treemodel*>(m_tree->model()) : nullptr;
    if (!model)
        return;
    const auto note = [this, model](const QModelIndex& index, bool expanded) {
        const int h = m_tree ? m_tree->of_handle(index) : 0;
        if (h == 0)
            return;
        // Collapsing an initially expanded item stores false; expanding it again removes the
        // entry.
        if (expanded == model->of_initiallyexpanded(model->of_node(index)))
            m_changes.remove(h);
        else
            m_changes.insert(h, expanded);
    };
    m_connections.push_back(
        QObject::connect(m_tree, &QTreeView::expanded, &m_context, [note](const QModelIndex& i) { note(i, true); }));
    m_connections.push_back(
        QObject::connect(m_tree, &QTreeView::collapsed, &m_context, [note](const QModelIndex& i) { note(i, false); }));
    // A refill starts from the table's expansion again, under new handles.
    m_connections.push_back(
        QObject::connect(model, &QAbstractItemModel::modelReset, &m_context, [this] { m_changes.clear(); }));
}

} // namespace zemexp
