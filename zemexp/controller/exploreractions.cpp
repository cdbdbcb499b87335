/*
 * Turns one static command table into QActions and keeps their shortcuts, tooltips and states in
 * step with the controller and its toolbar. The constructor makes one action per row, and the
 * action and separator lists are indexed by that row, so they must keep the table's order and
 * length. Triggering an action runs the row's function on the controller at once or, while that is
 * busy, later or not at all. States arrive on two paths: syncbutton() copies them from toolbar
 * buttons, of_refresh() reads them from the controller. of_setanchor() puts the actions on a
 * widget and starts the application-wide event filter.
 */
#include "exploreractions.h"

#include <zemexp/controller/explorerquickopen_p.h>
#include <zemexp/controller/n_explorer.h>
#include <zemexp/framework/n_imagelist.h>
#include <zemexp/framework/u_dwtoolbar.h>
#include <zemexp/panes/u_dwtb_explorer.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace zemexp {

namespace {

// The toolbar's own dispatch, so that a descendant's ke_toolbar_buttonclicked sees menu and key too.
void clickbutton(n_explorer& e, const QString& id)
{
    e.ke_toolbar_buttonclicked(id, {}, {});
}

// With a folder button present, `checked` is dropped and the click goes through the button's
// handler; syncbutton() is what aligns the action's tick with the button. Without one, `checked`
// is the state the action has just toggled to.
void togglefolders(n_explorer& e, bool checked)
{
    u_dwtoolbar* toolbar = e.of_getexplorertoolbar();
    if (toolbar && toolbar->of_getbutton(n_explorer::folder_button))
        clickbutton(e, n_explorer::folder_button);
    else
        e.of_showtreepane(checked); // no button to read the state from: the action's own
}

void steptab(n_explorer& e, int step)
{
    if (u_sheets_explorer* sheets = e.of_getexplorersheets())
        sheets->of_steptab(step); // asks, like a click on the tab
}

using menu = exploreractions::menu;
using enabling = exploreractions::enabling;

} // namespace

