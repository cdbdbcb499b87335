#pragma once

#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace zemexp {

/// Runs numbered parts of one job on a few pool threads and on the calling thread, which takes
/// parts too and returns once every part is done. The calling thread never waits for a thread
/// that has not started: on a busy machine it does the parts nobody took itself, so a job costs at
/// most about what it would alone.
class parallelparts {
public:
    /// Threads beside the caller at most.
    static constexpr int maxhelpers = 7;

    parallelparts();
    ~parallelparts();
    parallelparts(const parallelparts&) = delete;
    parallelparts& operator=(const parallelparts&) = delete;

    /// Calls `part(i)` for every i in [0, count), each once, on any of the threads.
    void run(int count, const std::function<void(int)>& part);

private:
    struct job {
        std::function<void(int)> part;
        int count = 0;
        std::atomic<int> next{0};
        std::atomic<int> done{0};
    };
    static void work(job& j);

    QThreadPool m_pool;
};

} // namespace zemexp
