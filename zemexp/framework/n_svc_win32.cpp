/*
 * Reports widget rectangles in screen coordinates and grabs the mouse for a widget, remembering
 * which one so that a later release or the destructor can end the grab.
 */
#include "n_svc_win32.h"

#include <QPointer>

namespace zemexp {

struct n_svc_win32::Private {
    // Turns null by itself when the widget is deleted.
    QPointer<QWidget> m_captured;
};

n_svc_win32::n_svc_win32(QObject* parent) : n_svc_base(parent), d(std::make_unique<Private>()) {}

n_svc_win32::~n_svc_win32()
{
    // A service that goes away never leaves the mouse captured.
    QWidget* captured = d->m_captured;
    // Another widget may have grabbed the mouse since; its grab is left alone.
    if (captured && QWidget::mouseGrabber() == captured)
        captured->releaseMouse();
}

int n_svc_win32::getwindowrect(const QWidget* window, rect& r) const
{
    if (!window)
        return -1;
    const QPoint topleft = window->mapToGlobal(QPoint(0, 0));
    r.left = topleft.x();
    r.top = topleft.y();
    // Exclusive edge: left 100 and width 50 give right 150.
    r.right = topleft.x() + window->width();
    r.bottom = topleft.y() + window->height();
    return 1;
}

int n_svc_win32::setcapture(QWidget* window)
{
    if (!window)
        return -1;
    window->grabMouse();
    d->m_captured = window;
    return 1;
}

int n_svc_win32::releasecapture()
{
    QWidget* holder = d->m_captured ? d->m_captured.data() : QWidget::mouseGrabber();
    if (holder)
        holder->releaseMouse();
    d->m_captured = nullptr;
    return 1;
}

} // namespace zemexp
