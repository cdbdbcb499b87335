#include "sheetmodifiedmark_p.h"

#include <zemexp/framework/drawniconengine_p.h>

#include <QEvent>
#include <QPainter>

namespace zemexp {

sheetmodifiedmark::sheetmodifiedmark(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The tab bar lays its tabs out by a button's size, not by its size hint.
    resize(sheetmodifiedmark::sizeHint());
}

QSize sheetmodifiedmark::sizeHint() const
{
    const int d = qMax(8, qRound(fontMetrics().height() * 0.75));
    return {d, d};
}

void sheetmodifiedmark::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Resized before the bar hears of the font, so its new layout has the new size.
    if (event->type() == QEvent::FontChange)
        resize(sizeHint());
}

void sheetmodifiedmark::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(drawniconengine::of_withcontrast(palette().color(QPalette::Highlight), palette().color(QPalette::Window)));
    const qreal d = qMin(width(), height());
    p.drawEllipse(QRectF((width() - d) / 2, (height() - d) / 2, d, d).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace zemexp
