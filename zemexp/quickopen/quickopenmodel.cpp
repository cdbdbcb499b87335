#include "quickopenmodel_p.h"

#include <zemexp/quickopen/quickopenindex_p.h>
#include <zemexp/framework/treemodel_p.h>

namespace zemexp {

quickopenmodel::quickopenmodel(const treemodel* tree, const quickopenindex* index, QObject* parent)
    : QAbstractListModel(parent), m_tree(tree), m_index(index)
{
}

quickopenmodel::~quickopenmodel() = default;

quickopenmodel::row quickopenmodel::makerow(int item) const
{
    row r;
    r.item = item;
    if (m_index) {
        r.label = m_index->of_label(item).toString();
        r.path = m_index->of_path(item);
    }
    return r;
}

void quickopenmodel::of_setmatches(const std::vector<quickopenmatch>& matches)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(matches.size());
    for (const quickopenmatch& m : matches) {
        row r = makerow(m.item);
        if (m_index) {
            const std::vector<int> at = m_index->of_highlight(m);
            r.highlight = QList<int>(at.begin(), at.end());
        }
        m_rows.push_back(std::move(r));
    }
    endResetModel();
}

void quickopenmodel::of_setitems(const std::vector<int>& items)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(items.size());
    for (const int item : items)
        m_rows.push_back(makerow(item));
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
    return (row >= 0 && row < rowCount()) ? m_rows[static_cast<size_t>(row)].item : 0;
}

int quickopenmodel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant quickopenmodel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const row& r = m_rows[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return r.label;
    case Qt::AccessibleDescriptionRole:
    case pathrole: return r.path;
    case Qt::ToolTipRole: return r.path.isEmpty() ? r.label : r.path + quickopenindex::separator + r.label;
    case Qt::DecorationRole:
        if (m_tree && r.item <= m_tree->of_count())
            return m_tree->data(m_tree->of_index(r.item), Qt::DecorationRole);
        return {};
    case highlightrole: return QVariant::fromValue(r.highlight);
    case itemrole: return r.item;
    default: return {};
    }
}

} // namespace zemexp
