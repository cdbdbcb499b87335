#include "sheettabbar_p.h"

#include <zemexp/framework/arrowstyle_p.h>
#include <zemexp/framework/drawniconengine_p.h>
#include <zemexp/framework/sheetclosebutton_p.h>
#include <zemexp/framework/sheetmodifiedmark_p.h>
#include <zemexp/framework/sheettabbaraccessible_p.h>
#include <zemexp/framework/u_sheets.h>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace zemexp {

namespace {
// Per-tab data: the modified flag travels with its tab when tabs move.
constexpr const char* modifiedkey = "zemexp-modified";
// The tooltip's lines as [key, text] pairs, in the order they were first set.
constexpr const char* noteskey = "zemexp-notes";
// Set on a page whose accessible name the bar gave it.
constexpr const char* pagenamekey = "zemexp-namedbytab";
} // namespace

sheettabbar::sheettabbar(u_sheets* owner) : QTabBar(owner), m_owner(owner)
{
    of_installsheettabbaraccessibility();
    setMovable(true);
    for (QToolButton* scroll : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        arrowstyle::of_apply(scroll);
}

int sheettabbar::nextenabled(int from, int step) const
{
    for (int i = from + step; i >= 0 && i < count(); i += step) {
        if (isTabEnabled(i))
            return i;
    }
    return -1;
}

QTabBar::ButtonPosition sheettabbar::closeside() const
{
    return static_cast<ButtonPosition>(style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, this));
}

QTabBar::ButtonPosition sheettabbar::markside() const
{
    return closeside() == LeftSide ? RightSide : LeftSide;
}

void sheettabbar::addclosebutton(int index0)
{
    auto* button = new sheetclosebutton(this);
    connect(button, &QAbstractButton::clicked, this, [this, button] {
        for (int i = 0; i < count(); ++i) {
            if (tabButton(i, closeside()) == button) {
                Q_EMIT closerequested(i);
                return;
            }
        }
    });
    setTabButton(index0, closeside(), button);
}

void sheettabbar::setclosebuttons(bool on)
{
    if (on == m_closebuttons)
        return;
    m_closebuttons = on;
    for (int i = 0; i < count(); ++i) {
        if (on) {
            addclosebutton(i);
        } else if (QWidget* b = closebutton(i)) {
            setTabButton(i, closeside(), nullptr);
            b->deleteLater();
        }
    }
}

QWidget* sheettabbar::closebutton(int index0) const
{
    return qobject_cast<sheetclosebutton*>(tabButton(index0, closeside()));
}

void sheettabbar::tabInserted(int index0)
{
    QTabBar::tabInserted(index0);
    if (m_closebuttons)
        addclosebutton(index0);
    nameclosebuttons();
}

void sheettabbar::tabLayoutChange()
{
    QTabBar::tabLayoutChange();
    nameclosebuttons(); // a text changed or a tab moved
}

void sheettabbar::nameclosebuttons()
{
    for (int i = 0; i < count(); ++i) {
        if (QWidget* b = closebutton(i))
            b->setAccessibleName(tr("Close tab %1").arg(tabText(i)));
        // A module that gives itself no name is read by its tab's.
        QWidget* page = m_owner->widget(i);
        if (page && (page->accessibleName().isEmpty() || page->property(pagenamekey).toBool())) {
            page->setAccessibleName(tabText(i));
            page->setProperty(pagenamekey, true);
        }
    }
}

void sheettabbar::setmodified(int index0, bool on)
{
    if (index0 < 0 || index0 >= count())
        return;
    QVariantMap data = tabData(index0).toMap();
    data.insert(QString::fromLatin1(modifiedkey), on);
    setTabData(index0, data);
    setnote(index0, QString::fromLatin1(modifiedkey), on ? tr("Modified") : QString());
    updatemark(index0);
}

void sheettabbar::updatemark(int index0)
{
    auto* mark = qobject_cast<sheetmodifiedmark*>(tabButton(index0, markside()));
    const bool shown = m_owner->showmodified() && ismodified(index0);
    if (shown && !mark) {
        setTabButton(index0, markside(), new sheetmodifiedmark(this));
    } else if (!shown && mark) {
        setTabButton(index0, markside(), nullptr);
        delete mark; // the bar forgets it but would leave it shown
    }
}

void sheettabbar::updatemarks()
{
    for (int i = 0; i < count(); ++i)
        updatemark(i);
}

void sheettabbar::setnote(int index0, const QString& key, const QString& text)
{
    if (index0 < 0 || index0 >= count())
        return;
    QVariantMap data = tabData(index0).toMap();
    QVariantList notes = data.value(QString::fromLatin1(noteskey)).toList();
    const auto same = [&key](const QVariant& n) { return n.toStringList().value(0) == key; };
    const auto it = std::find_if(notes.begin(), notes.end(), same);
    if (text.isEmpty()) {
        if (it != notes.end())
            notes.erase(it);
    } else if (it != notes.end()) {
        *it = QStringList{key, text};
    } else {
        notes.append(QStringList{key, text});
    }
    QStringList lines;
    for (const QVariant& n : std::as_const(notes))
        lines << n.toStringList().value(1);
    data.insert(QString::fromLatin1(noteskey), notes);
    setTabData(index0, data);
    setTabToolTip(index0, lines.join(QLatin1Char('\n')));
}

