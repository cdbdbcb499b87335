#include "u_svc_lv.h"

#include <zemexp/framework/n_imagelist.h>

#include <QKeyEvent>
#include <QSignalBlocker>

namespace zemexp {

u_svc_lv::u_svc_lv(QWidget* parent)
    : QListWidget(parent), m_large(n_imagelist::of_getlist(QStringLiteral("imgcommon24"))),
      m_small(n_imagelist::of_getlist(QStringLiteral("imgcommon16")))
{
    setViewMode(QListView::IconMode);
    setUniformItemSizes(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setWrapping(true);
    setWordWrap(true);
    setIconSize(QSize(32, 32));
    setGridSize(QSize(112, 72));
    setSpacing(4);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        itemactivate(row(item) + 1);
    });
}

u_svc_lv::~u_svc_lv() = default;

int u_svc_lv::additem(const listviewitem& item)
{
    // The icon view centres captions itself; only what differs per item is stored.
    auto* w = item.PictureIndex > 0 ? new QListWidgetItem(m_large->of_geticon(item.PictureIndex), item.Label)
                                    : new QListWidgetItem(item.Label);
    w->setData(Qt::UserRole, item.Data);
    if (item.PictureIndex != 0)
        w->setData(Qt::UserRole + 1, item.PictureIndex);
    addItem(w);
    return count();
}

void u_svc_lv::of_setitems(const std::vector<listviewitem>& items)
{
    clear();
    QStringList labels;
    labels.reserve(static_cast<qsizetype>(items.size()));
    for (const listviewitem& i : items)
        labels.push_back(i.Label);
    insertItems(0, labels); // one insertion for all rows
    // The rows' other roles are set without a change notice each: the view has not laid them out
    // yet (that happens from the event loop) and repaints once below.
    {
        const QSignalBlocker quiet(model());
        for (int r = 0; r < static_cast<int>(items.size()); ++r) {
            QListWidgetItem* w = item(r);
            const listviewitem& i = items[static_cast<size_t>(r)];
            if (i.PictureIndex > 0)
                w->setIcon(m_large->of_geticon(i.PictureIndex));
            w->setData(Qt::UserRole, i.Data);
            if (i.PictureIndex != 0)
                w->setData(Qt::UserRole + 1, i.PictureIndex);
        }
    }
    viewport()->update();
}

void u_svc_lv::deleteitems()
{
    clear();
}

int u_svc_lv::getitem(int ai_index, listviewitem& item) const
{
    const QListWidgetItem* w = (ai_index >= 1 && ai_index <= count()) ? this->item(ai_index - 1) : nullptr;
    if (!w)
        return -1;
    item.Label = w->text();
    item.Data = w->data(Qt::UserRole).toLongLong();
    item.PictureIndex = w->data(Qt::UserRole + 1).toInt();
    return 1;
}

int u_svc_lv::addcolumn(const QString& as_label, Qt::Alignment /*alignment*/, int /*ai_width*/)
{
    m_columns.push_back(as_label);
    return static_cast<int>(m_columns.size());
}

long u_svc_lv::itemactivate(int /*index*/)
{
    return 0;
}

long u_svc_lv::key(int /*akey*/, quint32 /*keyflags*/)
{
    return 0;
}

void u_svc_lv::keyPressEvent(QKeyEvent* event)
{
    key(event->key(), static_cast<quint32>(event->modifiers()));
    QListWidget::keyPressEvent(event);
}

} // namespace zemexp
