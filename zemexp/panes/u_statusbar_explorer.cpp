/*
 * Configures the framework status bar once, at construction, and adds no behaviour of its own.
 */
#include "u_statusbar_explorer.h"

namespace zemexp {

u_statusbar_explorer::u_statusbar_explorer(QWidget* parent) : u_statusbar(parent)
{
    setsizegrip(true);
    setanchorlastpanel(true);
    setAccessibleName(tr("Status bar"));
}

u_statusbar_explorer::~u_statusbar_explorer() = default;

} // namespace zemexp