QString sheettabbar::note(int index0, const QString& key) const
{
    for (const QVariant& n : tabData(index0).toMap().value(QString::fromLatin1(noteskey)).toList()) {
        if (n.toStringList().value(0) == key)
            return n.toStringList().value(1);
    }
    return QString();
}

bool sheettabbar::ismodified(int index0) const
{
    return tabData(index0).toMap().value(QString::fromLatin1(modifiedkey)).toBool();
}

QRect sheettabbar::modifiedmarkrect(int index0) const
{
    const QWidget* mark = qobject_cast<sheetmodifiedmark*>(tabButton(index0, markside()));
    return mark ? mark->geometry() : QRect();
}

void sheettabbar::paintEvent(QPaintEvent* event)
{
    QTabBar::paintEvent(event);
    if (hasFocus() && currentIndex() >= 0) {
        // Styles draw a focus frame only after Tab presses; F6 and clicks must show it as well.
        QPainter p(this);
        const QColor mark =
            drawniconengine::of_withcontrast(palette().color(QPalette::Highlight), palette().color(QPalette::Window));
        const QRect tab = tabRect(currentIndex());
        const int h = qMax(2, fontMetrics().height() / 8);
        p.fillRect(QRect(tab.left() + 2, tab.bottom() - h, tab.width() - 4, h), mark);
    }
}

void sheettabbar::focusInEvent(QFocusEvent* event)
{
    QTabBar::focusInEvent(event);
    update();
}

void sheettabbar::focusOutEvent(QFocusEvent* event)
{
    QTabBar::focusOutEvent(event);
    update();
}

void sheettabbar::changeEvent(QEvent* event)
{
    QTabBar::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // The bar mirrors its tabs when it paints, but places its tab buttons only when it lays
        // the tabs out, which a new direction alone does not do: the close buttons stayed where
        // the old direction put them, off their tabs. A font change lays everything out anew.
        QEvent relayout(QEvent::FontChange);
        QTabBar::changeEvent(&relayout);
    }
}

void sheettabbar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        const int target = tabAt(at);
        if (target >= 0 && target != currentIndex()) {
            event->accept();
            // The owner's own work has its questions off (closing every tab, say, while a module's
            // code runs): a click then would change tabs unasked, so it changes nothing.
            if (m_owner->of_areeventssuspended())
                return;
            // Asked first; only a tab that really became current may then be dragged.
            if (m_owner->of_selecttab(target + 1) != 1 || !isMovable() || tabAt(at) != currentIndex())
                return;
        }
    }
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return; // handled on release, like a click
    }
    QTabBar::mousePressEvent(event);
}

void sheettabbar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        const int target = tabAt(event->position().toPoint());
        if (target >= 0)
            m_owner->of_middleclicked(target + 1);
        event->accept();
        return;
    }
    QTabBar::mouseReleaseEvent(event);
}

void sheettabbar::keyPressEvent(QKeyEvent* event)
{
    int step = 0;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up)
        step = -1;
    else if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down)
        step = 1;
    if (step != 0 && event->modifiers() == Qt::NoModifier) {
        if (layoutDirection() == Qt::RightToLeft && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right))
            step = -step;
        const int target = nextenabled(currentIndex(), step);
        if (target >= 0 && !m_owner->of_areeventssuspended())
            m_owner->of_selecttab(target + 1);
        event->accept();
        return;
    }
    if (step != 0) {
        event->ignore(); // QTabBar would step with any modifier, past the owner's question
        return;
    }
    // Where the platform does not turn the Menu key into a context menu event, and Shift+F10.
    if ((event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier) ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        event->accept();
        keyboardcontextmenu();
        return;
    }
    QTabBar::keyPressEvent(event);
}

void sheettabbar::wheelEvent(QWheelEvent* event)
{
    const QPoint d = event->angleDelta();
    const int delta = qAbs(d.y()) >= qAbs(d.x()) ? d.y() : d.x();
    if (delta != 0) {
        const int target = nextenabled(currentIndex(), delta > 0 ? -1 : 1);
        if (target >= 0)
            m_owner->of_selecttab(target + 1);
    }
    event->accept();
}

void sheettabbar::keyboardcontextmenu()
{
    const int current = currentIndex();
    if (current < 0)
        return;
    const QRect tab = tabRect(current);
    const QPoint below(layoutDirection() == Qt::RightToLeft ? tab.right() : tab.left(), tab.bottom() + 1);
    m_owner->of_tabcontextmenu(current + 1, mapToGlobal(below));
}

void sheettabbar::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The key's event comes at the mouse pointer, wherever that is: the menu is the current tab's.
        event->accept();
        keyboardcontextmenu();
        return;
    }
    const int target = tabAt(event->pos());
    if (target < 0) {
        QTabBar::contextMenuEvent(event);
        return;
    }
    event->accept();
    m_owner->of_tabcontextmenu(target + 1, event->globalPos());
}

} // namespace zemexp
