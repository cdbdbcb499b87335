#pragma once

#include <zemexp/zemexp_export.h>

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <exception>
#include <type_traits>
#include <utility>

namespace zemexp {

/// The one boundary where the shell runs module code (the host's): nothing the code throws reaches
/// the shell or Qt's event loop. An exception is reported once with qCritical, naming the module's
/// class (the name it was made under by the module registry, which is the name the module table
/// asked for), its node and the event, and the call gives the caller's fallback answer. Whether module
/// code is running is each explorer's own business (its calls go through explorerbusy).
class ZEMEXP_EXPORT modulecall {
public:
    /// Runs `code` and returns its answer, or `fallback` when it threw. `node` −1: not known yet.
    template <class R, class F>
    static R of_ask(const QObject* module, int node, const char* event, R fallback, F&& code)
    {
        // Read first: the code may delete the module.
        const QByteArray classname = classof(module);
        const double known = nodeof(module, node);
        const inside running(module);
        return of_askas(classname, known, event, std::move(fallback), std::forward<F>(code));
    }

    /// The same for code that has no module object yet (a factory), named by its class.
    template <class R, class F>
    static R of_askas(const QByteArray& classname, double node, const char* event, R fallback, F&& code)
    {
        try {
            return std::forward<F>(code)();
        } catch (const std::exception& e) {
            report(classname, node, event, e.what());
        } catch (...) {
            report(classname, node, event, "an exception that is not a std::exception");
        }
        return fallback;
    }

    /// Deletes a module once none of its events runs any more: at once (deleteLater) when none
    /// does, else when the outermost returns. A module asking the user from an event runs a nested
    /// event loop, which would carry out a plain deleteLater while the module's code (and the dialog
    /// it owns on its stack) is still running.
    static void of_deletelater(QObject* module);

    /// Reports name `module` as `as_classname` from now on, for its lifetime (the registry names
    /// what it makes: a class without Q_OBJECT would otherwise be named by its base).
    static void of_nameas(QObject* module, const QString& as_classname);

    /// Reports name `module`'s node as `node` from now on, for its lifetime: events raised where the
    /// node is not at hand (the strip's ke_postopen) still say which node the module serves, and an
    /// id beyond `int` is told exactly.
    static void of_nodeas(QObject* module, double node);

    /// Runs `code`; false when it threw.
    template <class F>
    static bool of_run(const QObject* module, int node, const char* event, F&& code)
    {
        return of_ask(module, node, event, false, [&] {
            std::forward<F>(code)();
            return true;
        });
    }

    /// Counts a module's calls through this boundary for its lifetime. Also for a module's own
    /// event that calls into the shell (a key or a double-click its list handles): what the shell
    /// runs may ask the user, and a close meanwhile must not delete the module under that event.
    class ZEMEXP_EXPORT inside {
    public:
        explicit inside(const QObject* module);
        ~inside();
        inside(const inside&) = delete;
        inside& operator=(const inside&) = delete;

    private:
        const QObject* m_module;
        QPointer<QObject> m_alive;
    };

private:
    static QByteArray classof(const QObject* module);
    static double nodeof(const QObject* module, int node);
    static void report(const QByteArray& classname, double node, const char* event, const char* what);
};

} // namespace zemexp
