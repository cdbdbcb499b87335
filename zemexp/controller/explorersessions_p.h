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
    void restorepending(u_explorer* module, double node);

    /// The window is closing (`of_cleanup`): until `endclosing`, each module that closes is kept
    /// with the state it gives after its close question. Nested calls count as one.
    void beginclosing();
    /// A module answered its close question with `answer`.
    void closeanswered(const u_explorer* module, int answer);
    /// The state as the close questions left it: the modules that closed, each with the state it
    /// gave after its question, less those that threw their changes away; the rest as when the
    /// closing began. nullopt from a nested call.
    std::optional<explorerstate> endclosing();

private:
    // What a restore opens: the modules in tab order, and their nodes.
    struct plan {
        std::vector<const explorerstate::module*> modules;
        QSet<double> nodes;
    };
    // What `of_cleanup` found open, and what became of it.
    struct closingrecord {
        explorerstate before;                     // the modules listed, without their own state
        std::vector<QPointer<u_explorer>> open;   // the module of each entry of `before.modules`
        std::vector<std::optional<QVariantMap>> closedwith; // the state each gave as it closed
        std::vector<bool> discarded;
    };

    [[nodiscard]] explorerstate gather(std::vector<QPointer<u_explorer>>* modules);
    void savemodules(explorerstate& st, std::vector<QPointer<u_explorer>>* modules);
    /// The module's own state, or none (one warning per module) when it could not be read back.
    QVariantMap savemodulestate(u_explorer* module);
    void recordclosing(const u_explorer* module, const QVariantMap& state);
    void savehistory(explorerstate& st) const;
    void saveexpansion(explorerstate& st) const;
    void savesplitter(explorerstate& st) const;

    [[nodiscard]] QHash<double, int> itemsof(const explorerstate& state) const;
    [[nodiscard]] bool opensasbefore(const explorerstate::module& m, const QHash<double, int>& handles) const;
    [[nodiscard]] plan planmodules(const explorerstate& state, const QHash<double, int>& handles,
                                   QStringList& notes) const;
    void makeway(const QSet<double>& plannednodes);
    std::vector<QPointer<u_explorer>> openplanned(const plan& p, const QHash<double, int>& handles,
                                                  QStringList& notes);
    void ordertabs(const std::vector<QPointer<u_explorer>>& opened);
    void restoreselection(const explorerstate& state, const QHash<double, int>& handles);
    [[nodiscard]] bool served(int item) const;
    void restorehistory(const explorerstate& state, const QHash<double, int>& handles);
    void restoreexpansion(const explorerstate& state, const QHash<double, int>& handles);
    void restoresplitter(const explorerstate& state);
    void restoreclosed(const explorerstate& state, const QHash<double, int>& handles, QStringList& notes);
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
    std::optional<closingrecord> m_closing;
    int m_closingdepth = 0;
    QSet<QString> m_warnedstate; // modules warned about a state that cannot be saved
};

} // namespace zemexp
