/*
 * Compares the text's width with the room inside frame and margins, and lets that one test steer
 * both painting and the tooltip. Text that fits is left to QLabel; longer text is cut at its end
 * on each paint. Nothing is cached, so a resize or new font counts at once.
 */
#include "elidedlabel_p.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace zemexp {

namespace {
const QString ellipsis = QStringLiteral("\u2026");
} // namespace

elidedlabel::elidedlabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

elidedlabel::~elidedlabel() = default;

QRect elidedlabel::textrect() const
{
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

QSize elidedlabel::minimumSizeHint() const
{
    QSize s = QLabel::minimumSizeHint();
    // The ellipsis plus margins and frame: at 12 pixels, margin 2 and a 1-pixel frame, 12 + 4 + 2
    // = 18. A hint of 300 drops to 18, one of 9 stays.
    const int room = fontMetrics().horizontalAdvance(ellipsis) + 2 * margin() + width() - contentsRect().width();
    s.setWidth(std::min(s.width(), room));
    return s;
}

bool elidedlabel::of_iselided() const
{
    return textFormat() == Qt::PlainText && !text().isEmpty() &&
           fontMetrics().horizontalAdvance(text()) > textrect().width();
}

bool elidedlabel::event(QEvent* event)
{
    // The whole text as the tooltip while it is cut short, unless the host gave one of its own.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && of_iselided()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void elidedlabel::paintEvent(QPaintEvent* event)
{
    if (!of_iselided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    drawFrame(&p);
    const QRect r = textrect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
    style()->drawItemText(&p, r, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(), isEnabled(),
                          shown, foregroundRole());
}

} // namespace zemexp
