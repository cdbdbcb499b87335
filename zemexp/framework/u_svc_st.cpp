#include "u_svc_st.h"

#include <QEvent>
#include <QResizeEvent>

namespace zemexp {

u_svc_st::u_svc_st(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    if (parent)
        parent->installEventFilter(this);
}

u_svc_st::~u_svc_st() = default;

void u_svc_st::setbringtotop(bool on)
{
    m_bringtotop = on;
    if (on)
        raise();
    else
        lower();
}

bool u_svc_st::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && (anchorleft || anchorright)) {
        const auto* re = static_cast<QResizeEvent*>(event);
        if (m_leftgap < 0) {
            // Distances to the edges are taken from the first layout the parent had.
            const int oldwidth = re->oldSize().width() > 0 ? re->oldSize().width() : re->size().width();
            m_leftgap = x();
            m_rightgap = oldwidth - (x() + width());
        }
        const int w = re->size().width();
        if (anchorleft && anchorright)
            setGeometry(m_leftgap, y(), qMax(0, w - m_leftgap - m_rightgap), height());
        else if (anchorright)
            move(w - m_rightgap - width(), y());
    }
    return QLabel::eventFilter(watched, event);
}

} // namespace zemexp
