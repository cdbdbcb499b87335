#include "u_svc_st.h"

#include <QEvent>
#include <QResizeEvent>

namespace zemexp {

struct u_svc_st::Private {
    bool m_bringtotop = false;
    // Distances to the parent's side edges, taken at the first resize that needs them.
    int m_leftgap = -1;
    int m_rightgap = -1;
};

u_svc_st::u_svc_st(QWidget* parent) : QLabel(parent), d(std::make_unique<Private>())
{
    setTextFormat(Qt::PlainText);
    if (parent)
        parent->installEventFilter(this);
}

u_svc_st::~u_svc_st() = default;

bool u_svc_st::bringtotop() const
{
    return d->m_bringtotop;
}

void u_svc_st::setbringtotop(bool on)
{
    d->m_bringtotop = on;
    if (on)
        raise();
    else
        lower();
}

bool u_svc_st::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && (anchorleft || anchorright)) {
        const auto* re = static_cast<QResizeEvent*>(event);
        Private& gaps = *d;
        if (gaps.m_leftgap < 0) {
            // Distances to the edges are taken from the first layout the parent had.
            const int oldwidth = re->oldSize().width() > 0 ? re->oldSize().width() : re->size().width();
            gaps.m_leftgap = x();
            gaps.m_rightgap = oldwidth - (x() + width());
        }
        const int w = re->size().width();
        if (anchorleft && anchorright)
            setGeometry(gaps.m_leftgap, y(), qMax(0, w - gaps.m_leftgap - gaps.m_rightgap), height());
        else if (anchorright)
            move(w - gaps.m_rightgap - width(), y());
    }
    return QLabel::eventFilter(watched, event);
}

} // namespace zemexp
