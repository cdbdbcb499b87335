#include "explorerbusy_p.h"

#include <QMetaObject>
#include <QObject>

namespace zemexp {

explorerbusy::explorerbusy(QObject& owner) : m_owner(owner) {}

explorerbusy::scope::scope(explorerbusy& busy) : m_busy(busy)
{
    ++m_busy.m_depth;
}

explorerbusy::scope::~scope()
{
    if (--m_busy.m_depth == 0 && !m_busy.m_waiting.empty())
        m_busy.post();
}

void explorerbusy::whenidle(std::function<void()> work, const char* key, QObject* context)
{
    if (!busy() && m_waiting.empty()) {
        work();
        return;
    }
    later(std::move(work), key, context); // behind what waits already, so the order holds
}

void explorerbusy::later(std::function<void()> work, const char* key, QObject* context)
{
    add(std::move(work), key, context);
    if (!busy())
        post();
}

void explorerbusy::add(std::function<void()> work, const char* key, QObject* context)
{
    if (key) {
        for (const waiting& w : m_waiting) {
            if (w.key == key)
                return;
        }
    }
    m_waiting.push_back({key ? std::string(key) : std::string(), context, context != nullptr, std::move(work)});
}

void explorerbusy::post()
{
    if (m_posted)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(
        &m_owner, [this] { drain(); }, Qt::QueuedConnection);
}

void explorerbusy::drain()
{
    m_posted = false;
    // One piece at a time: a piece that runs module code makes the explorer busy again, and whatever
    // it leaves waiting is started by the end of that call.
    while (!busy() && !m_waiting.empty()) {
        waiting next = std::move(m_waiting.front());
        m_waiting.erase(m_waiting.begin());
        if (next.hascontext && !next.context)
            continue;
        next.work();
    }
}

} // namespace zemexp
