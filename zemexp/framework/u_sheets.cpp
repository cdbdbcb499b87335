#include "u_sheets.h"

#include <zemexp/core/modulecall_p.h>
#include <zemexp/framework/arrowstyle_p.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/framework/n_imagelist.h>
#include <zemexp/framework/n_svc_menu.h>
#include <zemexp/framework/sheeteventsuspension_p.h>
#include <zemexp/framework/sheettabbar_p.h>
#include <zemexp/core/u_base_container.h>
#include <zemexp/core/veto_p.h>

#include <zemexp/framework/drawniconengine_p.h>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolButton>

namespace zemexp {

struct u_sheets::Private {
    explicit Private(u_sheets* strip)
        : q(strip), m_bar(new sheettabbar(strip)), m_menubutton(new QToolButton), m_tablistbutton(new QToolButton)
    {
    }

    /// The corner widget: the tab list's button, then the menu command.
    [[nodiscard]] QWidget* makecorner();
    /// One entry per open tab in the tab list's menu, the selected one checked.
    void filltablist();

    u_sheets* q;
    sheettabbar* m_bar;
    QToolButton* m_menubutton;
    QToolButton* m_tablistbutton;
    QPointer<QMenu> m_tablistmenu;
    n_imagelist* m_imagelist = nullptr;
    int m_maxtabs = 20;
    bool m_showborder = true;
    bool m_allowclosetab = false;
    bool m_drawsuspended = false;
    bool m_eventssuspended = false;
    bool m_locked = false;
    // The page whose tab the strip removes itself, until that tab is gone. Module code may run while
    // it goes (hiding the page moves the focus, which may select a tree item) and delete another
    // page: that tab vanished all the same.
    QPointer<QWidget> m_removing;
    bool m_showmodified = true;
    bool m_showmenubutton = true;
};

u_sheets::u_sheets(QWidget* parent) : QTabWidget(parent), d(std::make_unique<Private>(this))
{
    setTabBar(d->m_bar);
    setUsesScrollButtons(true);
    d->m_bar->setSelectionBehaviorOnRemove(QTabBar::SelectRightTab);
    setCornerWidget(d->makecorner(), Qt::TopRightCorner);
    const auto closerequest = [this](int index0) {
        if (!d->m_locked)
            of_closerequested(index0 + 1);
    };
    connect(this, &QTabWidget::tabCloseRequested, this, closerequest);
    connect(d->m_bar, &sheettabbar::closerequested, this, closerequest);
}

QWidget* u_sheets::Private::makecorner()
{
    // One corner widget holds both buttons, so the tab bar (and its scroll arrows) ends before them.
    auto* corner = new QWidget(q);
    auto* row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_tablistbutton);
    row->addWidget(m_menubutton);
    m_tablistbutton->setAutoRaise(true);
    m_tablistbutton->setArrowType(Qt::DownArrow);
    arrowstyle::of_apply(m_tablistbutton); // like the scroll arrows beside it
    m_tablistbutton->setToolTip(tr("All open modules"));
    m_tablistbutton->setAccessibleName(tr("All open modules"));
    connect(m_tablistbutton, &QToolButton::clicked, q, [this] {
        filltablist();
        const QPoint at(m_tablistbutton->isRightToLeft() ? m_tablistbutton->width() : 0, m_tablistbutton->height());
        n_svc_menu::of_popup(m_tablistmenu, m_tablistbutton->mapToGlobal(at));
    });
    m_menubutton->setAutoRaise(true);
    m_menubutton->setIcon(drawniconengine::of_icon(drawniconengine::shape::close, m_menubutton));
    m_menubutton->setToolTip(tr("Close Module"));
    // Named apart from the toolbar's and the title bar's close controls, which a reader lists too.
    m_menubutton->setAccessibleName(tr("Close the current tab"));
    connect(m_menubutton, &QToolButton::clicked, q, [this] { q->ke_menuclicked(); });
    return corner;
}

u_sheets::~u_sheets() = default;

int u_sheets::maxtabs() const
{
    return d->m_maxtabs;
}

void u_sheets::setmaxtabs(int n)
{
    d->m_maxtabs = n;
}

bool u_sheets::showborder() const
{
    return d->m_showborder;
}

void u_sheets::setshowborder(bool on)
{
    d->m_showborder = on;
    setDocumentMode(!on);
}

bool u_sheets::allowclosetab() const
{
    return d->m_allowclosetab;
}

bool u_sheets::showmenubutton() const
{
    return d->m_showmenubutton;
}

