#include "u_svc_tv.h"

#include <zemexp/framework/n_imagelist.h>
#include <zemexp/framework/treemodel_p.h>
#include <zemexp/framework/treeselectionmodel_p.h>
#include <zemexp/framework/u_svc_tv_p.h>
#include <zemexp/core/veto_p.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

namespace zemexp {

namespace {
// What finditem and of_childhandle answer for no item, as they always have.
constexpr int nonefound = -1;
} // namespace

u_svc_tv::Private::Private(u_svc_tv* tree)
    : q(tree), m_model(new treemodel(tree)), m_selection(new treeselectionmodel(m_model, tree))
{
}

u_svc_tv::u_svc_tv(QWidget* parent) : QTreeView(parent), d(std::make_unique<Private>(this))
{
    setModel(d->m_model);
    setSelectionModel(d->m_selection);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    // Every change of the current item, by mouse, keys or selectitem, scrolls in of_attemptselect,
    // and only when the item is not on screen; the view's own scroll would search every shown row.
    setAutoScroll(false);
    setimagelist(n_imagelist::of_getlist(QStringLiteral("imgcommon16")));
}

u_svc_tv::~u_svc_tv()
{
    // The selection model outlives this part of the tree by a little (it is a child widget's
    // object); whatever it is told from here on must not reach the state that goes now.
    d->m_selection->of_setpassthrough(true);
}

void u_svc_tv::of_setitems(treenodes&& nodes)
{
    d->m_handlebase += of_count();
    d->m_selected = noitem;
    d->m_refused = noitem;
    d->m_selection->of_setpassthrough(true);
    d->m_model->of_fill(std::move(nodes));
    d->m_selection->clear();
    d->m_selection->of_setpassthrough(false);
    d->applyexpansion();
}

void u_svc_tv::of_clear()
{
    of_setitems(treenodes{});
}

int u_svc_tv::of_count() const
{
    return d->m_model->of_count();
}

int u_svc_tv::of_firsthandle() const
{
    return d->m_handlebase + 1;
}

int u_svc_tv::of_handleofitem(int ai_item) const
{
    return (ai_item >= 1 && ai_item <= of_count()) ? d->handleof(ai_item) : noitem;
}

int u_svc_tv::of_itemofhandle(int al_handle) const
{
    return d->nodeof(al_handle);
}

int u_svc_tv::of_selecteditem() const
{
    return d->handleof(d->m_selected);
}

void u_svc_tv::Private::applyexpansion()
{
    // Right after a model reset the view only records expansions until its next layout, so this is
    // one cheap pass. Only items with children are expanded: expandAll() would also record every leaf.
    // The items are built in this state rather than changed to it, so `expanded` is not announced
    // for each of them.
    const QSignalBlocker quiet(q);
    const treemodel& model = *m_model;
    const int n = model.of_count();
    for (int i = 1; i <= n; ++i) {
        if (model.of_childcount(i) > 0 && model.of_initiallyexpanded(i))
            q->expand(model.of_index(i));
    }
}

int u_svc_tv::Private::nodeof(int handle) const
{
    const qint64 node = static_cast<qint64>(handle) - m_handlebase;
    return (node >= 1 && node <= m_model->of_count()) ? static_cast<int>(node) : noitem;
}

QModelIndex u_svc_tv::of_index(int al_handle) const
{
    return d->m_model->of_index(d->nodeof(al_handle));
}

int u_svc_tv::of_handle(const QModelIndex& index) const
{
    return d->handleof(d->m_model->of_node(index));
}

int u_svc_tv::getitem(int al_handle, treeviewitem& item) const
{
    const int node = d->nodeof(al_handle);
    if (node == noitem)
        return -1;
    const treemodel& model = *d->m_model;
    item.ItemHandle = al_handle;
    item.Label = model.of_labelstring(node);
    item.Data = model.of_data(node);
    item.PictureIndex = model.of_picture(node);
    item.SelectedPictureIndex = model.of_selectedpicture(node);
    item.CutHighlighted = model.of_cut(node);
    item.Children = model.of_childcount(node) > 0;
    item.Expanded = item.Children && isExpanded(model.of_index(node)); // a leaf is never expanded
    item.Level = model.of_level(node);
    return 1;
}

int u_svc_tv::setitem(int al_handle, const treeviewitem& item)
{
    const int node = d->nodeof(al_handle);
    if (node == noitem)
        return -1;
    treemodel& model = *d->m_model;
    model.of_setitem(node, item.Label, item.Data, item.PictureIndex, item.SelectedPictureIndex, item.CutHighlighted);
    const QModelIndex idx = model.of_index(node);
    if (model.of_childcount(node) > 0 && isExpanded(idx) != item.Expanded)
        setExpanded(idx, item.Expanded);
    return 1;
}

int u_svc_tv::selectitem(int al_handle)
{
    const int node = d->nodeof(al_handle);
    if (node == noitem)
        return -1;
    d->m_refused = noitem;
    if (node == d->m_selected)
        return 1;
    return d->attemptselect(node) ? 1 : -1;
}

bool u_svc_tv::Private::attemptselect(int node)
{
    if (node == m_refused)
        return false;
    const int old = m_selected;
    const int base = m_handlebase;
    if (vetofromtree(q->selectionchanging(handleof(old), handleof(node))) == veto::refuse) {
        m_refused = node;
        return false;
    }
    // The notification may have refilled the tree; the item asked about is then gone.
    if (base != m_handlebase || node > m_model->of_count())
        return false;
    const QModelIndex idx = m_model->of_index(node);
    // isExpanded is a set lookup; expand() and scrollTo() first search the item among the shown rows.
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent()) {
        if (!q->isExpanded(p))
            q->expand(p);
    }
    m_selected = node;
    m_model->of_setselected(node);
    m_selection->of_apply(idx);
    if (!isshown(idx))
        q->scrollTo(idx);
    q->selectionchanged(handleof(old), handleof(node));
    return true;
}

