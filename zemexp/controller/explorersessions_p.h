#pragma once

#include <zemexp/controller/explorerparts_p.h>
#include <zemexp/controller/explorerstate.h>

#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

class QMenu;

namespace zemexp {

class expansiontracker;
class explorerfront;
class explorerselection;
class moduleslots;
class moduletree;
class n_explorer;
class u_explorer;

/// The window's state saved and restored by node id, never by item handle, because the table may
/// change between a save and a restore; and the recently closed modules, reopened with their state.
class explorersessions {
public:
    /// `fromtab` is the controller's flag `ib_fromtabselection`.
    explorersessions(n_explorer& explorer, const explorerparts& parts, bool& fromtab, moduleslots& slots,
                     const moduletree& tree, const expansiontracker& expansion, explorerselection& selection,
                     explorerfront& front);

    [[nodiscard]] explorerstate state();
    /// Applies `state`; `notes` are problems found while reading it. 1, 0 partly, −1 not applied.
    int restore(const explorerstate& state, QStringList notes, QString* problem);

    /// Recently closed modules, most recent first.
    [[nodiscard]] const std::vector<explorerstate::module>& closed() const { return m_closed; }
    /// A module's tab is closing: it goes to the top of the recently closed list.
    void rememberclosed(u_explorer* module);
    /// Reopens closed module `index` (1 = the most recent) through a tree selection. 1, or −1.
    int reopen(int index);
    void addrecentlyclosedmenu(QMenu* menu);
    /// The module opened for `node` gets the state handed over for that node, once.
    void restorepending(u_explorer* module, int node);

private:
    // What a restore opens: the modules in tab order, and their nodes.
    struct plan {
        std::vector<const explorerstate::module*> modules;
        QSet<int> nodes;
    };

    void savemodules(explorerstate& st);
    void savehistory(explorerstate& st) const;
    void saveexpansion(explorerstate& st) const;
    void savesplitter(explorerstate& st) const;

    [[nodiscard]] QHash<int, int> itemsof(const explorerstate& state) const;
    [[nodiscard]] plan planmodules(const explorerstate& state, const QHash<int, int>& handles, QStringList& notes) const;
    void makeway(const QSet<int>& plannednodes);
    std::vector<QPointer<u_explorer>> openplanned(const plan& p, const QHash<int, int>& handles, QStringList& notes);
    void ordertabs(const std::vector<QPointer<u_explorer>>& opened);
    void restoreselection(const explorerstate& state, const QHash<int, int>& handles);
    [[nodiscard]] bool served(int item) const;
    void restorehistory(const explorerstate& state, const QHash<int, int>& handles);
    void restoreexpansion(const explorerstate& state, const QHash<int, int>& handles);
    void restoresplitter(const explorerstate& state);
    void trimclosed();
    void forget(const explorerstate::module& entry);

    n_explorer& m_explorer;
    const explorerparts m_parts;
    bool& m_fromtab;
    moduleslots& m_slots;
    const moduletree& m_tree;
    const expansiontracker& m_expansion;
    explorerselection& m_selection;
    explorerfront& m_front;
    std::vector<explorerstate::module> m_closed;
    std::optional<explorerstate::module> m_pendingstate; // handed to the module opened for its node
    bool m_restoring = false;
};

} // namespace zemexp
