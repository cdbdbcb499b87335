/*
 * Lets the bound controller rule on a selection change before it happens and hear of it
 * afterwards.
 */
#include "u_tv_explorer.h"

#include <zemexp/modules/explorerlink.h>

namespace zemexp {

u_tv_explorer::u_tv_explorer(QWidget* parent) : u_svc_tv(parent)
{
    settrackselect(true);
    setAccessibleName(tr("Navigation tree"));
    setAccessibleDescription(tr("The modules of this application; selecting one opens it"));
    of_setcolumntitle(tr("Modules"));
}

u_tv_explorer::~u_tv_explorer() = default;

int u_tv_explorer::selectionchanging(int oldhandle, int newhandle)
{
    const int base = u_svc_tv::selectionchanging(oldhandle, newhandle);
    explorerlink* link = of_getlink();
    if (!link)
        return base;
    // When bound, the controller's answer replaces the base's, which was still called for its own
    // handling.
    return link->ke_tvselectionchanging(oldhandle, newhandle);
}

int u_tv_explorer::selectionchanged(int oldhandle, int newhandle)
{
    const int base = u_svc_tv::selectionchanged(oldhandle, newhandle);
    // Unlike selectionchanging, this only notifies: the base's result is returned whether or not a
    // controller is bound.
    if (explorerlink* link = of_getlink())
        link->ke_tvselectionchanged(oldhandle, newhandle);
    return base;
}

} // namespace zemexp
