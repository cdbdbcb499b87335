#include "explorersignals_p.h"

#include <zemexp/controller/n_explorer.h>
#include <zemexp/controller/explorerbusy_p.h>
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

explorersignals::explorersignals(n_explorer& explorer, const explorerparts& parts)
    : m_explorer(explorer), m_parts(parts)
{
}

void explorersignals::notify(std::function<void()> emission, bool last)
{
    (last ? m_pendinglast : m_pendingsignals).push_back(std::move(emission));
    announce();
}

bool explorersignals::settled() const
{
    return !m_parts.busy.busy() && !(m_parts.sheets && m_parts.sheets->of_areeventssuspended());
}

void explorersignals::announce()
{
    // Inside a selection, a call into module code or a quiet close the shell is not settled yet:
    // the end of that work announces (once, however many moments it held back).
    if (!settled()) {
        m_parts.busy.later([this] { announce(); }, "announce");
        return;
    }
    flush(m_pendingsignals);
    announcecurrent();
    announcehistory();
    flush(m_pendinglast);
}

void explorersignals::announcecurrent()
{
    const QPointer<u_explorer>& current = m_parts.current;
    if (m_announcedcurrent != current.data() || (m_announcedcurrent && !m_announcedguard)) {
        m_announcedcurrent = current.data();
        m_announcedguard = current;
        Q_EMIT m_explorer.currentmodulechanged(current);
    }
}

void explorersignals::announcehistory()
{
    QList<int> back;
    QList<int> forward;
    if (const n_explorer_navigator* nav = m_parts.nav.get()) {
        back = QList<int>(nav->of_getbacklist().begin(), nav->of_getbacklist().end());
        forward = QList<int>(nav->of_getforwardlist().begin(), nav->of_getforwardlist().end());
    }
    if (back != m_announcedback || forward != m_announcedforward) {
        m_announcedback = back;
        m_announcedforward = forward;
        Q_EMIT m_explorer.historychanged(back, forward);
    }
}

} // namespace zemexp