bool u_svc_tv::Private::isshown(const QModelIndex& index) const
{
    // Rows have one height, so indexAt is a direct lookup: one screenful costs a few dozen of them
    // (rowHeight and visualRect would search the item among all shown rows first). A step taller
    // than a row only answers "not shown", and the caller scrolls.
    if (!q->indexAt(QPoint(0, 0)).isValid())
        return false;
    const int step = qMax(1, q->sizeHintForRow(0));
    const int height = q->viewport()->height();
    for (int y = 0; y + step <= height; y += step) {
        const QModelIndex at = q->indexAt(QPoint(0, y));
        if (!at.isValid())
            return false;
        if (at == index)
            return true;
    }
    return false;
}

void u_svc_tv::of_showselected(int al_handle)
{
    const int node = d->nodeof(al_handle);
    d->m_selected = node;
    d->m_model->of_setselected(node);
    const QModelIndex idx = d->m_model->of_index(node);
    treeselectionmodel& selection = *d->m_selection;
    selection.of_setpassthrough(true);
    if (idx.isValid()) {
        for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
            expand(p);
        selection.setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    } else {
        selection.clear();
    }
    selection.of_setpassthrough(false);
}

void u_svc_tv::of_revertselection(int al_handle)
{
    const int failed = d->m_selected;
    of_showselected(al_handle);
    d->m_refused = failed;
}

qint64 u_svc_tv::of_getdata(int al_handle) const
{
    const int node = d->nodeof(al_handle);
    return node == noitem ? 0 : d->m_model->of_data(node);
}

QString u_svc_tv::of_getlabel(int al_handle) const
{
    const int node = d->nodeof(al_handle);
    return node == noitem ? QString() : d->m_model->of_labelstring(node);
}

int u_svc_tv::of_getpicture(int al_handle) const
{
    const int node = d->nodeof(al_handle);
    return node == noitem ? 0 : d->m_model->of_picture(node);
}

int u_svc_tv::of_childcount(int al_handle) const
{
    const int node = d->nodeof(al_handle);
    return node == noitem ? 0 : d->m_model->of_childcount(node);
}

int u_svc_tv::of_childhandle(int al_handle, int ai_row) const
{
    const int node = d->nodeof(al_handle);
    const int child = node == noitem ? noitem : d->m_model->of_child(node, ai_row);
    return child == noitem ? nonefound : d->handleof(child);
}

