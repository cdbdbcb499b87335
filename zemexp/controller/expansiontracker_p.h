#pragma once

#include <QHash>
#include <QMetaObject>
#include <QPointer>

#include <vector>

class QObject;

namespace zemexp {

class u_tv_explorer;

/// The items whose expansion the user changed away from the module table's, as the tree reports
/// it: a saved state reads them here instead of asking the view about every item.
class expansiontracker {
public:
    /// `tree` is the controller's member `itv`; `context` the object the connections live in.
    expansiontracker(QObject& context, const QPointer<u_tv_explorer>& tree);
    ~expansiontracker();
    expansiontracker(const expansiontracker&) = delete;
    expansiontracker& operator=(const expansiontracker&) = delete;

    /// Follows the registered tree from now on, starting from no changes.
    void track();
    /// Item handle -> expanded, for the items that differ from the table.
    [[nodiscard]] const QHash<int, bool>& changes() const { return m_changes; }

private:
    void disconnectall();

    QObject& m_context;
    const QPointer<u_tv_explorer>& m_tree;
    QHash<int, bool> m_changes;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace zemexp
