#include "listviewmodel.h"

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
    m_items = std::move(items);
    endResetModel();
}

int listviewmodel::of_append(const listviewitem& item)
{
    const int row = of_count();
    beginInsertRows({}, row, row);
    m_items.push_back(item);
    endInsertRows();
    return of_count();
}

int listviewmodel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : of_count();
}

QVariant listviewmodel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= of_count())
        return {};
    const listviewitem& item = of_item(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item.Label;
    case Qt::DecorationRole:
        if (m_pictures && item.PictureIndex > 0) {
            const QIcon icon = m_pictures->of_geticon(item.PictureIndex);
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        return {};
    case datarole:
        return item.Data;
    case picturerole:
        return item.PictureIndex;
    default:
        return {};
    }
}

Qt::ItemFlags listviewmodel::flags(const QModelIndex& index) const
{
    return index.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags;
}

} // namespace zemexp
