#pragma once

#include <zemexp/core/modulecall_p.h>

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QObject;

namespace zemexp {

/// Whether one explorer is inside its own work: a tree selection being processed or a call into one
/// of its modules (which may run a dialog or any other nested event loop). Work that must not start
/// meanwhile waits here and is started once, in order, by the end of the outermost of those calls:
/// one posted call, never a repeated check.
class explorerbusy {
public:
    /// `owner` is the controller; the posted call goes with it.
    explicit explorerbusy(QObject& owner);
    explorerbusy(const explorerbusy&) = delete;
    explorerbusy& operator=(const explorerbusy&) = delete;

    /// Marks the explorer busy for its lifetime.
    class scope {
    public:
        explicit scope(explorerbusy& busy);
        ~scope();
        scope(const scope&) = delete;
        scope& operator=(const scope&) = delete;

    private:
        explorerbusy& m_busy;
    };

    [[nodiscard]] bool busy() const { return m_depth > 0; }

    /// A call into a module through the module-call boundary, the explorer busy meanwhile.
    template <class R, class F>
    R ask(const QObject* module, int node, const char* event, R fallback, F&& code)
    {
        const scope running(*this);
        return modulecall::of_ask(module, node, event, std::move(fallback), std::forward<F>(code));
    }
    /// The same for code without an answer; false when it threw.
    template <class F>
    bool run(const QObject* module, int node, const char* event, F&& code)
    {
        const scope running(*this);
        return modulecall::of_run(module, node, event, std::forward<F>(code));
    }
    /// Runs `work` now when the explorer is not busy, else once its outermost call has returned (from
    /// the event loop). Work with a `key` that is waiting already is not added a second time: it runs
    /// once, where it was first asked for. A `context` that is gone by then cancels the work.
    void whenidle(std::function<void()> work, const char* key = nullptr, QObject* context = nullptr);
    /// Only queues, even when idle: for work that must not run inside its caller.
    void later(std::function<void()> work, const char* key = nullptr, QObject* context = nullptr);

private:
    struct waiting {
        std::string key;
        QPointer<QObject> context;
        bool hascontext = false;
        std::function<void()> work;
    };
    void add(std::function<void()> work, const char* key, QObject* context);
    void post();
    void drain();

    QObject& m_owner;
    int m_depth = 0;
    bool m_posted = false;
    std::vector<waiting> m_waiting;
};

} // namespace zemexp