// The rows copy QString constants of this class and of n_explorer, so the first call must come
// after static initialisation. Texts are only marked for translation here and go through tr() when
// an action is built, so the context string in each row has to stay this class's full name.
const std::vector<exploreractions::command>& exploreractions::of_commands()
{
    // One row per command; a new command is one more row.
    static const std::vector<command> table{
        {back,
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "&Back"),
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "Back"),
         n_explorer::back_button,
         "ARROW_LEFT",
         {QKeySequence(Qt::ALT | Qt::Key_Left)},
         menu::go,
         enabling::button,
         false,
         [](n_explorer& e, bool) { clickbutton(e, n_explorer::back_button); }},
        {forward,
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "&Forward"),
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "Forward"),
         n_explorer::forward_button,
         "ARROW_RIGHT",
         {QKeySequence(Qt::ALT | Qt::Key_Right)},
         menu::go,
         enabling::button,
         false,
         [](n_explorer& e, bool) { clickbutton(e, n_explorer::forward_button); }},
        {up,
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "&Up One Level"),
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "Up"),
         n_explorer::up_button,
         "ARROW_GREEN_UP",
         {QKeySequence(Qt::ALT | Qt::Key_Up)},
         menu::go,
         enabling::button,
         false,
         [](n_explorer& e, bool) { clickbutton(e, n_explorer::up_button); }},
        {nexttab,
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "&Next Module"),
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "Next Module"),
         QString(),
         nullptr,
         {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
         menu::go,
         enabling::always,
         false,
         [](n_explorer& e, bool) { steptab(e, 1); },
         true},
        {previoustab,
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "&Previous Module"),
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "Previous Module"),
         QString(),
         nullptr,
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
          QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
         menu::go,
         enabling::always,
         false,
         [](n_explorer& e, bool) { steptab(e, -1); }},
        {quickopen,
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "&Go to Module..."),
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "Go to Module"),
         QString(),
         nullptr,
         {QKeySequence(Qt::CTRL | Qt::Key_K)},
         menu::go,
         enabling::always,
         false,
         [](n_explorer& e, bool) {
             if (explorerquickopen* palette = e.of_getquickopen())
                 palette->of_open();
         },
         true},
        {folders,
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "&Folders"),
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "Show/Hide Folder Pane"),
         n_explorer::folder_button,
         "FOLDERS",
         {},
         menu::view,
         enabling::button,
         true,
         togglefolders},
        {focusnext,
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "Next &Pane"),
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "Next Pane"),
         QString(),
         nullptr,
         {QKeySequence(Qt::Key_F6)},
         menu::view,
         enabling::always,
         false,
         [](n_explorer& e, bool) { e.of_cyclefocus(true); },
         true},
        {focusprevious,
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "Previous P&ane"),
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "Previous Pane"),
         QString(),
         nullptr,
         {QKeySequence(Qt::SHIFT | Qt::Key_F6)},
         menu::view,
         enabling::always,
         false,
         [](n_explorer& e, bool) { e.of_cyclefocus(false); }},
        {closemodule,
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "&Close Module"),
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "Close Module"),
         n_explorer::close_button,
         "WINDOW_REMOVE",
         {QKeySequence(Qt::CTRL | Qt::Key_W)},
         menu::file,
         enabling::closable,
         false,
         [](n_explorer& e, bool) { clickbutton(e, n_explorer::close_button); }},
        {closeallmodules,
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "Close &All Modules"),
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "Close All Modules"),
         QString(),
         "WINDOW_REMOVE",
         {},
         menu::file,
         enabling::module,
         false,
         [](n_explorer& e, bool) { e.ke_closeallmodules(); }},
        {reopenclosed,
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "&Reopen Closed Module"),
         QT_TRANSLATE_NOOP("zemexp::exploreractions", "Reopen Closed Module"),
         QString(),
         nullptr,
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)},
         menu::file,
         enabling::always,
         false,
         [](n_explorer& e, bool) { e.of_reopenclosedmodule(); },
         true},
    };
    return table;
}

exploreractions::exploreractions(n_explorer* explorer) : m_explorer(explorer)
{
    const std::vector<command>& table = of_commands();
    for (size_t row = 0; row < table.size(); ++row) {
        const command& c = table[row];
        // The action is a child of this object, so a host that shows it in a menu must not delete
        // it.
        auto* a = new QAction(tr(c.text), this);
        a->setObjectName(c.name);
        if (c.image)
            a->setIcon(n_imagelist::of_resolveicon(QString::fromLatin1(c.image)));
        a->setCheckable(c.checkable);
        a->setChecked(c.checkable); // the tree pane starts shown
        a->setShortcutContext(Qt::WindowShortcut);
        const auto run = c.run;
        const bool popup = c.name == quickopen;
        // The lambda copies what it needs from the row. `checked` is the state after the toggle,
        // and stays false for commands that are not checkable.
        connect(a, &QAction::triggered, this, [this, run, popup](bool checked) {
            if (!m_explorer)
                return; // the controller may be gone while a host menu still shows us
            if (m_explorer->of_isbusy()) {
                // A module is asking the user: a command waits for it; a palette that popped up
                // once it has finished would surprise, so that is refused.
                if (popup)
                    m_explorer->of_refusebusy();
                else
                    m_explorer->of_whenidle(this, [this, run, checked] {
                        // This runs some time after the trigger, when the controller may have
                        // gone, so the pointer is tested again. `checked` is still the value from
                        // the moment of triggering.
                        if (m_explorer)
                            run(*m_explorer, checked);
                    });
                return;
            }
            run(*m_explorer, checked);
        });
        m_actions.push_back(a);
        QAction* separator = nullptr;
        if (c.newgroup) {
            separator = new QAction(this);
            separator->setSeparator(true);
        }
        // Rows without a new group push nullptr as well, so that m_separators[row] and
        // m_actions[row] belong to the same command.
        m_separators.push_back(separator);
        // Must follow the push into m_actions, because applyshortcuts() looks the action up there
        // by row.
        applyshortcuts(row);
        // Made with the controller, which has nothing open yet and cannot be asked before it is
        // complete; it refreshes the states once it is.
        if (c.enabled == enabling::module || c.enabled == enabling::closable)
            a->setEnabled(false);
    }
}

