#include "treemodel_p.h"

#include <zemexp/framework/n_imagelist.h>

#include <QApplication>
#include <QFont>
#include <QPalette>

namespace zemexp {

treemodel::treemodel(QObject* parent) : QAbstractItemModel(parent), m_columntitle(tr("Name"))
{
    of_fill(treenodes{});
}

void treemodel::of_setcolumntitle(const QString& as_title)
{
    m_columntitle = as_title;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
}

QVariant treemodel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The header is hidden, but a screen reader still finds it: it is to read as what the column
    // holds, not as the column's number.
    if (section == 0 && orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
        return m_columntitle;
    return QAbstractItemModel::headerData(section, orientation, role);
}

QString treemodel::accessiblename(int node) const
{
    const QString label = of_labelstring(node);
    if (of_cut(node) && !m_marker.isEmpty() && label.endsWith(m_marker))
        return label.chopped(m_marker.size());
    return label;
}

QString treemodel::accessibledescription(int node) const
{
    // Qt's item views tell a screen reader neither an item's level nor its own states beyond
    // expanded and selected, so the description carries them.
    const int level = of_level(node);
    return of_cut(node) ? tr("Modified, level %1").arg(level) : tr("Level %1").arg(level);
}

treemodel::~treemodel() = default;

void treemodel::of_fill(treenodes&& nodes)
{
    beginResetModel();
    const int n = nodes.size();
    const auto count = static_cast<size_t>(n);
    const size_t total = count + 1;
    m_parent.assign(total, u_svc_tv::noitem);
    m_row.assign(total, 0);
    m_kidoffset.assign(total + 1, 0);
    m_kids.assign(count, 0);

    // Item i of the batch becomes item i + 1; a parent that is not an earlier item makes a top-level item.
    for (int i = 0; i < n; ++i) {
        const int p = nodes.parent[static_cast<size_t>(i)];
        m_parent[static_cast<size_t>(i) + 1] = (p >= 0 && p < i) ? p + 1 : u_svc_tv::noitem;
    }
    for (size_t item = 1; item < total; ++item)
        ++m_kidoffset[static_cast<size_t>(m_parent[item]) + 1];
    for (size_t i = 1; i <= total; ++i)
        m_kidoffset[i] += m_kidoffset[i - 1];
    std::vector<int> fill(m_kidoffset.begin(), m_kidoffset.end() - 1);
    for (size_t item = 1; item < total; ++item) {
        const auto p = static_cast<size_t>(m_parent[item]);
        const int pos = fill[p]++;
        m_kids[static_cast<size_t>(pos)] = static_cast<int>(item);
        m_row[item] = pos - m_kidoffset[p];
    }

    // The fields are taken over, not copied: a large batch is several megabytes of them. A field
    // the batch left short reads as empty.
    const auto take = [count](auto& to, auto& from, auto blank) {
        to = std::move(from);
        to.resize(count, blank);
    };
    take(m_label, nodes.label, textarena::cell{});
    m_labeltext = std::move(nodes.labeltext);
    m_setlabeltext.clear();
    take(m_data, nodes.data, qint64{0});
    take(m_picture, nodes.picture, qint16{0});
    take(m_selpicture, nodes.selectedpicture, qint16{0});
    take(m_flags, nodes.expanded, std::uint8_t{0});
    for (std::uint8_t& f : m_flags)
        f = f != 0 ? flagexpanded : 0;
    m_selected = u_svc_tv::noitem;
    endResetModel();
}

QModelIndex treemodel::of_index(int node) const
{
    if (node < 1 || node > of_count())
        return {};
    return createIndex(m_row[static_cast<size_t>(node)], 0, mixid(node));
}

int treemodel::of_level(int node) const
{
    int level = 0;
    for (int n = node; n >= 1; n = m_parent[static_cast<size_t>(n)])
        ++level;
    return level;
}

void treemodel::of_setitem(int node, const QString& label, qint64 data, int picture, int selectedpicture, bool cut)
{
    if (node < 1 || node > of_count())
        return;
    const size_t i = at(node);
    // An unchanged label is not stored again: the arena only grows.
    const QStringView was = of_label(node);
    if (was != label || was.isNull() != label.isNull()) {
        m_label[i] = m_setlabeltext.add(label);
        m_flags[i] |= flagsetlabel;
    }
    m_data[i] = data;
    m_picture[i] = static_cast<qint16>(picture);
    m_selpicture[i] = static_cast<qint16>(selectedpicture);
    m_flags[i] = static_cast<std::uint8_t>(cut ? (m_flags[i] | flagcut) : (m_flags[i] & ~flagcut));
    const QModelIndex idx = of_index(node);
    Q_EMIT dataChanged(idx, idx);
}

void treemodel::of_setselected(int node)
{
    const int old = std::exchange(m_selected, node);
    for (const int n : {old, node}) {
        if (n >= 1 && n <= of_count() && m_selpicture[at(n)] != m_picture[at(n)]) {
            const QModelIndex idx = of_index(n);
            Q_EMIT dataChanged(idx, idx, {Qt::DecorationRole});
        }
    }
}

void treemodel::of_setimagelist(const n_imagelist* list)
{
    m_imagelist = list;
    if (of_count() > 0)
        Q_EMIT dataChanged(of_index(1), of_index(of_count()), {Qt::DecorationRole});
}

QModelIndex treemodel::index(int row, int column, const QModelIndex& parent) const
{
    // Called for every row a view lays out: no more than the bounds checks.
    int p = u_svc_tv::noitem;
    if (parent.isValid() && (p = of_node(parent)) == u_svc_tv::noitem)
        return {};
    if (column != 0 || row < 0)
        return {};
    const auto pi = static_cast<size_t>(p);
    const int begin = m_kidoffset[pi];
    if (row >= m_kidoffset[pi + 1] - begin)
        return {};
    return createIndex(row, 0, mixid(m_kids[static_cast<size_t>(begin) + static_cast<size_t>(row)]));
}

QModelIndex treemodel::parent(const QModelIndex& child) const
{
    const int node = of_node(child);
    if (node == u_svc_tv::noitem)
        return {};
    return of_index(m_parent[static_cast<size_t>(node)]);
}

int treemodel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const int p = parent.isValid() ? of_node(parent) : u_svc_tv::noitem;
    if (parent.isValid() && p == u_svc_tv::noitem)
        return 0;
    return of_childcount(p);
}

