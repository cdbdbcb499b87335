#include "u_sheets.h"

#include <zemexp/framework/moduleregistry.h>
#include <zemexp/framework/n_imagelist.h>
#include <zemexp/framework/sheeteventsuspension.h>
#include <zemexp/framework/sheettabbar.h>
#include <zemexp/framework/u_base_container.h>
#include <zemexp/framework/veto.h>

#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

#include <utility>

namespace zemexp {


u_sheets::u_sheets(QWidget* parent) : QTabWidget(parent), m_bar(new sheettabbar(this)), m_menubutton(new QToolButton(this))
{
    setTabBar(m_bar);
    setUsesScrollButtons(true);
    m_bar->setSelectionBehaviorOnRemove(QTabBar::SelectRightTab);
    m_menubutton->setAutoRaise(true);
    m_menubutton->setIcon(n_imagelist::of_resolveicon(QStringLiteral("WINDOW_REMOVE")));
    m_menubutton->setToolTip(tr("Close Module"));
    m_menubutton->setAccessibleName(tr("Close Module"));
    setCornerWidget(m_menubutton, Qt::TopRightCorner);
    connect(m_menubutton, &QToolButton::clicked, this, [this] { ke_menuclicked(); });
    connect(this, &QTabWidget::tabCloseRequested, this, [this](int index0) {
        if (!m_locked)
            of_closerequested(index0 + 1);
    });
}

u_sheets::~u_sheets() = default;

void u_sheets::setshowborder(bool on)
{
    m_showborder = on;
    setDocumentMode(!on);
}

void u_sheets::setallowclosetab(bool on)
{
    m_allowclosetab = on;
    setTabsClosable(on);
}

u_base_container* u_sheets::of_opentab(const QString& as_tabtext, const QString& as_classname, int al_pictureindex)
{
    if (of_gettabcount() >= m_maxtabs) {
        ke_maxtabsreached();
        return nullptr;
    }
    u_base_container* w = moduleregistry::of_create(as_classname, this);
    if (!w)
        return nullptr;
    const QIcon icon = m_imagelist ? m_imagelist->of_geticon(al_pictureindex) : QIcon();
    {
        // The first tab becomes current by itself; that is not a change anybody asked for.
        sheeteventsuspension quiet(this);
        addTab(w, icon, as_tabtext);
    }
    w->ke_postopen();
    return w;
}

int u_sheets::of_closetab(int ai_index)
{
    return of_closetab(ai_index, false);
}

int u_sheets::of_closetab(int ai_index, bool /*ab_flag*/)
{
    QPointer<u_base_container> w = of_getobject(ai_index);
    if (!w)
        return -1;
    w->m_closed = true; // from here on the container counts as gone
    if (ai_index == of_getselectedindex() && of_gettabcount() > 1 && !m_eventssuspended) {
        // Let the owner follow to the neighbour before the tab goes; it goes whatever the answer.
        const int next = ai_index < of_gettabcount() ? ai_index + 1 : ai_index - 1;
        ke_selectionchanging(ai_index, next);
    }
    if (!w)
        return 1;
    {
        sheeteventsuspension quiet(this);
        const int now = indexOf(w);
        if (now >= 0)
            removeTab(now);
    }
    w->hide();
    w->deleteLater(); // its own code may still be on the stack
    ke_tabclosed(w);
    return 1;
}

int u_sheets::of_closealltabs()
{
    sheeteventsuspension quiet(this);
    while (count() > 0) {
        auto* w = qobject_cast<u_base_container*>(widget(count() - 1));
        removeTab(count() - 1);
        if (w) {
            w->m_closed = true;
            w->hide();
            w->deleteLater();
            ke_tabclosed(w);
        }
    }
    return 1;
}

int u_sheets::of_selecttab(int ai_index)
{
    if (ai_index < 1 || ai_index > of_gettabcount())
        return -1;
    const int current = of_getselectedindex();
    if (ai_index == current)
        return 1;
    if (!m_eventssuspended && vetofromstrip(ke_selectionchanging(current, ai_index)) == veto::refuse)
        return -1;
    {
        sheeteventsuspension quiet(this);
        if (ai_index <= of_gettabcount())
            setCurrentIndex(ai_index - 1);
    }
    return of_getselectedindex() == ai_index ? 1 : -1;
}

int u_sheets::of_selecttab(const u_base_container* auo)
{
    const int index = of_getindex(auo);
    return index > 0 ? of_selecttab(index) : -1;
}

int u_sheets::of_steptab(int ai_step)
{
    const int n = of_gettabcount();
    if (n < 2 || m_locked)
        return -1;
    const int current = of_getselectedindex();
    return of_selecttab(((current - 1 + ai_step % n + n) % n) + 1);
}

int u_sheets::of_getselectedindex() const
{
    return currentIndex() + 1;
}

int u_sheets::of_gettabcount() const
{
    return count();
}

u_base_container* u_sheets::of_getobject(int ai_index) const
{
    if (ai_index < 1 || ai_index > count())
        return nullptr;
    return qobject_cast<u_base_container*>(widget(ai_index - 1));
}

int u_sheets::of_getindex(const u_base_container* auo) const
{
    if (!auo)
        return 0;
    return indexOf(const_cast<u_base_container*>(auo)) + 1;
}

void u_sheets::of_suspenddraw(bool ab_suspend)
{
    m_drawsuspended = ab_suspend;
    setUpdatesEnabled(!ab_suspend);
}

void u_sheets::of_locktab(bool ab_lock)
{
    m_locked = ab_lock;
    m_bar->setEnabled(!ab_lock);
    m_menubutton->setEnabled(!ab_lock);
}

int u_sheets::of_settabtext(int ai_index, const QString& as_text)
{
    if (ai_index < 1 || ai_index > count())
        return -1;
    setTabText(ai_index - 1, as_text);
    return 1;
}

QString u_sheets::of_gettabtext(int ai_index) const
{
    return (ai_index < 1 || ai_index > count()) ? QString() : tabText(ai_index - 1);
}

int u_sheets::of_settabtooltip(int ai_index, const QString& as_text)
{
    if (ai_index < 1 || ai_index > count())
        return -1;
    setTabToolTip(ai_index - 1, as_text);
    return 1;
}

QString u_sheets::of_gettabtooltip(int ai_index) const
{
    return (ai_index < 1 || ai_index > count()) ? QString() : tabToolTip(ai_index - 1);
}

QWidget* u_sheets::of_focuswidget() const
{
    return (count() > 0 && m_bar->isEnabled()) ? m_bar : nullptr;
}

int u_sheets::of_setimagelist(const QString& as_imagelistname)
{
    n_imagelist* list = n_imagelist::of_getlist(as_imagelistname);
    if (!list)
        return -1;
    m_imagelist = list;
    setIconSize(list->size);
    return 1;
}

int u_sheets::ke_selectionchanging(int /*oldindex*/, int /*newindex*/)
{
    return 1;
}

void u_sheets::ke_menuclicked() {}

void u_sheets::ke_tabclosed(u_base_container* /*auo*/) {}

void u_sheets::ke_maxtabsreached() {}

bool u_sheets::ke_canclosetab(int /*ai_index*/)
{
    return true;
}

void u_sheets::of_middleclicked(int ai_index)
{
    if (m_allowclosetab && !m_locked)
        of_closerequested(ai_index);
}

void u_sheets::of_closerequested(int ai_index)
{
    if (ke_canclosetab(ai_index))
        of_closetab(ai_index);
}

void u_sheets::of_tabcontextmenu(int /*ai_index*/, const QPoint& /*globalpos*/) {}

void u_sheets::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Tab and friends would switch tabs behind the strip's back.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int key = event->key();
    int step = 0;
    if (ctrl && (key == Qt::Key_Backtab || (key == Qt::Key_Tab && shift) || key == Qt::Key_PageUp))
        step = -1;
    else if (ctrl && (key == Qt::Key_Tab || key == Qt::Key_PageDown))
        step = 1;
    if (step != 0) {
        of_steptab(step);
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}

} // namespace zemexp