void u_sheets::setshowmenubutton(bool on)
{
    d->m_showmenubutton = on;
    d->m_menubutton->setVisible(on);
}

void u_sheets::setallowclosetab(bool on)
{
    d->m_allowclosetab = on;
    d->m_bar->setclosebuttons(on); // the bar's own buttons follow its palette
}

bool u_sheets::allowtabreorder() const
{
    return d->m_bar->isMovable();
}

void u_sheets::setallowtabreorder(bool on)
{
    d->m_bar->setMovable(on);
}

bool u_sheets::showmodified() const
{
    return d->m_showmodified;
}

void u_sheets::setshowmodified(bool on)
{
    d->m_showmodified = on;
    d->m_bar->updatemarks();
}

void u_sheets::of_settabmodified(const u_base_container* auo, bool ab_modified)
{
    const int index = of_getindex(auo);
    if (index > 0)
        d->m_bar->setmodified(index - 1, ab_modified);
}

bool u_sheets::of_istabmodified(int ai_index) const
{
    return d->m_bar->ismodified(ai_index - 1);
}

void u_sheets::Private::filltablist()
{
    if (!m_tablistmenu)
        m_tablistmenu = new QMenu(m_tablistbutton);
    QMenu* menu = m_tablistmenu;
    menu->clear();
    for (int i = 1; i <= q->of_gettabcount(); ++i) {
        QAction* a = menu->addAction(q->tabIcon(i - 1), q->tabText(i - 1));
        a->setCheckable(true);
        a->setChecked(i == q->of_getselectedindex());
        a->setEnabled(!m_locked);
        // Chosen by container: the tab may move or close while the menu is open.
        QPointer<u_base_container> w = q->of_getobject(i);
        connect(a, &QAction::triggered, q, [this, w] {
            if (w && !m_locked)
                q->of_selecttab(w.data());
        });
    }
}

u_base_container* u_sheets::createcontainer(const QString& as_classname)
{
    return moduleregistry::of_create(as_classname, this);
}

u_base_container* u_sheets::of_opentab(const QString& as_tabtext, const QString& as_classname, int al_pictureindex)
{
    return of_opentab(as_tabtext, as_classname, al_pictureindex, {});
}

u_base_container* u_sheets::of_opentab(const QString& as_tabtext, const QString& as_classname, int al_pictureindex,
                                       const std::function<void(u_base_container*)>& beforepostopen)
{
    if (of_gettabcount() >= d->m_maxtabs) {
        ke_maxtabsreached();
        return nullptr;
    }
    QPointer<u_base_container> w = modulecall::of_askas<u_base_container*>(
        as_classname.toUtf8(), -1, "its constructor", nullptr, [&] { return createcontainer(as_classname); });
    if (!w)
        return nullptr;
    const QIcon icon = d->m_imagelist ? d->m_imagelist->of_geticon(al_pictureindex) : QIcon();
    {
        // The first tab becomes current by itself; that is not a change anybody asked for.
        sheeteventsuspension quiet(this);
        addTab(w, icon, as_tabtext);
    }
    if (beforepostopen)
        beforepostopen(w);
    const bool ran = modulecall::of_run(w, -1, "ke_postopen", [&] { w->ke_postopen(); });
    if (w && !ran && !w->of_isclosed())
        of_closetab(of_getindex(w));
    // Gone, closed or crashed while opening: nothing was opened.
    return (w && ran && !w->of_isclosed()) ? w.data() : nullptr;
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
    if (ai_index == of_getselectedindex() && of_gettabcount() > 1 && !d->m_eventssuspended) {
        // Let the owner follow to the neighbour before the tab goes; it goes whatever the answer.
        const int next = ai_index < of_gettabcount() ? ai_index + 1 : ai_index - 1;
        ke_selectionchanging(ai_index, next);
    }
    if (!w)
        return 1;
    {
        sheeteventsuspension quiet(this);
        const QScopedValueRollback removing(d->m_removing, QPointer<QWidget>(w.data()));
        const int now = indexOf(w);
        if (now >= 0)
            removeTab(now);
    }
    if (!w) {
        ke_tabvanished(); // deleted by module code that ran while its tab went
        return 1;
    }
    w->hide();
    // The owner may ask the closed module for its state, and the module may ask the user there:
    // its deletion is asked for after that, so that it waits for the module's own code.
    ke_tabclosed(w);
    if (w)
        modulecall::of_deletelater(w); // its own code may still be on the stack, asking the user
    return 1;
}

