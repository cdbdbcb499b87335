/*
 * Serves rows to Qt views from one of two stores: items it owns in an array, or a source object
 * that is asked field by field. Whether a source is set decides which store answers, and the small
 * private accessors hide that choice from data(). Switching stores or refilling happens inside one
 * model reset. The source's row count is read only at such a reset and kept, so that views and
 * model agree on it in between.
 */
#include "listviewmodel_p.h"

#include <zemexp/framework/n_imagelist.h>

namespace zemexp {

listviewmodel::listviewmodel(const n_imagelist* pictures, QObject* parent)
    : QAbstractListModel(parent), m_pictures(pictures)
{
}

listviewmodel::~listviewmodel() = default;

void listviewmodel::of_setitems(std::vector<listviewitem> items)
{
    beginResetModel();
    m_source.reset();
    m_sourcecount = 0;
    m_items = std::move(items);
    endResetModel();
}

void listviewmodel::of_setsource(std::unique_ptr<const listviewsource> source)
{
    beginResetModel();
    m_items = {};
    m_source = std::move(source);
    // A negative count is taken as 0. The number is stored because rowCount() must not change
    // without a reset, even if the source has grown meanwhile.
    m_sourcecount = m_source ? qMax(0, m_source->count()) : 0;
    endResetModel();
}

void listviewmodel::of_sourcereset()
{
    if (!m_source)
        return;
    beginResetModel();
    m_sourcecount = qMax(0, m_source->count());
    endResetModel();
}

void listviewmodel::of_sourcechanged(int first, int last)
{
    // The range is cut to the known rows: -2 to 50 on 10 rows signals 0 to 9. An empty range
    // signals nothing.
    first = qMax(first, 0);
    last = qMin(last, of_count() - 1);
    if (m_source && first <= last)
        Q_EMIT dataChanged(index(first), index(last));
}

int listviewmodel::of_append(const listviewitem& item)
{
    if (m_source) {
        // From here on the list holds its items itself.
        std::vector<listviewitem> items;
        items.reserve(static_cast<size_t>(m_sourcecount) + 1);
        // Copied while the source is still set, since of_item() reads through it. The number of
        // rows stays the same, so only the insertion below is signalled.
        for (int row = 0; row < m_sourcecount; ++row)
            items.push_back(of_item(row));
        m_source.reset();
        m_sourcecount = 0;
        m_items = std::move(items);
    }
    const int row = of_count();
    beginInsertRows({}, row, row);
    m_items.push_back(item);
    endInsertRows();
    return of_count();
}

listviewitem listviewmodel::of_item(int row) const
{
    if (!m_source)
        return m_items[static_cast<size_t>(row)];
    return {m_source->label(row), m_source->picture(row), m_source->data(row)};
}

QString listviewmodel::label(int row) const
{
    return m_source ? m_source->label(row) : m_items[static_cast<size_t>(row)].Label;
}

int listviewmodel::picture(int row) const
{
    return m_source ? m_source->picture(row) : m_items[static_cast<size_t>(row)].PictureIndex;
}

qint64 listviewmodel::itemdata(int row) const
{
    return m_source ? m_source->data(row) : m_items[static_cast<size_t>(row)].Data;
}

int listviewmodel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is an item, and items have no children.
    return parent.isValid() ? 0 : of_count();
}

QVariant listviewmodel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= of_count())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return label(row);
    case Qt::DecorationRole:
        // Picture numbers start at 1; 0 or less means no picture.
        if (const int p = picture(row); m_pictures && p > 0) {
            const QIcon icon = m_pictures->of_geticon(p);
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        return {};
    case datarole: return itemdata(row);
    case picturerole: return picture(row);
    default: return {};
    }
}

Qt::ItemFlags listviewmodel::flags(const QModelIndex& index) const
{
    return index.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags;
}

} // namespace zemexp
