/*
 * Runs the quick-open palette: text typed in the line edit becomes a search, its matches become
 * list rows, and the chosen row becomes a selection in the tree. A text change goes through
 * refresh(), which asks the index, hands the result to the list model and words the message line.
 * Navigation keys reach the list through an event filter, since the line edit keeps the focus.
 * of_open() shows the palette before it builds the index; a successful selection, Escape or the
 * focus moving elsewhere closes it.
 */
#include "quickopenpopup_p.h"

#include <zemexp/quickopen/quickopendelegate_p.h>
#include <zemexp/quickopen/quickopenindex_p.h>
#include <zemexp/quickopen/quickopenmodel_p.h>
#include <zemexp/framework/treemodel_p.h>
#include <zemexp/framework/u_svc_tv.h>
#include <zemexp/core/waitcursor_p.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zemexp {

namespace {

// Rows visible at once; a longer list, up to maxrows, scrolls.
constexpr int visiblerows = 10;

} // namespace

quickopenpopup::quickopenpopup(u_svc_tv* tree, QWidget* parent) : QFrame(parent), m_tree(tree)
{
    setObjectName(QStringLiteral("quickopen"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    const auto* model = tree ? qobject_cast<const treemodel*>(tree->model()) : nullptr;
    m_index = new quickopenindex(model, this);
    m_model = new quickopenmodel(model, m_index, this);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("quickopenedit"));
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("quickopenlist"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new quickopendelegate(m_list));
    // The view measures one row for all, so it need not ask the model to make the texts of rows
    // nobody has scrolled to.
    m_list->setUniformItemSizes(true);
    m_list->setFocusPolicy(Qt::NoFocus); // typing goes on in the line edit while the list moves
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("quickopenmessage"));
    // The refusal text comes from a callback; as plain text, markup characters in it are shown as
    // they are.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setForegroundRole(QPalette::PlaceholderText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(m_edit);
    layout->addWidget(m_list);
    layout->addWidget(m_message);
    retranslate();
    hide();

    connect(m_edit, &QLineEdit::textChanged, this, &quickopenpopup::refresh);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { of_choose(index.row()); });
    // A hidden palette ignores the reset, because of_open() refreshes anyway.
    connect(m_index, &quickopenindex::reset, this, [this] {
        if (isVisible())
            refresh();
    });
    m_focuswatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget*, QWidget* now) { focuschanged(now); });
    // The line edit is watched for keys, the parent for resizes that move the palette.
    m_edit->installEventFilter(this);
    if (parent)
        parent->installEventFilter(this);
}

quickopenpopup::~quickopenpopup()
{
    // The children's destruction moves the focus; this is no palette by then.
    disconnect(m_focuswatch);
}

u_svc_tv* quickopenpopup::of_tree() const
{
    return m_tree;
}

void quickopenpopup::retranslate()
{
    setAccessibleName(tr("Go to module"));
    m_edit->setPlaceholderText(tr("Type part of a module's name or path"));
    m_edit->setAccessibleName(tr("Go to module"));
    m_list->setAccessibleName(tr("Matching modules"));
}

void quickopenpopup::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void quickopenpopup::of_setrecent(std::function<std::vector<int>()> provider)
{
    m_recent = std::move(provider);
}

void quickopenpopup::of_setmarker(const QString& as_marker)
{
    m_index->of_setmarker(as_marker);
}

void quickopenpopup::of_setrefusal(std::function<QString()> explain)
{
    m_refusal = std::move(explain);
}

void quickopenpopup::of_open()
{
    QWidget* focus = QApplication::focusWidget();
    // Focus already inside the palette is not remembered, so opening it again while open keeps the
    // widget to return to.
    if (focus && focus != this && !isAncestorOf(focus))
        m_returnfocus = focus;
    {
        // Without the blocker, clearing old text would run refresh() here, before the palette is
        // shown and the indexing message can appear.
        const QSignalBlocker quiet(m_edit);
        m_edit->clear();
    }
    place();
    raise();
    show();
    if (m_tree && m_tree->of_count() > 0 && !m_index->of_isbuilt()) {
        // Built on first use; on a large table that takes a moment the user should see.
        m_model->of_clear();
        setmessage(tr("Indexing modules…"));
        // Painted at once: the build below blocks the event loop, so a queued update would show
        // only after it.
        repaint();
        const waitcursor busy;
        m_index->of_build();
    }
    refresh();
    m_edit->setFocus(Qt::ShortcutFocusReason);
}

void quickopenpopup::of_close(bool ab_restorefocus)
{
    // isHidden() rather than !isVisible(): a palette whose parent is hidden is still open and must
    // be closed.
    if (isHidden())
        return;
    // Hidden before the focus moves, so that focuschanged() ignores the change instead of closing
    // a second time.
    hide();
    if (ab_restorefocus && m_returnfocus && m_returnfocus->isVisible() && m_returnfocus->isEnabled())
        m_returnfocus->setFocus(Qt::PopupFocusReason);
    m_returnfocus = nullptr;
}