// Nothing to undo by hand: the actions and separators are children of this object, and Qt drops a
// destroyed object from the application's event filters.
exploreractions::~exploreractions() = default;

QAction* exploreractions::of_action(const QString& as_name) const
{
    for (QAction* a : m_actions) {
        if (a->objectName() == as_name)
            return a;
    }
    return nullptr;
}

QList<QAction*> exploreractions::of_actions() const
{
    return {m_actions.begin(), m_actions.end()};
}

QList<QAction*> exploreractions::of_menuactions(menu am_menu) const
{
    QList<QAction*> list;
    const std::vector<command>& table = of_commands();
    for (size_t row = 0; row < table.size(); ++row) {
        if (table[row].inmenu != am_menu)
            continue;
        // A separator is added only between entries, so a menu whose first row opens a group does
        // not start with a line. For `go` the result is Back, Forward, Up, separator, Next Module,
        // Previous Module, separator, Go to Module: eight entries from six commands.
        if (m_separators[row] && !list.isEmpty())
            list.push_back(m_separators[row]);
        list.push_back(m_actions[row]);
    }
    return list;
}

// Passing nullptr takes the actions off the old anchor and leaves none; the event filter then
// stays installed but lets everything through.
void exploreractions::of_setanchor(QWidget* anchor)
{
    if (m_anchor == anchor)
        return;
    // The pointer clears itself when the old anchor is destroyed, so there may be nothing to
    // remove the actions from.
    if (m_anchor) {
        for (QAction* a : m_actions)
            m_anchor->removeAction(a);
    }
    m_anchor = anchor;
    if (m_anchor) {
        // A Qt::WindowShortcut fires only when the action sits on a widget of the active window;
        // creating the action is not enough.
        for (QAction* a : m_actions)
            m_anchor->addAction(a);
    }
    // Installed at most once, since changing the anchor needs no second filter: eventFilter()
    // reads m_anchor anew on each event.
    if (!m_filtering && m_anchor && qApp) {
        qApp->installEventFilter(this); // the mouse's back and forward buttons
        m_filtering = true;
    }
}

void exploreractions::of_settoolbar(u_dwtoolbar* toolbar)
{
    // Without this, a replaced toolbar that still exists would go on calling syncbutton(), which
    // would then read the new toolbar's buttons.
    if (m_toolbar)
        disconnect(m_toolbar, nullptr, this, nullptr);
    m_toolbar = toolbar;
    if (m_toolbar) {
        connect(m_toolbar, &u_dwtoolbar::buttonstatechanged, this, &exploreractions::syncbutton);
        // The signal reports later changes only, so the present state of each button is fetched
        // once here. m_toolbar has to be set before this loop, as syncbutton() reads the buttons
        // from it.
        for (const command& c : of_commands()) {
            if (!c.buttonid.isEmpty())
                syncbutton(c.buttonid);
        }
    }
    applyhints();
}

void exploreractions::of_setshortcutsenabled(bool ab_enabled)
{
    m_enabled = ab_enabled;
    // Shortcuts are taken off the actions rather than the actions being disabled, which is why
    // menu entries stay usable.
    for (size_t row = 0; row < m_actions.size(); ++row)
        applyshortcuts(row);
    applyhints();
}

void exploreractions::of_refresh()
{
    // With the controller gone both values are false, so the module and closable commands become
    // disabled instead of keeping their last state.
    const bool open = m_explorer && n_explorer::of_islive(m_explorer->of_getcurrentmodule());
    const bool closable = m_explorer && m_explorer->of_iscloseenabled();
    const std::vector<command>& table = of_commands();
    for (size_t row = 0; row < table.size(); ++row) {
        if (table[row].enabled == enabling::module)
            m_actions[row]->setEnabled(open);
        else if (table[row].enabled == enabling::closable)
            m_actions[row]->setEnabled(closable);
    }
}

