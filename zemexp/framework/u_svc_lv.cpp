/*
 * Shows items as large icons in a fixed grid and leaves their storage to a model that the
 * constructor attaches to the view. Item numbers start at 1 in getitem and itemactivate but at 0
 * in the model, so they are shifted on the way; of_sourcechanged passes its rows on unshifted.
 * Activations and key presses end in two virtual methods that do nothing here and exist to be
 * overridden.
 */
#include "u_svc_lv.h"

#include <zemexp/framework/listviewmodel_p.h>
#include <zemexp/framework/n_imagelist.h>

#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace zemexp {

namespace {

// Large icons wrap their text to the cell, not to the icon: Qt's default wraps it to the icon's
// width, so a short name ("inventory") was cut to a few letters with most of the cell empty.
class celldelegate : public QStyledItemDelegate {
public:
    explicit celldelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize grid = m_view->gridSize();
        // Without a valid grid there is no cell to fill, so the default size applies.
        if (m_view->viewMode() != QListView::IconMode || !grid.isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        // With the constructor's grid of 112 by 72 and spacing of 4, an item measures 104 by 64.
        const int margin = m_view->spacing();
        return {grid.width() - 2 * margin, grid.height() - 2 * margin};
    }

private:
    QListView* m_view;
};

} // namespace

struct u_svc_lv::Private {
    explicit Private(u_svc_lv* list)
        : m_large(n_imagelist::of_getlist(QStringLiteral("imgcommon24"))),
          m_small(n_imagelist::of_getlist(QStringLiteral("imgcommon16"))), m_model(new listviewmodel(m_large, list))
    {
    }

    // Must stay declared before m_model, whose initialiser reads it: members are initialised in
    // the order of declaration.
    n_imagelist* m_large;
    n_imagelist* m_small;
    listviewmodel* m_model;
    QStringList m_columns;
};

u_svc_lv::u_svc_lv(QWidget* parent) : QListView(parent), d(std::make_unique<Private>(this))
{
    setModel(d->m_model);
    setItemDelegate(new celldelegate(this));
    setViewMode(QListView::IconMode);
    // Lets the view measure one item for all, which holds because celldelegate returns the same
    // size for every index while a grid is set.
    setUniformItemSizes(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setWrapping(true);
    setWordWrap(true);
    setIconSize(QSize(32, 32));
    setGridSize(QSize(112, 72));
    setSpacing(4);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { itemactivate(index.row() + 1); });
}

u_svc_lv::~u_svc_lv() = default;

int u_svc_lv::additem(const listviewitem& item)
{
    return d->m_model->of_append(item);
}

void u_svc_lv::of_setitems(std::vector<listviewitem> items)
{
    d->m_model->of_setitems(std::move(items));
}

void u_svc_lv::of_setsource(std::unique_ptr<const listviewsource> source)
{
    d->m_model->of_setsource(std::move(source));
}

void u_svc_lv::of_sourcereset()
{
    d->m_model->of_sourcereset();
}

void u_svc_lv::of_sourcechanged(int first, int last)
{
    d->m_model->of_sourcechanged(first, last);
}

void u_svc_lv::deleteitems()
{
    d->m_model->of_setitems({});
}

int u_svc_lv::totalitems() const
{
    return d->m_model->of_count();
}

int u_svc_lv::getitem(int ai_index, listviewitem& item) const
{
    // On failure the caller's item is left untouched.
    if (ai_index < 1 || ai_index > totalitems())
        return -1;
    item = d->m_model->of_item(ai_index - 1);
    return 1;
}

// Only the label is recorded; alignment and width are ignored, and the icon view does not change.
int u_svc_lv::addcolumn(const QString& as_label, Qt::Alignment /*alignment*/, int /*ai_width*/)
{
    d->m_columns.push_back(as_label);
    return static_cast<int>(d->m_columns.size());
}

const QStringList& u_svc_lv::of_columns() const
{
    return d->m_columns;
}

n_imagelist* u_svc_lv::largepicturelist() const
{
    return d->m_large;
}

n_imagelist* u_svc_lv::smallpicturelist() const
{
    return d->m_small;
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
    // Runs before the view handles the key, so an override sees the old current item, and its
    // result cannot stop that handling.
    key(event->key(), static_cast<quint32>(event->modifiers()));
    QListView::keyPressEvent(event);
}

} // namespace zemexp
