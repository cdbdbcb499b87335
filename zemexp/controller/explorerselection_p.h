#pragma once

#include <zemexp/controller/explorerparts_p.h>

#include <QPointer>
#include <QString>

namespace zemexp {

enum class veto;
class explorerfront;
class explorersignals;
class moduleslots;
class moduletree;
class n_explorer;
class u_base_container;
class u_explorer;

/// The way from one module to another: a tree selection is asked of the tab limit and the module in
/// front, queued while another is processed, and turned into an opening and an activation; a tab
/// click becomes a tree selection (an orphan's tab an activation without one); after tabs closed
/// quietly the tree and the current module follow the tab in front.
class explorerselection {
public:
    /// `fromtab` is the controller's flag `ib_fromtabselection`.
    explorerselection(n_explorer& explorer, const explorerparts& parts, bool& fromtab, moduleslots& slots,
                      const moduletree& tree, explorerfront& front, explorersignals& announcer);

    /// The tree asks before its selection changes; the tree's answer.
    int changing(int newhandle);
    /// The tree's selection changed: the item's module is opened and activated.
    void changed(int oldhandle, int newhandle);
    /// The strip asks before its tab changes; the strip's answer.
    int tabchanging(int newindex);
    /// After tabs closed quietly: the tree and the current module follow the tab now in front.
    void followselectedtab();
    /// Follows the strip once the explorer is idle, as it then stands; asked for twice, once.
    void followwhenidle();

private:
    /// The tab limit and the current module's answer, before the tree's selection changes.
    veto selectionveto();
    /// A selection asked for while the explorer is busy: it runs once the outermost call is over.
    void queue(int handle);
    /// A tab clicked while the explorer is busy is selected once the outermost call is over.
    void waitfortab(u_base_container* page);
    /// The activation of a module reached through a tree selection.
    void activate(QPointer<u_explorer> module, const QString& label, int picture, int oldhandle, int newhandle);
    /// An orphan's tab was clicked: its module comes to the front with no item selected.
    veto showorphan(int slot);

    n_explorer& m_explorer;
    const explorerparts m_parts;
    bool& m_fromtab;
    moduleslots& m_slots;
    const moduletree& m_tree;
    explorerfront& m_front;
    explorersignals& m_announcer;
};

} // namespace zemexp
