/*
 * Draws a tab's close button as a glyph over a tint that shows hovering or pressing; entering and
 * leaving only ask for a repaint, which reads the current state.
 */
#include "sheetclosebutton_p.h"

#include <zemexp/framework/drawniconengine_p.h>

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace zemexp {

sheetclosebutton::sheetclosebutton(QWidget* parent)
    : QAbstractButton(parent), m_glyph(drawniconengine::of_icon(drawniconengine::shape::close, this))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setToolTip(tr("Close Tab"));
    setAccessibleName(tr("Close Tab")); // the tab bar adds the tab's text
    // The tab bar goes by a button's actual size, so it is set before the button is handed over.
    resize(sheetclosebutton::sizeHint());
}

QSize sheetclosebutton::sizeHint() const
{
    // The constructor asks before the first show, when the style may not have polished the widget
    // yet.
    ensurePolished();
    const int w = style()->pixelMetric(QStyle::PM_TabCloseIndicatorWidth, nullptr, this);
    const int h = style()->pixelMetric(QStyle::PM_TabCloseIndicatorHeight, nullptr, this);
    return {w, h};
}

void sheetclosebutton::enterEvent(QEnterEvent* event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void sheetclosebutton::leaveEvent(QEvent* event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void sheetclosebutton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    if (isEnabled() && (underMouse() || isDown())) {
        QColor hover = palette().color(QPalette::WindowText);
        // Pressing tints more strongly than hovering, 25% against 14% of the text colour.
        hover.setAlphaF(isDown() ? 0.25F : 0.14F);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(hover);
        // The half-pixel inset keeps the smoothed edge inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    m_glyph.paint(&p, rect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

} // namespace zemexp
