#include "explorerquickopen_p.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/quickopen/quickopenpopup_p.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

#include <QApplication>
#include <QLineEdit>

namespace zemexp {

explorerquickopen::explorerquickopen(n_explorer* explorer, QWidget* anchor) : m_explorer(explorer), m_anchor(anchor) {}

explorerquickopen::~explorerquickopen()
{
    delete m_popup.data(); // owned by the anchor; gone already if the anchor went first
}

int explorerquickopen::of_open()
{
    // A module's modal dialog owns the keyboard; the palette waits until it is answered.
    if (!m_explorer || !m_anchor || QApplication::activeModalWidget())
        return -1;
    u_tv_explorer* tree = m_explorer->of_getexplorertreeview();
    if (m_popup && m_popup->of_tree() != tree)
        delete m_popup.data(); // another tree was registered since
    if (!m_popup) {
        m_popup = new quickopenpopup(tree, m_anchor);
        m_popup->of_setmarker(n_explorer::marker);
        m_popup->of_setrecent([this]() -> std::vector<int> {
            const n_explorer_navigator* nav = m_explorer ? m_explorer->of_getnavigator() : nullptr;
            return nav ? nav->of_getbacklist() : std::vector<int>{};
        });
        m_popup->of_setrefusal([this] {
            const u_sheets_explorer* sheets = m_explorer ? m_explorer->of_getexplorersheets() : nullptr;
            if (sheets && sheets->of_gettabcount() >= sheets->maxtabs())
                return tr("There are too many open modules.");
            return tr("The current module cannot be left right now.");
        });
        connect(m_popup, &quickopenpopup::chosen, this, &explorerquickopen::chosen);
    }
    if (m_popup->of_isopen()) {
        m_popup->of_edit()->selectAll();
        m_popup->of_edit()->setFocus(Qt::ShortcutFocusReason);
        return 1;
    }
    m_popup->of_open();
    return 1;
}

void explorerquickopen::chosen()
{
    // The user went to a module: it gets the keyboard, as after a click and F6.
    if (m_explorer)
        m_explorer->of_focuscurrentmodule();
}

} // namespace zemexp