int quickopenpopup::of_choose(int ai_row)
{
    // A row outside the list gives item 0; a handle of 0 means there is nothing to select.
    const int handle = m_tree ? m_tree->of_handleofitem(m_model->of_item(ai_row)) : 0;
    if (handle == 0)
        return -1;
    // Selecting runs the tree's own protocol, during which the palette may be deleted; after that
    // no member may be touched, only the local result returned.
    const QPointer<quickopenpopup> self(this);
    m_choosing = true; // a warning the selection shows must not close the palette
    const int result = m_tree->selectitem(handle);
    if (!self)
        return result;
    m_choosing = false;
    // Only 1 counts as selected. The palette closes before the signal, so receivers find it
    // closed, and the earlier focus is not restored over the selection.
    if (result == 1) {
        of_close(false);
        Q_EMIT chosen(handle);
        return 1;
    }
    setmessage(m_refusal ? m_refusal() : tr("The selection was refused."));
    // A warning shown during the selection may have taken the focus; typing should go on here.
    if (isVisible())
        m_edit->setFocus(Qt::OtherFocusReason);
    return -1;
}

void quickopenpopup::refresh()
{
    if (!m_tree || m_tree->of_count() == 0) {
        m_model->of_clear();
        setmessage(tr("No modules"));
        return;
    }
    const std::vector<quickopenmatch> matches = m_index->of_search(m_edit->text(), maxrows);
    // The matcher decides whether the query is empty, so the search above has to run first, even
    // for empty text.
    if (m_index->of_matcher().of_isempty()) {
        // Recently used first, then the tree from the top.
        std::vector<int> items;
        QSet<int> seen;
        if (m_recent) {
            for (const int handle : m_recent()) {
                const int item = m_tree->of_itemofhandle(handle);
                // Item 0 is a handle the tree does not resolve, and a repeated handle keeps its
                // first, newest place.
                if (item && !seen.contains(item) && static_cast<int>(items.size()) < maxrows) {
                    seen.insert(item);
                    items.push_back(item);
                }
            }
        }
        const bool anyrecent = !items.empty();
        // Each recent item can cost at most one row of the tree order, so that many more are asked
        // for. With 3 recent items 53 are fetched, up to 3 are skipped as seen, and the loop stops
        // once 47 are added.
        for (const int item : m_index->of_treeorder(maxrows + static_cast<int>(items.size()))) {
            if (static_cast<int>(items.size()) >= maxrows)
                break;
            if (!seen.contains(item))
                items.push_back(item);
        }
        m_model->of_setitems(items);
        setmessage(anyrecent ? tr("Recently used modules first") : QString());
    } else {
        m_model->of_setmatches(matches);
        const qsizetype count = m_index->of_matchcount();
        // Plural forms through %Ln, so that a language with more than two gets them right; a
        // table has fewer rows than an int counts.
        const int n = static_cast<int>(count);
        if (count == 0)
            setmessage(tr("No matching modules"));
        else if (!m_index->of_pathcounted())
            setmessage(tr("%Ln matches by name", nullptr, n)); // more by path, not counted
        else if (count == 1)
            setmessage(tr("1 match"));
        else
            setmessage(tr("%Ln matches", nullptr, n));
    }
    // The new rows cleared the current one; selecting the first lets Enter take the best match at
    // once.
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0, 0));
    m_list->scrollToTop();
}

void quickopenpopup::setmessage(const QString& text)
{
    m_message->setText(text);
}

void quickopenpopup::place()
{
    QWidget* p = parentWidget();
    if (!p)
        return;
    int top = 8;
    if (const auto* tabs = qobject_cast<QTabWidget*>(p); tabs && tabs->tabBar()->isVisible())
        top = tabs->tabBar()->geometry().bottom() + 4;
    const int room = std::max(p->width() - 16, 0);
    const int narrowest = std::min(320, room);
    // Three fifths of the parent, between 320 and 640 where there is room: a parent 1000 wide
    // gives 600, 1200 gives 640 and 400 gives 320. One only 200 wide leaves room for 184, which is
    // then both limits.
    const int width = std::clamp(p->width() * 3 / 5, narrowest, std::max(narrowest, std::min(640, room)));
    // An empty list has no row to measure and reports -1, so the font's height stands in.
    const int rowheight = std::max(m_list->sizeHintForRow(0), fontMetrics().height() + 6);
    m_list->setFixedHeight(rowheight * visiblerows + 2 * m_list->frameWidth());
    // Kept within the parent below the tab bar, with a margin of 8, and never negative in a very
    // low parent.
    const int height = std::min(sizeHint().height(), std::max(p->height() - top - 8, 0));
    // A fixed size: the count's new text lays out the palette's own rows, and without it each key
    // also asked the tab strip beneath to lay itself out, which repaints the whole strip and page.
    setFixedSize(width, height);
    move((p->width() - width) / 2, top);
}

void quickopenpopup::focuschanged(QWidget* now)
{
    // No new focus widget, as when another application becomes active, leaves the palette open.
    if (m_choosing || isHidden() || !now || now == this || isAncestorOf(now))
        return;
    of_close(false);
}

bool quickopenpopup::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is not consumed: the parent still has to handle it itself.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape: of_close(true); return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        // The list moves its current row although it has no focus; returning true keeps the key
        // from the line edit.
        case Qt::Key_PageDown: QCoreApplication::sendEvent(m_list, event); return true;
        case Qt::Key_Return:
        // Without a current row this passes -1, which of_choose() turns down.
        case Qt::Key_Enter: of_choose(m_list->currentIndex().row()); return true;
        default: break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace zemexp