void exploreractions::syncbutton(const QString& as_buttonid)
{
    QToolButton* b = m_toolbar ? m_toolbar->of_getbutton(as_buttonid) : nullptr;
    if (!b)
        return; // no such button: the action keeps its state
    const std::vector<command>& table = of_commands();
    for (size_t row = 0; row < table.size(); ++row) {
        const command& c = table[row];
        // Close Module names a button too but is `closable`, so a change of its button is ignored
        // here and of_refresh() alone sets its state after construction.
        if (c.enabled != enabling::button || c.buttonid != as_buttonid)
            continue;
        // Neither setEnabled() nor setChecked() emits triggered(), so mirroring a button cannot
        // run the command and loop back to the toolbar.
        m_actions[row]->setEnabled(b->isEnabled());
        // A rebuilt button has forgotten its check state until the controller sets it again.
        if (c.checkable && b->isCheckable())
            m_actions[row]->setChecked(b->isChecked());
    }
}

void exploreractions::applyshortcuts(size_t row)
{
    const command& c = of_commands()[row];
    QAction* a = m_actions[row];
    // Set before the tooltip is built, because the tooltip reads the shortcut back from the
    // action. With shortcuts off the list is empty and the plain tip remains; with several keys
    // the first is shown, Ctrl+Tab for Next Module.
    a->setShortcuts(m_enabled ? c.keys : QList<QKeySequence>());
    const QString tip = tr(c.tip);
    const QKeySequence shown = a->shortcut();
    // The two-argument arg() fills both places in one pass, so a percent sign in the tip is not
    // taken for a placeholder.
    a->setToolTip(shown.isEmpty() ? tip : tr("%1 (%2)").arg(tip, shown.toString(QKeySequence::NativeText)));
}

void exploreractions::applyhints()
{
    if (!m_toolbar)
        return;
    for (const command& c : of_commands()) {
        // Folders has a button but no key, and Next Module has keys but no button; both are
        // skipped. Back, Forward, Up and Close Module are left.
        if (c.buttonid.isEmpty() || c.keys.isEmpty())
            continue;
        m_toolbar->of_setshortcuthint(c.buttonid,
                                      m_enabled ? c.keys.first().toString(QKeySequence::NativeText) : QString());
    }
}

// Installed on the application, so it sees the events of every object in the GUI thread and must
// reject unrelated ones cheaply and early.
bool exploreractions::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // isWidgetType() has to be tested before the cast, since windows and other non-widget objects
    // pass through here too. Comparing window() leaves out dialogs and other top-level windows,
    // where these keys and buttons keep their usual meaning.
    if (!m_enabled || (type != QEvent::MouseButtonPress && type != QEvent::KeyPress) || !m_anchor ||
        !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_anchor->window())
        return QObject::eventFilter(watched, event);
    if (type == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(event);
        const bool backbutton = me->button() == Qt::BackButton;
        if (backbutton || me->button() == Qt::ForwardButton) {
            // trigger() does nothing on a disabled action, yet the press is consumed either way,
            // so a back button with nowhere to go does not reach the widget under the mouse.
            if (QAction* a = of_action(backbutton ? back : forward))
                a->trigger();
            return true;
        }
    } else {
        // A disabled command's key reaches the focus widget, which may read it as something else
        // (Alt+Up moving the tree's cursor, Alt+Right stepping tabs): it does nothing instead.
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        // Enabled actions are passed over because Qt's own shortcut handling runs them. With no
        // closable module, for example, Close Module is disabled and Ctrl+W stops here instead of
        // reaching an editor that has focus.
        for (const QAction* a : m_actions) {
            if (!a->isEnabled() && a->shortcuts().contains(pressed))
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zemexp
