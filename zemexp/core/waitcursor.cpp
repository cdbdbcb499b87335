/*
 * Pushes a cursor onto the application's override stack and pops it again, so guards can nest.
 */
#include "waitcursor_p.h"

#include <QCursor>
#include <QGuiApplication>

namespace zemexp {

waitcursor::waitcursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

waitcursor::~waitcursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace zemexp
