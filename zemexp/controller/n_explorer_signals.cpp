#include "n_explorer.h"

#include <zemexp/core/veto_p.h>
#include <zemexp/core/modulecall_p.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>

namespace zemexp {

namespace {

// A listener may call back in and add more; each emission is taken off the list first.
void flush(std::vector<std::function<void()>>& pending)
{
    while (!pending.empty()) {
        const std::function<void()> emission = std::move(pending.front());
        pending.erase(pending.begin());
        emission();
    }
}

} // namespace

void n_explorer::notify(std::function<void()> emission, bool last)
{
    (last ? m_pendinglast : m_pendingsignals).push_back(std::move(emission));
    announce();
}

void n_explorer::announce()
{
    // Inside a selection, a call into module code or a quiet close the shell is not settled yet:
    // the end of that work announces, and a posted call makes sure nothing waits for ever.
    if (m_selecting > 0 || modulecall::of_isrunning() || (iuo_sheets && iuo_sheets->of_areeventssuspended())) {
        if (!m_announcequeued) {
            m_announcequeued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_announcequeued = false;
                    announce();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    flush(m_pendingsignals);
    if (m_announcedcurrent != iuo_current_explorer.data() || (m_announcedcurrent && !m_announcedguard)) {
        m_announcedcurrent = iuo_current_explorer.data();
        m_announcedguard = iuo_current_explorer;
        Q_EMIT currentmodulechanged(iuo_current_explorer);
    }
    QList<int> back;
    QList<int> forward;
    if (inv_nav) {
        back = QList<int>(inv_nav->of_getbacklist().begin(), inv_nav->of_getbacklist().end());
        forward = QList<int>(inv_nav->of_getforwardlist().begin(), inv_nav->of_getforwardlist().end());
    }
    if (back != m_announcedback || forward != m_announcedforward) {
        m_announcedback = back;
        m_announcedforward = forward;
        Q_EMIT historychanged(back, forward);
    }
    flush(m_pendinglast);
}

} // namespace zemexp
