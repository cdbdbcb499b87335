/*
 * Answers every row from the tree at the moment of asking and caches nothing; with the tree gone
 * there are zero rows.
 */
#include "folderchildren_p.h"

#include <zemexp/framework/u_svc_tv.h>

namespace zemexp {

folderchildren::folderchildren(const u_svc_tv* tree, int parenthandle) : m_tree(tree), m_parent(parenthandle) {}

int folderchildren::count() const
{
    return m_tree ? m_tree->of_childcount(m_parent) : 0;
}

int folderchildren::child(int row) const
{
    return m_tree ? m_tree->of_childhandle(m_parent, row) : -1;
}

QString folderchildren::label(int row) const
{
    const int h = child(row);
    // The -1 that child gives for a vanished tree stops here, so m_tree is not dereferenced when
    // null.
    return h > 0 ? m_tree->of_getlabel(h) : QString();
}

int folderchildren::picture(int row) const
{
    const int h = child(row);
    return h > 0 ? m_tree->of_getpicture(h) : 0;
}

qint64 folderchildren::data(int row) const
{
    const int h = child(row);
    return h > 0 ? h : 0;
}

} // namespace zemexp