int treemodel::columnCount(const QModelIndex& /*parent*/) const
{
    return 1;
}

bool treemodel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant treemodel::data(const QModelIndex& index, int role) const
{
    const int node = of_node(index);
    if (node == u_svc_tv::noitem)
        return {};
    const size_t i = at(node);
    switch (role) {
    case Qt::DisplayRole: return of_labelstring(node);
    case Qt::AccessibleTextRole: return accessiblename(node);
    case Qt::DecorationRole: {
        if (!m_imagelist)
            return {};
        const int pic = (node == m_selected && m_selpicture[i] > 0) ? m_selpicture[i] : m_picture[i];
        const QIcon icon = m_imagelist->of_geticon(pic);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::ForegroundRole:
        if (of_cut(node))
            return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::FontRole:
        if (of_cut(node)) {
            QFont f;
            f.setItalic(true);
            return f;
        }
        return {};
    case Qt::AccessibleDescriptionRole: return accessibledescription(node);
    default: return {};
    }
}

Qt::ItemFlags treemodel::flags(const QModelIndex& index) const
{
    const int node = of_node(index);
    if (node == u_svc_tv::noitem)
        return Qt::NoItemFlags;
    // Children only come with a new batch (a model reset), so a leaf can say so: the view then
    // skips its expanded-set and child lookups for the leaf on every layout.
    return of_childcount(node) > 0 ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable)
                                   : (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren);
}

} // namespace zemexp
