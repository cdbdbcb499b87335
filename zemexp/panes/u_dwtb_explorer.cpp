/*
 * Adapts the framework toolbar to the explorer: it trims the button table before the base builds
 * buttons from it, then passes clicks and drop-down presses on to the bound controller. Each
 * forwarded event runs the base handler first and looks the link up afterwards, so an unbound
 * toolbar still gets the base's behaviour.
 */
#include "u_dwtb_explorer.h"

#include <zemexp/modules/explorerlink.h>
#include <zemexp/panes/toolbar_explorer.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/framework/n_svc_mgr.h>
#include <zemexp/framework/n_svc_win32.h>

namespace zemexp {

namespace {

// Deletes the button row with that id and, when the row right before it is a divider, that too.
void removewithdivider(n_svc_ds& ads, const QString& id)
{
    const int cid = ads.columnindex(QStringLiteral("id"));
    const int cdivider = ads.columnindex(QStringLiteral("divider"));
    for (int r = 1; r <= ads.rowcount(); ++r) {
        // Rows count from 1. A divider that happens to carry the wanted id is passed over, and a
        // null divider value counts as 0.
        if (ads.getitemstring(r, cid) != id || ads.getitemnumber(r, cdivider).value_or(0) != 0)
            continue;
        // The button goes first so that r - 1 still points at the row before it. With rows 1 to 7,
        // removing "5" also takes divider "4" and leaves 1, 2, 3, 6, 7.
        ads.deleterow(r);
        if (r > 1 && ads.getitemnumber(r - 1, cdivider).value_or(0) != 0)
            ads.deleterow(r - 1);
        return;
    }
}

} // namespace

u_dwtb_explorer::u_dwtb_explorer(QWidget* parent) : u_dwtoolbar(parent)
{
    settoolbardataobject(QStringLiteral("toolbar_explorer"));
    setshowfolderbutton(true);
    setshowclosebutton(true);
    setmdiparent(false);
    setAccessibleName(tr("Explorer toolbar"));
}

u_dwtb_explorer::~u_dwtb_explorer() = default;

void u_dwtb_explorer::of_settoolbarbuttons(n_svc_ds& ads)
{
    // By id rather than by position, so that any button table with these ids works.
    if (!showclosebutton())
        removewithdivider(ads, toolbar_explorer::close_button);
    if (!showfolderbutton())
        removewithdivider(ads, toolbar_explorer::folder_button);
    // Must come after the removals, since the base builds from the rows that are left.
    u_dwtoolbar::of_settoolbarbuttons(ads);
}

void u_dwtb_explorer::ke_buttonclicked(const QString& buttonid, const QString& buttontext, const QString& buttondata)
{
    u_dwtoolbar::ke_buttonclicked(buttonid, buttontext, buttondata);
    if (explorerlink* link = of_getlink())
        link->ke_toolbar_buttonclicked(buttonid, buttontext, buttondata);
}

void u_dwtb_explorer::ke_dropdowncoordinate(int buttonindex, int popx, int popy)
{
    // Replaces the base's handling.
    if (buttonindex < 1 || buttonindex > static_cast<int>(istr_buttons.size()))
        return;
    n_svc_mgr mgr;
    n_svc_win32* win32 = nullptr;
    // Stays popy unless mdiparent is on and the window service loads; the constructor switches
    // mdiparent off.
    int y = popy;
    if (mdiparent() && mgr.of_loadsvc(win32, QStringLiteral("n_svc_win32")) == 1) {
        zemexp::rect r; // qualified: QWidget::rect() hides it here
        win32->getwindowrect(dw_1, r);
        y = r.top - popy + 12;
    }
    // buttonindex counts from 1, so button 1 is element 0.
    const str_dwtoolbarbutton& b = istr_buttons[static_cast<size_t>(buttonindex - 1)];
    ke_dropdown(b.id, b.text, b.data, popx, y);
}

void u_dwtb_explorer::ke_dropdown(const QString& buttonid, const QString& buttontext, const QString& buttondata,
                                  int popx, int popy)
{
    u_dwtoolbar::ke_dropdown(buttonid, buttontext, buttondata, popx, popy);
    if (explorerlink* link = of_getlink())
        link->ke_toolbar_dropdown(buttonid, buttontext, buttondata, popx, popy);
}

} // namespace zemexp
