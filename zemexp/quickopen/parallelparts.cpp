#include "parallelparts_p.h"

#include <QThread>

#include <algorithm>

namespace zemexp {

parallelparts::parallelparts()
{
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, maxhelpers));
    m_pool.setExpiryTimeout(60000); // typing pauses are short: keep the threads between keys
}

parallelparts::~parallelparts()
{
    m_pool.waitForDone();
}

void parallelparts::work(job& j)
{
    for (int i = j.next.fetch_add(1); i < j.count; i = j.next.fetch_add(1)) {
        j.part(i);
        if (j.done.fetch_add(1) + 1 == j.count)
            j.done.notify_all();
    }
}

void parallelparts::run(int count, const std::function<void(int)>& part)
{
    if (count <= 0)
        return;
    if (count == 1) {
        part(0);
        return;
    }
    // Shared: a helper the pool starts late finds no part left but still reads the job.
    auto j = std::make_shared<job>();
    j->part = part;
    j->count = count;
    const int helpers = std::min(count - 1, m_pool.maxThreadCount());
    for (int h = 0; h < helpers; ++h)
        m_pool.start([j] { work(*j); });
    work(*j);
    for (int seen = j->done.load(); seen < count; seen = j->done.load())
        j->done.wait(seen);
}

} // namespace zemexp
