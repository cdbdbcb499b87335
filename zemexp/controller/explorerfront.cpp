/*
 * Keeps the title bar, the status bar and the Close, Back, Forward and Up buttons in line with the
 * module in front. An activation comes through show(), which asks the module for its title, its
 * readiness to close and its status text, booking the history step on the way. Those questions run
 * module code, so the module is checked again after them. The answer on closing is kept, so a
 * changed lock or host switch is applied without asking anew.
 */
#include "explorerfront_p.h"

#include <zemexp/controller/editmarker_p.h>
#include <zemexp/controller/exploreractions.h>
#include <zemexp/controller/explorersignals_p.h>
#include <zemexp/controller/n_explorer.h>
#include <zemexp/controller/explorerbusy_p.h>
#include <zemexp/framework/n_imagelist.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_border_explorer.h>
#include <zemexp/panes/u_dwtb_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_statusbar_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

namespace zemexp {

explorerfront::explorerfront(n_explorer& explorer, const explorerparts& parts, exploreractions& actions,
                             explorersignals& announcer)
    : m_explorer(explorer), m_parts(parts), m_actions(actions), m_announcer(announcer)
{
}

void explorerfront::show(const QString& label, int picture, const std::function<void()>& book)
{
    // A copy, not the shared reference: module code may put another module in front, while this
    // pointer stays with the one being asked and turns null once it is deleted.
    QPointer<u_explorer> m = m_parts.current;
    if (!n_explorer::of_islive(m))
        return;
    QString title = m_parts.busy.ask(m, m->nodeid(), "ke_overridetitle", QString(),
                                     [&] { return m->ke_overridetitle(); });
    if (!n_explorer::of_islive(m))
        return;
    showtitle(cutmarker(title.isEmpty() ? label : title), picture);
    // Kept before `book` runs, because closeenabled() reads it for the button and the glyph below.
    m_closable = m_explorer.ke_canclosemodule();
    if (!n_explorer::of_islive(m))
        return;
    // Booked before the buttons and the status text, so that the module's own status text and a
    // host reading the buttons see the step already made.
    if (book)
        book();
    if (m_parts.toolbar)
        m_parts.toolbar->of_buttonenable(n_explorer::close_button, closeenabled());
    updatehistorybuttons();
    if (!showstatus(m))
        return;
    // Worked out afresh, since the status bar questions ran module code after the button was set.
    if (m_parts.title)
        m_parts.title->of_showglyph(closeenabled());
}

// `picture` counts from 1: picture 3 takes imagename[2], while 0 or a negative number leaves the
// image alone.
void explorerfront::showtitle(const QString& title, int picture)
{
    const QPointer<u_border_explorer>& bar = m_parts.title;
    if (!bar)
        return;
    bar->of_setheadertext(title);
    const n_imagelist* list = bar->imagelist();
    // A picture number past the end of the list leaves the header image as it is.
    if (list && picture > 0 && picture <= list->of_count())
        bar->of_setheaderimage(list->imagename[static_cast<size_t>(picture - 1)]);
}

void explorerfront::refreshstatus()
{
    if (n_explorer::of_islive(m_parts.current))
        showstatus(m_parts.current);
}

// True means the module is still there, not that a text was written: without a status bar nothing
// is asked and the answer is true as well.
bool explorerfront::showstatus(u_explorer* module)
{
    QPointer<u_explorer> m = module;
    const QPointer<u_statusbar_explorer>& bar = m_parts.statusbar;
    if (!bar)
        return true;
    const bool own = m_parts.busy.ask(m, m->nodeid(), "ke_overridestatusbar", false,
                                      [&] { return m->ke_overridestatusbar(bar); });
    if (!n_explorer::of_islive(m))
        return false;
    if (own)
        return true;
    const QString text = m_parts.busy.ask(m, m->nodeid(), "ke_getstatustext", QString(),
                                          [&] { return m->ke_getstatustext(); });
    if (!n_explorer::of_islive(m))
        return false;
    // The layout is set first, as a module that filled the bar itself may have left another one.
    bar->of_setlayout(1);
    bar->of_settext(1, text);
    return true;
}

void explorerfront::shownothingopen()
{
    // Cleared before the panes are touched, so closeenabled() is already false for whatever reads
    // it from here on.
    m_parts.current = nullptr;
    m_closable = false;
    u_tv_explorer* tree = m_parts.tree;
    // A click on the item left opens it again. Back and Forward stay as they were: closing is not a
    // tree selection, so Forward still leads where it did.
    if (tree && tree->of_selecteditem() != 0)
        tree->of_showselected(0);
    updatehistorybuttons();
    if (m_parts.toolbar)
        m_parts.toolbar->of_buttonenable(n_explorer::close_button, false);
    if (m_parts.title) {
        m_parts.title->of_setheadertext(QString());
        m_parts.title->of_showglyph(false);
    }
    if (m_parts.statusbar) {
        m_parts.statusbar->of_setlayout(1);
        m_parts.statusbar->of_settext(1, QString());
    }
    // Raised last, when the panes already show the empty state.
    Q_EMIT m_explorer.statechanged();
    m_announcer.announce();
}

void explorerfront::refreshclosestate()
{
    m_closable = m_explorer.ke_canclosemodule();
    applyclosestate();
}

void explorerfront::applyclosestate()
{
    const bool enabled = closeenabled();
    if (m_parts.toolbar)
        m_parts.toolbar->of_buttonenable(n_explorer::close_button, enabled);
    if (m_parts.title)
        m_parts.title->of_showglyph(enabled);
    m_actions.of_refresh();
}

// With a live module, unlocked controls and a last answer of false, the result is still true if
// the host asks instead of disabling. A lock overrides both.
bool explorerfront::closeenabled() const
{
    return n_explorer::of_islive(m_parts.current) && !locked() && (m_closable || m_askinsteadofdisable);
}

// The tab strip holds the lock; without a strip the controls count as unlocked.
bool explorerfront::locked() const
{
    return m_parts.sheets && m_parts.sheets->of_islocked();
}

void explorerfront::setaskinsteadofdisable(bool ask)
{
    m_askinsteadofdisable = ask;
    applyclosestate();
}

void explorerfront::updatehistorybuttons()
{
    if (m_parts.toolbar) {
        const n_explorer_navigator* nav = m_parts.nav.get();
        m_parts.toolbar->of_buttonenable(n_explorer::back_button, nav && nav->of_getbackcount() > 0);
        m_parts.toolbar->of_buttonenable(n_explorer::forward_button, nav && nav->of_getforwardcount() > 0);
    }
    updateupbutton();
    m_actions.of_refresh();
}

void explorerfront::updateupbutton()
{
    if (!m_parts.toolbar)
        return;
    bool up = true;
    if (m_disableupattoplevel) {
        u_tv_explorer* tree = m_parts.tree;
        const int current = tree ? tree->finditem(tvnavigation::currenttreeitem, 0) : 0;
        // An item without a parent gives 0 or less and disables Up. Without a tree `current` is 0,
        // and the test stops before the tree is used.
        up = current > 0 && tree->finditem(tvnavigation::parenttreeitem, current) > 0;
    }
    m_parts.toolbar->of_buttonenable(n_explorer::up_button, up);
}

void explorerfront::setdisableupattoplevel(bool disable)
{
    m_disableupattoplevel = disable;
    updateupbutton();
}

} // namespace zemexp
