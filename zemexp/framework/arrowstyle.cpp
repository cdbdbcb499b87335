#include "arrowstyle_p.h"

#include <zemexp/framework/drawniconengine_p.h>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOption>
#include <QToolButton>

namespace zemexp {

arrowstyle::arrowstyle() : QProxyStyle(QApplication::style()->name())
{
    // Owned by the application: the buttons come and go, the style stays for the next ones.
    setParent(QCoreApplication::instance());
}

void arrowstyle::of_apply(QToolButton* button)
{
    static QPointer<arrowstyle> shared;
    if (!shared)
        shared = new arrowstyle;
    button->setStyle(shared);
}

void arrowstyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (element != PE_IndicatorArrowLeft && element != PE_IndicatorArrowRight && element != PE_IndicatorArrowUp &&
        element != PE_IndicatorArrowDown) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QPalette& pal = option->palette;
    const bool enabled = option->state.testFlag(State_Enabled);
    // Styles shade a button's face, mostly towards the palette's light colour (dark palettes lighten
    // it): the arrow keeps its contrast against the plain face and against that one.
    const qreal ratio = enabled ? 4.5 : 3.0;
    QColor ink = pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    for (const QColor& face : {pal.color(QPalette::Button), pal.color(QPalette::Active, QPalette::Light)})
        ink = drawniconengine::of_withcontrast(ink, face, ratio + 0.2);
    // A solid triangle: about three quarters of a line of text long, inside the button's room.
    const QRectF room = QRectF(option->rect).adjusted(1, 1, -1, -1);
    const bool across = element == PE_IndicatorArrowLeft || element == PE_IndicatorArrowRight;
    qreal length = qMin<qreal>(option->fontMetrics.height() * 0.75, across ? room.height() : room.width());
    qreal depth = qMin<qreal>(length * 0.55, across ? room.width() : room.height());
    length = qMin(length, depth / 0.55);
    const QPointF c = room.center();
    QPainterPath triangle;
    switch (element) {
    case PE_IndicatorArrowLeft:
        triangle.moveTo(c.x() + depth / 2, c.y() - length / 2);
        triangle.lineTo(c.x() + depth / 2, c.y() + length / 2);
        triangle.lineTo(c.x() - depth / 2, c.y());
        break;
    case PE_IndicatorArrowRight:
        triangle.moveTo(c.x() - depth / 2, c.y() - length / 2);
        triangle.lineTo(c.x() - depth / 2, c.y() + length / 2);
        triangle.lineTo(c.x() + depth / 2, c.y());
        break;
    case PE_IndicatorArrowUp:
        triangle.moveTo(c.x() - length / 2, c.y() + depth / 2);
        triangle.lineTo(c.x() + length / 2, c.y() + depth / 2);
        triangle.lineTo(c.x(), c.y() - depth / 2);
        break;
    default:
        triangle.moveTo(c.x() - length / 2, c.y() - depth / 2);
        triangle.lineTo(c.x() + length / 2, c.y() - depth / 2);
        triangle.lineTo(c.x(), c.y() + depth / 2);
        break;
    }
    triangle.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ink);
    painter->drawPath(triangle);
    painter->restore();
}

} // namespace zemexp
