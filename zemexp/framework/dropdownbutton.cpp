#include "dropdownbutton_p.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>

namespace zemexp {

dropdownbutton::dropdownbutton(QWidget* parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::MenuButtonPopup);
    // Styles draw the arrow only for a button with a menu; this one is never shown, the arrow press
    // is reported instead.
    setMenu(new QMenu(this));
}

QRect dropdownbutton::of_arrowrect() const
{
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButtonMenu, this);
}

void dropdownbutton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled() && of_arrowrect().contains(event->position().toPoint())) {
        event->accept();
        Q_EMIT arrowpressed();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void dropdownbutton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        event->accept();
        Q_EMIT arrowpressed();
        return;
    }
    QToolButton::keyPressEvent(event);
}

} // namespace zemexp
