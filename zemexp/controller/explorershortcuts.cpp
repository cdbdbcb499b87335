/*
 * Turns keys and the mouse's back and forward buttons into explorer actions. Keys arrive through
 * shortcuts parented to the anchor widget, mouse presses through an event filter on the whole
 * application, and both end in the same small action methods. Back, forward, up and close pass a
 * button id to the explorer's toolbar handler, so they take the route of a toolbar click.
 * `of_setenabled` has to switch both sources, since the filter does not go through a shortcut.
 */
#include "explorershortcuts.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>

#include <QApplication>
#include <QMouseEvent>
#include <QShortcut>

namespace zemexp {

explorershortcuts::explorershortcuts(n_explorer* explorer, QWidget* anchor) : m_explorer(explorer), m_anchor(anchor)
{
    add(QKeySequence(Qt::ALT | Qt::Key_Left), &explorershortcuts::back);
    add(QKeySequence(Qt::ALT | Qt::Key_Right), &explorershortcuts::forward);
    add(QKeySequence(Qt::ALT | Qt::Key_Up), &explorershortcuts::up);
    add(QKeySequence(Qt::CTRL | Qt::Key_W), &explorershortcuts::closemodule);
    add(QKeySequence(Qt::CTRL | Qt::Key_Tab), &explorershortcuts::nexttab);
    add(QKeySequence(Qt::CTRL | Qt::Key_PageDown), &explorershortcuts::nexttab);
    // Qt usually reports Shift+Tab as Backtab, but not in every case, so both forms lead to the
    // previous tab.
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), &explorershortcuts::previoustab);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), &explorershortcuts::previoustab);
    add(QKeySequence(Qt::CTRL | Qt::Key_PageUp), &explorershortcuts::previoustab);
    add(QKeySequence(Qt::Key_F6), &explorershortcuts::focusnext);
    add(QKeySequence(Qt::SHIFT | Qt::Key_F6), &explorershortcuts::focusprevious);
    // A press is delivered to the child widget under the cursor, so a filter on the anchor alone
    // would miss presses over its children.
    qApp->installEventFilter(this);
}

explorershortcuts::~explorershortcuts()
{
    // The anchor may outlive this object, and its shortcuts would then go on claiming their keys.
    for (const auto& s : m_shortcuts)
        delete s.data(); // owned by the anchor; gone already if the anchor went first
}

// The sequences repeat those registered in the constructor, so change both together. Any other
// button id gives an empty string.
QString explorershortcuts::of_hint(const QString& as_buttonid)
{
    if (as_buttonid == n_explorer::back_button)
        return QKeySequence(Qt::ALT | Qt::Key_Left).toString(QKeySequence::NativeText);
    if (as_buttonid == n_explorer::forward_button)
        return QKeySequence(Qt::ALT | Qt::Key_Right).toString(QKeySequence::NativeText);
    if (as_buttonid == n_explorer::up_button)
        return QKeySequence(Qt::ALT | Qt::Key_Up).toString(QKeySequence::NativeText);
    if (as_buttonid == n_explorer::close_button)
        return QKeySequence(Qt::CTRL | Qt::Key_W).toString(QKeySequence::NativeText);
    return {};
}

void explorershortcuts::add(const QKeySequence& keys, void (explorershortcuts::*action)())
{
    if (!m_anchor)
        return;
    // With window scope the key works whichever child of the anchor's window has the focus.
    auto* s = new QShortcut(keys, m_anchor, nullptr, nullptr, Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, action);
    m_shortcuts.emplace_back(s);
}

void explorershortcuts::of_setenabled(bool on)
{
    m_enabled = on;
    for (const auto& s : m_shortcuts) {
        if (s)
            s->setEnabled(on);
    }
}

bool explorershortcuts::eventFilter(QObject* watched, QEvent* event)
{
    // The type tests come first because they make the two static casts below valid.
    if (m_enabled && event->type() == QEvent::MouseButtonPress && m_anchor && watched->isWidgetType()) {
        const auto* me = static_cast<QMouseEvent*>(event);
        const bool backbutton = me->button() == Qt::BackButton;
        // Presses in other top-level windows, such as dialogs, pass through untouched.
        if ((backbutton || me->button() == Qt::ForwardButton) &&
            static_cast<QWidget*>(watched)->window() == m_anchor->window()) {
            if (backbutton)
                back();
            else
                forward();
            // Consuming the press keeps it from the widget and from travelling on to its parents,
            // where this filter would navigate again.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void explorershortcuts::back()
{
    if (m_explorer)
        m_explorer->ke_toolbar_buttonclicked(n_explorer::back_button, {}, {});
}

void explorershortcuts::forward()
{
    if (m_explorer)
        m_explorer->ke_toolbar_buttonclicked(n_explorer::forward_button, {}, {});
}

void explorershortcuts::up()
{
    if (m_explorer)
        m_explorer->ke_toolbar_buttonclicked(n_explorer::up_button, {}, {});
}

void explorershortcuts::closemodule()
{
    // The same as the Close Module button, which is disabled while the module may not be closed.
    if (m_explorer && m_explorer->ke_canclosemodule())
        m_explorer->ke_toolbar_buttonclicked(n_explorer::close_button, {}, {});
}

// `step` is 1 for the next tab and -1 for the previous one; without an explorer or its sheets
// nothing happens.
void explorershortcuts::steptab(int step)
{
    if (u_sheets_explorer* sheets = m_explorer ? m_explorer->of_getexplorersheets() : nullptr)
        sheets->of_steptab(step); // asks, like a click on the tab
}

void explorershortcuts::nexttab() { steptab(1); }
void explorershortcuts::previoustab() { steptab(-1); }

void explorershortcuts::focusnext()
{
    if (m_explorer)
        m_explorer->of_cyclefocus(true);
}

void explorershortcuts::focusprevious()
{
    if (m_explorer)
        m_explorer->of_cyclefocus(false);
}

} // namespace zemexp
