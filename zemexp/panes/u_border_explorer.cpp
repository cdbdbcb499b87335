/*
 * Sets up the title bar's look and turns a click on its glyph into a close request to the bound
 * controller.
 */
#include "u_border_explorer.h"

#include <zemexp/modules/explorerlink.h>

#include <QToolButton>

namespace zemexp {

u_border_explorer::u_border_explorer(QWidget* parent) : u_borderpanel_2(parent)
{
    setthemepanelstyle(0);
    setheaderfontsize(11);
    setheaderbold(true);
    of_setheaderimagelist(QStringLiteral("imgcommon16"));
    setAccessibleName(tr("Module title"));
    of_glyph()->setToolTip(tr("Close Module"));
    of_glyph()->setAccessibleDescription(tr("Close Module"));
}

u_border_explorer::~u_border_explorer() = default;

void u_border_explorer::ke_glyphclicked()
{
    u_borderpanel_2::ke_glyphclicked();
    // Unbound, the click ends with the base's handling and no module is closed.
    if (explorerlink* link = of_getlink())
        link->ke_closemodule();
}

} // namespace zemexp