int u_sheets::of_closealltabs()
{
    sheeteventsuspension quiet(this);
    while (count() > 0) {
        QPointer<u_base_container> w = qobject_cast<u_base_container*>(widget(count() - 1));
        const bool container = w;
        {
            const QScopedValueRollback removing(d->m_removing, QPointer<QWidget>(widget(count() - 1)));
            removeTab(count() - 1);
        }
        if (w) {
            w->m_closed = true;
            w->hide();
            ke_tabclosed(w); // before its deletion is asked for, as above
            if (w)
                modulecall::of_deletelater(w);
        } else if (container) {
            ke_tabvanished(); // deleted by module code that ran while its tab went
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
    // The owner's answer may run code that closes tabs: the tab asked for is followed by its page.
    const QPointer<QWidget> target = widget(ai_index - 1);
    if (!d->m_eventssuspended && vetofromstrip(ke_selectionchanging(current, ai_index)) == veto::refuse)
        return -1;
    if (!target || indexOf(target) < 0)
        return -1;
    {
        sheeteventsuspension quiet(this);
        setCurrentWidget(target);
    }
    return currentWidget() == target ? 1 : -1;
}

int u_sheets::of_selecttab(const u_base_container* auo)
{
    const int index = of_getindex(auo);
    return index > 0 ? of_selecttab(index) : -1;
}

int u_sheets::of_steptab(int ai_step)
{
    const int n = of_gettabcount();
    if (n < 2 || d->m_locked)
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
    d->m_drawsuspended = ab_suspend;
    setUpdatesEnabled(!ab_suspend);
}

bool u_sheets::of_isdrawsuspended() const
{
    return d->m_drawsuspended;
}

void u_sheets::of_suspendevents(bool ab_suspend)
{
    d->m_eventssuspended = ab_suspend;
}

bool u_sheets::of_areeventssuspended() const
{
    return d->m_eventssuspended;
}

void u_sheets::of_locktab(bool ab_lock)
{
    d->m_locked = ab_lock;
    d->m_bar->setEnabled(!ab_lock);
    d->m_menubutton->setEnabled(!ab_lock);
    d->m_tablistbutton->setEnabled(!ab_lock);
}

bool u_sheets::of_islocked() const
{
    return d->m_locked;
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
    return of_settabnote(ai_index, QStringLiteral("zemexp-host"), as_text);
}

int u_sheets::of_settabnote(int ai_index, const QString& as_key, const QString& as_text)
{
    if (ai_index < 1 || ai_index > count())
        return -1;
    d->m_bar->setnote(ai_index - 1, as_key, as_text);
    return 1;
}

QString u_sheets::of_gettabtooltip(int ai_index) const
{
    return (ai_index < 1 || ai_index > count()) ? QString() : tabToolTip(ai_index - 1);
}

QWidget* u_sheets::of_focuswidget() const
{
    return (count() > 0 && d->m_bar->isEnabled()) ? d->m_bar : nullptr;
}

int u_sheets::of_setimagelist(const QString& as_imagelistname)
{
    n_imagelist* list = n_imagelist::of_getlist(as_imagelistname);
    if (!list)
        return -1;
    d->m_imagelist = list;
    setIconSize(list->size);
    return 1;
}

n_imagelist* u_sheets::imagelist() const
{
    return d->m_imagelist;
}

QToolButton* u_sheets::of_menubutton() const
{
    return d->m_menubutton;
}

QToolButton* u_sheets::of_tablistbutton() const
{
    return d->m_tablistbutton;
}

QMenu* u_sheets::of_tablistmenu() const
{
    return d->m_tablistmenu;
}

sheettabbar* u_sheets::of_tabbar() const
{
    return d->m_bar;
}

int u_sheets::ke_selectionchanging(int /*oldindex*/, int /*newindex*/)
{
    return 1;
}

void u_sheets::ke_menuclicked() {}

void u_sheets::ke_tabclosed(u_base_container* /*auo*/) {}

void u_sheets::ke_maxtabsreached() {}

void u_sheets::ke_tabvanished() {}

void u_sheets::tabRemoved(int index)
{
    QTabWidget::tabRemoved(index);
    if (d->m_removing && indexOf(d->m_removing) < 0) {
        d->m_removing = nullptr; // the strip's own: any other tab going meanwhile vanished
        return;
    }
    ke_tabvanished();
}

bool u_sheets::ke_canclosetab(int /*ai_index*/)
{
    return true;
}

void u_sheets::of_middleclicked(int ai_index)
{
    if (d->m_allowclosetab && !d->m_locked)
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
