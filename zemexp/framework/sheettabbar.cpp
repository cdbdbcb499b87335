#include "sheettabbar.h"

#include <zemexp/framework/u_sheets.h>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace zemexp {

sheettabbar::sheettabbar(u_sheets* owner) : QTabBar(owner), m_owner(owner)
{
    setMovable(false); // tab numbers are part of the strip's contract
}

int sheettabbar::nextenabled(int from, int step) const
{
    for (int i = from + step; i >= 0 && i < count(); i += step) {
        if (isTabEnabled(i))
            return i;
    }
    return -1;
}

void sheettabbar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int target = tabAt(event->position().toPoint());
        if (target >= 0 && target != currentIndex()) {
            event->accept();
            m_owner->of_selecttab(target + 1);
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
        if (target >= 0)
            m_owner->of_selecttab(target + 1);
        event->accept();
        return;
    }
    if (step != 0) {
        event->ignore(); // QTabBar would step with any modifier, past the owner's question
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

} // namespace zemexp

namespace zemexp {

void sheettabbar::contextMenuEvent(QContextMenuEvent* event)
{
    const int target = tabAt(event->pos());
    if (target < 0) {
        QTabBar::contextMenuEvent(event);
        return;
    }
    event->accept();
    m_owner->of_tabcontextmenu(target + 1, event->globalPos());
}

} // namespace zemexp
