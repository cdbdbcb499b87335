#include "u_sheets_explorer.h"

#include <zemexp/controller/n_explorer.h>

namespace zemexp {

u_sheets_explorer::u_sheets_explorer(QWidget* parent) : u_sheets(parent)
{
    setmaxtabs(20);
    setshowborder(false);
    setallowclosetab(true);
    setAccessibleName(tr("Module tabs"));
    setAccessibleDescription(tr("The open modules"));
}

u_sheets_explorer::~u_sheets_explorer() = default;

int u_sheets_explorer::ke_selectionchanging(int oldindex, int newindex)
{
    u_sheets::ke_selectionchanging(oldindex, newindex);
    if (!inv_explorer)
        return 1;
    return inv_explorer->ke_tabselectionchanging(oldindex, newindex);
}

void u_sheets_explorer::ke_menuclicked()
{
    // Replaces the base's handling: the menu command closes the current module.
    if (inv_explorer)
        inv_explorer->ke_closemodule();
}

void u_sheets_explorer::ke_maxtabsreached()
{
    u_sheets::ke_maxtabsreached();
    if (inv_explorer)
        inv_explorer->ke_maxtabsreached();
}

bool u_sheets_explorer::ke_canclosetab(int ai_index)
{
    u_sheets::ke_canclosetab(ai_index);
    if (!inv_explorer)
        return false;
    return inv_explorer->ke_canclosetab(ai_index);
}

} // namespace zemexp
