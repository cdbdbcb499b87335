#include "drawniconengine.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zemexp {

void drawniconengine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State /*state*/)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect).adjusted(rect.width() * 0.06, rect.height() * 0.06, -rect.width() * 0.06,
                                           -rect.height() * 0.06);
    const qreal w = r.width();
    const bool disabled = mode == QIcon::Disabled;
    const auto tint = [disabled](QColor c) { return disabled ? QColor(160, 160, 160) : c; };
    QPen mark(Qt::white, w * 0.12, Qt::SolidLine, Qt::RoundCap);
    switch (m_shape) {
    case shape::stop: {
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint(QColor(204, 32, 32)));
        painter->drawEllipse(r);
        painter->setPen(mark);
        const qreal d = w * 0.22;
        const QPointF c = r.center();
        painter->drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
        painter->drawLine(c + QPointF(d, -d), c + QPointF(-d, d));
        break;
    }
    case shape::info: {
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint(QColor(40, 110, 200)));
        painter->drawEllipse(r);
        painter->setPen(mark);
        const QPointF c = r.center();
        painter->drawLine(c + QPointF(0, -w * 0.02), c + QPointF(0, w * 0.26));
        painter->setBrush(Qt::white);
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(c + QPointF(0, -w * 0.24), w * 0.07, w * 0.07);
        break;
    }
    case shape::warning: {
        QPainterPath triangle;
        triangle.moveTo(r.center().x(), r.top());
        triangle.lineTo(r.right(), r.bottom());
        triangle.lineTo(r.left(), r.bottom());
        triangle.closeSubpath();
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint(QColor(235, 180, 20)));
        painter->drawPath(triangle);
        mark.setColor(Qt::black);
        painter->setPen(mark);
        const qreal x = r.center().x();
        painter->drawLine(QPointF(x, r.top() + w * 0.34), QPointF(x, r.top() + w * 0.66));
        painter->drawPoint(QPointF(x, r.top() + w * 0.82));
        break;
    }
    }
    painter->restore();
}

QPixmap drawniconengine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(&p, QRect(QPoint(0, 0), size), mode, state);
    return pm;
}

} // namespace zemexp
