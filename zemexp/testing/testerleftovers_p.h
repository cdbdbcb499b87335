#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

class QObject;
class QTimer;
class QWidget;

namespace zemexp {

/// What exists before a module opens, to find what it left behind once it closed: top-level
/// widgets, running QTimers reachable from the application, the top-level widgets and the given
/// objects, and the connections to the given objects' signals (counted with `QObject::receivers`).
/// A timer without any parent, or a connection to an object not given, is out of its sight.
class testerleftovers {
public:
    /// Takes the snapshot now; `watched` are the objects whose signals are counted.
    explicit testerleftovers(const std::vector<QObject*>& watched);

    /// One line per thing that exists now and did not at the snapshot; empty when none.
    [[nodiscard]] QStringList of_topwidgets() const;
    [[nodiscard]] QStringList of_timers() const;
    [[nodiscard]] QStringList of_connections() const;

    /// The running timers that are children of `object` (a module that was not deleted keeps them).
    [[nodiscard]] static QStringList of_runningtimers(const QObject* object);

private:
    [[nodiscard]] static QList<QTimer*> timers(const std::vector<QObject*>& watched);
    [[nodiscard]] static QHash<QString, int> connections(const std::vector<QObject*>& watched);
    template <class T>
    [[nodiscard]] static bool known(const QList<QPointer<T>>& snapshot, const T* object)
    {
        return std::any_of(snapshot.begin(), snapshot.end(), [object](const QPointer<T>& p) { return p == object; });
    }

    std::vector<QPointer<QObject>> m_watched;
    // Guarded: a new object may take the address of one deleted since the snapshot.
    QList<QPointer<QWidget>> m_topwidgets;
    QList<QPointer<QTimer>> m_timers;
    QHash<QString, int> m_connections;
};

} // namespace zemexp
