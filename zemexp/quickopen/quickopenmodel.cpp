/*
 * Turns ranked matches or plain item numbers into list rows whose texts are fetched only when the
 * view asks for them. Setting a new list stores bare matches inside a model reset; data() then has
 * made() fill a row's label, path and highlights from the index once and keep them. The matcher is
 * copied along with the matches, so highlights made later still belong to the query that found
 * them.
 */
#include "quickopenmodel_p.h"

#include <zemexp/framework/treemodel_p.h>

namespace zemexp {

quickopenmodel::quickopenmodel(const treemodel* tree, const quickopenindex* index, QObject* parent)
    : QAbstractListModel(parent), m_tree(tree), m_index(index)
{
}

quickopenmodel::~quickopenmodel() = default;

const quickopenmodel::row& quickopenmodel::made(int at) const
{
    const row& r = m_rows[static_cast<size_t>(at)];
    // A row made earlier keeps its texts even when the index is gone; one not yet made then stays
    // empty.
    if (r.made || !m_index)
        return r;
    r.made = true;
    r.label = m_index->of_label(r.match.item).toString();
    r.path = m_index->of_path(r.match.item);
    if (r.highlighted) {
        const std::vector<int> positions = m_index->of_highlight(r.match, m_matcher);
        r.highlight = QList<int>(positions.begin(), positions.end());
    }
    return r;
}

void quickopenmodel::of_setmatches(const std::vector<quickopenmatch>& matches)
{
    beginResetModel();
    m_rows.assign(matches.size(), row{});
    for (size_t i = 0; i < matches.size(); ++i) {
        m_rows[i].match = matches[i];
        m_rows[i].highlighted = true;
    }
    if (m_index)
        m_matcher = m_index->of_matcher();
    endResetModel();
}

void quickopenmodel::of_setitems(const std::vector<int>& items)
{
    beginResetModel();
    m_rows.assign(items.size(), row{});
    for (size_t i = 0; i < items.size(); ++i)
        m_rows[i].match.item = items[i];
    endResetModel();
}

void quickopenmodel::of_clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int quickopenmodel::of_item(int row) const
{
    return (row >= 0 && row < rowCount()) ? m_rows[static_cast<size_t>(row)].match.item : 0;
}

int quickopenmodel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant quickopenmodel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Answered before made(), so reading an item number never builds the row's texts.
    if (role == itemrole)
        return m_rows[static_cast<size_t>(index.row())].match.item;
    const row& r = made(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return r.label;
    case Qt::AccessibleDescriptionRole:
    case pathrole: return r.path;
    case Qt::ToolTipRole: return r.path.isEmpty() ? r.label : r.path + quickopenindex::separator + r.label;
    case Qt::DecorationRole:
        // The tree may have shrunk since the rows were set; an item number past its end gets no
        // picture.
        if (m_tree && r.match.item <= m_tree->of_count())
            return m_tree->data(m_tree->of_index(r.match.item), Qt::DecorationRole);
        return {};
    case highlightrole: return QVariant::fromValue(r.highlight);
    default: return {};
    }
}

} // namespace zemexp
