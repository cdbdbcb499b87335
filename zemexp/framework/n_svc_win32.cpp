#include "n_svc_win32.h"

namespace zemexp {

n_svc_win32::~n_svc_win32()
{
    // A service that goes away never leaves the mouse captured.
    if (m_captured && QWidget::mouseGrabber() == m_captured)
        m_captured->releaseMouse();
}

int n_svc_win32::getwindowrect(const QWidget* window, rect& r) const
{
    if (!window)
        return -1;
    const QPoint topleft = window->mapToGlobal(QPoint(0, 0));
    r.left = topleft.x();
    r.top = topleft.y();
    r.right = topleft.x() + window->width();
    r.bottom = topleft.y() + window->height();
    return 1;
}

int n_svc_win32::setcapture(QWidget* window)
{
    if (!window)
        return -1;
    window->grabMouse();
    m_captured = window;
    return 1;
}

int n_svc_win32::releasecapture()
{
    QWidget* holder = m_captured ? m_captured.data() : QWidget::mouseGrabber();
    if (holder)
        holder->releaseMouse();
    m_captured = nullptr;
    return 1;
}

} // namespace zemexp
