#include "u_svc_tv.h"

#include <zemexp/framework/n_imagelist.h>
#include <zemexp/framework/treemodel_p.h>
#include <zemexp/framework/treeselectionmodel_p.h>
#include <zemexp/core/veto_p.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace zemexp {

u_svc_tv::u_svc_tv(QWidget* parent)
    : QTreeView(parent), m_model(new treemodel(this)), m_selection(new treeselectionmodel(m_model, this))
{
    setModel(m_model);
    setSelectionModel(m_selection);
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

u_svc_tv::~u_svc_tv() = default;

void u_svc_tv::of_setitems(treenodes&& nodes)
{
    m_handlebase += of_count();
    m_selected = 0;
    m_refused = 0;
    m_selection->of_setpassthrough(true);
    m_model->of_fill(std::move(nodes));
    m_selection->clear();
    m_selection->of_setpassthrough(false);
    applyexpansion();
}

void u_svc_tv::of_clear()
{
    of_setitems(treenodes{});
}

int u_svc_tv::of_count() const
{
    return m_model->of_count();
}

void u_svc_tv::applyexpansion()
{
    // Right after a model reset the view only records expansions until its next layout, so this is
    // one cheap pass. Only items with children are expanded: expandAll() would also record every leaf.
    // The items are built in this state rather than changed to it, so `expanded` is not announced
    // for each of them.
    const QSignalBlocker quiet(this);
    const int n = m_model->of_count();
    for (int i = 1; i <= n; ++i) {
        if (m_model->of_childcount(i) > 0 && m_model->of_initiallyexpanded(i))
            expand(m_model->of_index(i));
    }
}

int u_svc_tv::nodeof(int handle) const
{
    const qint64 node = static_cast<qint64>(handle) - m_handlebase;
    return (node >= 1 && node <= of_count()) ? static_cast<int>(node) : 0;
}

QModelIndex u_svc_tv::of_index(int al_handle) const
{
    return m_model->of_index(nodeof(al_handle));
}

int u_svc_tv::of_handle(const QModelIndex& index) const
{
    return handleof(m_model->of_node(index));
}

int u_svc_tv::getitem(int al_handle, treeviewitem& item) const
{
    const int node = nodeof(al_handle);
    if (node == 0)
        return -1;
    item.ItemHandle = al_handle;
    item.Label = m_model->of_labelstring(node);
    item.Data = m_model->of_data(node);
    item.PictureIndex = m_model->of_picture(node);
    item.SelectedPictureIndex = m_model->of_selectedpicture(node);
    item.CutHighlighted = m_model->of_cut(node);
    item.Children = m_model->of_childcount(node) > 0;
    item.Expanded = item.Children && isExpanded(m_model->of_index(node)); // a leaf is never expanded
    item.Level = m_model->of_level(node);
    return 1;
}

int u_svc_tv::setitem(int al_handle, const treeviewitem& item)
{
    const int node = nodeof(al_handle);
    if (node == 0)
        return -1;
    m_model->of_setitem(node, item.Label, item.Data, item.PictureIndex, item.SelectedPictureIndex,
                        item.CutHighlighted);
    const QModelIndex idx = m_model->of_index(node);
    if (m_model->of_childcount(node) > 0 && isExpanded(idx) != item.Expanded)
        setExpanded(idx, item.Expanded);
    return 1;
}

int u_svc_tv::selectitem(int al_handle)
{
    const int node = nodeof(al_handle);
    if (node == 0)
        return -1;
    m_refused = 0;
    if (node == m_selected)
        return 1;
    return of_attemptselect(node) ? 1 : -1;
}

bool u_svc_tv::of_attemptselect(int node)
{
    if (node == m_refused)
        return false;
    const int old = m_selected;
    const int base = m_handlebase;
    if (vetofromtree(selectionchanging(handleof(old), handleof(node))) == veto::refuse) {
        m_refused = node;
        return false;
    }
    // The notification may have refilled the tree; the item asked about is then gone.
    if (base != m_handlebase || node > of_count())
        return false;
    const QModelIndex idx = m_model->of_index(node);
    // isExpanded is a set lookup; expand() and scrollTo() first search the item among the shown rows.
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent()) {
        if (!isExpanded(p))
            expand(p);
    }
    m_selected = node;
    m_model->of_setselected(node);
    m_selection->of_apply(idx);
    if (!of_isshown(idx))
        scrollTo(idx);
    selectionchanged(handleof(old), handleof(node));
    return true;
}

