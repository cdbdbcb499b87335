#include "messagebox.h"

#include <QWidget>

#include <utility>

namespace zemexp {

namespace {

QMessageBox::StandardButton showreal(QWidget* parent, const messageboxrequest& r)
{
    QMessageBox box(r.icon, r.title, r.text, r.buttons, parent);
    if (r.defaultbutton != QMessageBox::NoButton)
        box.setDefaultButton(r.defaultbutton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

messagebox::prompter& current()
{
    static messagebox::prompter p;
    return p;
}

} // namespace

QMessageBox::StandardButton messagebox::of_show(QWidget* parent, const messageboxrequest& request)
{
    // A widget holding the mouse would take the box's clicks: the user must be able to answer it.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    const prompter& p = current();
    return p ? p(parent, request) : showreal(parent, request);
}

messagebox::prompter messagebox::of_setprompter(prompter p)
{
    return std::exchange(current(), std::move(p));
}

} // namespace zemexp