std::vector<int> u_svc_tv::of_expansionchanges() const
{
    std::vector<int> changed;
    const treemodel& model = *d->m_model;
    const int n = model.of_count();
    for (int i = 1; i <= n; ++i) {
        if (model.of_childcount(i) > 0 && isExpanded(model.of_index(i)) != model.of_initiallyexpanded(i))
            changed.push_back(d->handleof(i));
    }
    return changed;
}

int u_svc_tv::of_setexpanded(int al_handle, bool ab_expanded)
{
    const int node = d->nodeof(al_handle);
    if (node == noitem)
        return -1;
    if (d->m_model->of_childcount(node) > 0)
        setExpanded(d->m_model->of_index(node), ab_expanded);
    return 1;
}

int u_svc_tv::finditem(tvnavigation nav, int al_handle) const
{
    const treemodel& model = *d->m_model;
    const int node = d->nodeof(al_handle);
    const auto sibling = [&](int step) { return model.of_child(model.of_parent(node), model.of_row(node) + step); };
    int found = noitem;
    switch (nav) {
    case tvnavigation::roottreeitem:
        found = model.of_child(noitem, 0); // the first child of the invisible root
        break;
    case tvnavigation::currenttreeitem: found = d->m_selected; break;
    case tvnavigation::parenttreeitem: found = node == noitem ? noitem : model.of_parent(node); break;
    case tvnavigation::childtreeitem: found = node == noitem ? noitem : model.of_child(node, 0); break;
    case tvnavigation::nexttreeitem: found = node == noitem ? noitem : sibling(1); break;
    case tvnavigation::previoustreeitem: found = node == noitem ? noitem : sibling(-1); break;
    }
    return found == noitem ? nonefound : d->handleof(found);
}

bool u_svc_tv::trackselect() const
{
    return d->m_trackselect;
}

void u_svc_tv::settrackselect(bool on)
{
    d->m_trackselect = on;
    setMouseTracking(on);
    viewport()->setAttribute(Qt::WA_Hover, on);
}

n_imagelist* u_svc_tv::imagelist() const
{
    return d->m_imagelist;
}

void u_svc_tv::of_setmarker(const QString& as_marker)
{
    d->m_model->of_setmarker(as_marker);
}

void u_svc_tv::of_setcolumntitle(const QString& as_title)
{
    d->m_model->of_setcolumntitle(as_title);
}

void u_svc_tv::setimagelist(n_imagelist* list)
{
    d->m_imagelist = list;
    d->m_model->of_setimagelist(list);
    if (list)
        setIconSize(list->size);
}

int u_svc_tv::selectionchanging(int /*oldhandle*/, int /*newhandle*/)
{
    return 0;
}

int u_svc_tv::selectionchanged(int /*oldhandle*/, int /*newhandle*/)
{
    return 0;
}

QItemSelectionModel::SelectionFlags u_svc_tv::selectionCommand(const QModelIndex& index, const QEvent* /*event*/) const
{
    // One selected item, always the current one: modifiers never deselect or toggle.
    return index.isValid() ? (QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows)
                           : QItemSelectionModel::NoUpdate;
}

void u_svc_tv::mousePressEvent(QMouseEvent* event)
{
    d->m_refused = noitem; // a new gesture may ask again
    QTreeView::mousePressEvent(event);
}

void u_svc_tv::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging with a button held would select every item passed over.
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void u_svc_tv::keyPressEvent(QKeyEvent* event)
{
    d->m_refused = noitem;
    const QScopedValueRollback inkeypress(d->m_inkeypress, true);
    QTreeView::keyPressEvent(event);
}

void u_svc_tv::focusInEvent(QFocusEvent* event)
{
    // Given the focus without a current item (nothing open, or a popup menu closing), the view
    // makes its first item current: that is where the keyboard starts, not a selection the user
    // made. Selecting it here would open a module unasked, inside whatever took the focus away.
    const bool was = d->m_selection->of_passthrough();
    d->m_selection->of_setpassthrough(was || !currentIndex().isValid());
    QTreeView::focusInEvent(event);
    d->m_selection->of_setpassthrough(was);
}

bool u_svc_tv::of_inkeypress() const
{
    return d->m_inkeypress;
}

} // namespace zemexp