bool u_svc_tv::of_isshown(const QModelIndex& index) const
{
    // Rows have one height, so indexAt is a direct lookup: one screenful costs a few dozen of them
    // (rowHeight and visualRect would search the item among all shown rows first). A step taller
    // than a row only answers "not shown", and the caller scrolls.
    if (!indexAt(QPoint(0, 0)).isValid())
        return false;
    const int step = qMax(1, sizeHintForRow(0));
    const int height = viewport()->height();
    for (int y = 0; y + step <= height; y += step) {
        const QModelIndex at = indexAt(QPoint(0, y));
        if (!at.isValid())
            return false;
        if (at == index)
            return true;
    }
    return false;
}

void u_svc_tv::of_showselected(int al_handle)
{
    const int node = nodeof(al_handle);
    m_selected = node;
    m_model->of_setselected(node);
    const QModelIndex idx = m_model->of_index(node);
    m_selection->of_setpassthrough(true);
    if (idx.isValid()) {
        for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
            expand(p);
        m_selection->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    } else {
        m_selection->clear();
    }
    m_selection->of_setpassthrough(false);
}

void u_svc_tv::of_revertselection(int al_handle)
{
    const int failed = m_selected;
    of_showselected(al_handle);
    m_refused = failed;
}

qint64 u_svc_tv::of_getdata(int al_handle) const
{
    const int node = nodeof(al_handle);
    return node == 0 ? 0 : m_model->of_data(node);
}

QString u_svc_tv::of_getlabel(int al_handle) const
{
    const int node = nodeof(al_handle);
    return node == 0 ? QString() : m_model->of_labelstring(node);
}

int u_svc_tv::of_getpicture(int al_handle) const
{
    const int node = nodeof(al_handle);
    return node == 0 ? 0 : m_model->of_picture(node);
}

int u_svc_tv::of_childcount(int al_handle) const
{
    const int node = nodeof(al_handle);
    return node == 0 ? 0 : m_model->of_childcount(node);
}

int u_svc_tv::of_childhandle(int al_handle, int ai_row) const
{
    const int node = nodeof(al_handle);
    const int child = node == 0 ? 0 : m_model->of_child(node, ai_row);
    return child > 0 ? handleof(child) : -1;
}

std::vector<int> u_svc_tv::of_expansionchanges() const
{
    std::vector<int> changed;
    const int n = m_model->of_count();
    for (int i = 1; i <= n; ++i) {
        if (m_model->of_childcount(i) > 0 && isExpanded(m_model->of_index(i)) != m_model->of_initiallyexpanded(i))
            changed.push_back(handleof(i));
    }
    return changed;
}

int u_svc_tv::of_setexpanded(int al_handle, bool ab_expanded)
{
    const int node = nodeof(al_handle);
    if (node == 0)
        return -1;
    if (m_model->of_childcount(node) > 0)
        setExpanded(m_model->of_index(node), ab_expanded);
    return 1;
}

int u_svc_tv::finditem(tvnavigation nav, int al_handle) const
{
    const int node = nodeof(al_handle);
    int found = 0;
    switch (nav) {
    case tvnavigation::roottreeitem:
        found = m_model->of_child(0, 0);
        break;
    case tvnavigation::currenttreeitem:
        found = m_selected;
        break;
    case tvnavigation::parenttreeitem:
        found = node ? m_model->of_parent(node) : 0;
        break;
    case tvnavigation::childtreeitem:
        found = node ? m_model->of_child(node, 0) : 0;
        break;
    case tvnavigation::nexttreeitem:
        found = node ? m_model->of_child(m_model->of_parent(node), m_model->of_row(node) + 1) : 0;
        break;
    case tvnavigation::previoustreeitem:
        found = node ? m_model->of_child(m_model->of_parent(node), m_model->of_row(node) - 1) : 0;
        break;
    }
    return found > 0 ? handleof(found) : -1;
}

void u_svc_tv::settrackselect(bool on)
{
    m_trackselect = on;
    setMouseTracking(on);
    viewport()->setAttribute(Qt::WA_Hover, on);
}

void u_svc_tv::setimagelist(n_imagelist* list)
{
    m_imagelist = list;
    m_model->of_setimagelist(list);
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
    m_refused = 0; // a new gesture may ask again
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
    m_refused = 0;
    QTreeView::keyPressEvent(event);
}

} // namespace zemexp
