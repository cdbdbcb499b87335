#pragma once

#include <zemexp/controller/str_module.h>
#include <zemexp/modules/cmode.h>

#include <QPointer>

#include <vector>

class QObject;

namespace zemexp {

class moduletree;
class u_explorer;
class u_sheets_explorer;
class u_tv_explorer;
struct openrequest;

/// The open-module list: which slot holds which module, through which item it was last reached and
/// in which mode; and the edit marker those modes put on the items. Slots are 1-based.
class moduleslots {
public:
    /// `list`, `tree` and `sheets` are the controller's members (`istr_modules`, `itv`, `iuo_sheets`).
    moduleslots(std::vector<str_module>& list, const QPointer<u_tv_explorer>& tree,
                const QPointer<u_sheets_explorer>& sheets, const moduletree& table);

    [[nodiscard]] int count() const { return static_cast<int>(m_list.size()); }
    str_module& at(int n) { return m_list[static_cast<size_t>(n - 1)]; }
    [[nodiscard]] const str_module& at(int n) const { return m_list[static_cast<size_t>(n - 1)]; }
    /// Slot `n`; nullptr outside the list.
    [[nodiscard]] const str_module* get(int n) const;

    /// The slot holding the live module `o`; −1 when none.
    [[nodiscard]] int indexof(const QObject* o) const;
    /// The first slot holding `m`, live or closed (a closed module stays until its slot is reused); 0 when none.
    [[nodiscard]] int holding(const u_explorer* m) const;
    /// First free slot, or one past the last.
    [[nodiscard]] int available() const;
    /// The slot of the open module the request reaches: a single-instance module of its class, or the
    /// module of its class and label; 0 when none.
    [[nodiscard]] int find(const openrequest& r) const;
    /// Records the module opened for `r` in a free slot; its number.
    int record(const openrequest& r, u_explorer* m);
    /// The live module last reached through `item`; nullptr when none.
    [[nodiscard]] u_explorer* moduleofitem(int item) const;
    /// The node slot `n`'s module is saved under: the node of the row it was opened from.
    [[nodiscard]] double openingnode(int n) const;
    /// The node slot `n`'s module is saved under, so that a restored window shows it where the user
    /// left it: a single-instance module under its opening row while that row still names its
    /// class, any other module under the item it stands on; the opening node for an orphan.
    [[nodiscard]] double savednode(int n) const;

    /// Binds slot `n`'s module to `item` of a rebuilt tree: the marker follows the item, the tab
    /// text a new label of the row the module is named after (its item's; a single-instance
    /// module's is the row it was opened from). A module whose item is gone or names another class
    /// now becomes an orphan, reached only through its tab.
    void rebind(int n, int item);

    /// Records slot `n`'s mode and shows it on its item; true when the mode changed.
    bool setmode(int n, cmode mode);
    /// Shows the marker and the cut look on `item` (or takes them away).
    void showmark(int item, bool marked);
    /// True when a live module shown through the item is in a mode that marks it.
    [[nodiscard]] bool marked(int item) const;
    /// Slots whose module is gone lose their mode, and their items the marker.
    void unmarkvanished();
    /// The items of the closed module `m` lose the marker; its slots keep it until they are reused.
    void unmarkclosed(const u_explorer* m);

private:
    /// The item whose row names slot `n`'s single-instance module; 0 when that row is gone.
    [[nodiscard]] int namingitem(int n) const;
    /// Slot `n`'s module takes a new label of `item` as its name and tab text.
    void rename(int n, int item);

    std::vector<str_module>& m_list;
    const QPointer<u_tv_explorer>& m_tree;
    const QPointer<u_sheets_explorer>& m_sheets;
    const moduletree& m_table;
};

} // namespace zemexp
