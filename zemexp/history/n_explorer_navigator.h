#pragma once

#include <zemexp/core/n_svc_base.h>
#include <zemexp/history/historypoint.h>

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace zemexp {

class u_svc_tv;

/// The Back/Forward history of one explorer's tree selections. Lists are nearest first; the current
/// item is in neither. A step never edits the lists itself: it marks what it asked for and selects
/// the target, and `of_selectionchanged` books the change when it comes back from the tree.
class ZEMEXP_EXPORT n_explorer_navigator : public n_svc_base {
    Q_OBJECT
public:
    static inline const QString nav_back = QStringLiteral("B");
    static inline const QString nav_forward = QStringLiteral("F");
    static inline const QString nav_jump = QStringLiteral("J");

    explicit n_explorer_navigator(QObject* parent = nullptr);
    ~n_explorer_navigator() override;

    /// Follows this tree from now on.
    void of_register(u_svc_tv* a_tv);
    /// The most entries the Back list keeps after an ordinary selection (not validated; applied at
    /// the next ordinary selection).
    void of_setmaxlist(int ai_max);
    [[nodiscard]] int of_getbackcount() const { return static_cast<int>(ii_back.size()); }
    [[nodiscard]] int of_getforwardcount() const { return static_cast<int>(ii_forward.size()); }
    [[nodiscard]] const std::vector<int>& of_getbacklist() const { return ii_back; }
    [[nodiscard]] const std::vector<int>& of_getforwardlist() const { return ii_forward; }
    /// The pending step's mark: "B", "F", "J", or "" when no step is pending.
    [[nodiscard]] QString of_getnav() const;
    [[nodiscard]] int of_getmaxlist() const { return maxlist; }

    /// One step back / forward.
    virtual void ke_back();
    virtual void ke_forward();
    /// Replaces both lists (item handles, nearest first), as a restored session had them; the Back
    /// and Forward lists are each cut to the limit. Any pending step is forgotten.
    void of_restorelists(std::vector<int> back, std::vector<int> forward);
    /// After the tree was rebuilt: replaces every entry by `map(entry)`, drops entries mapped to 0,
    /// then merges neighbours left equal and drops leading entries equal to `al_current` (a step to
    /// where the user already is would do nothing). Any pending step is forgotten.
    void of_maplists(const std::function<int(int)>& map, int al_current);
    /// The lists with the modules' points on their entries, and the entry the user is on.
    [[nodiscard]] std::vector<historyentry> of_getbackentries() const;
    [[nodiscard]] std::vector<historyentry> of_getforwardentries() const;
    [[nodiscard]] historyentry of_getcurrententry() const;
    /// Replaces both lists and the current entry, points and all (the Back list cut to the limit).
    /// Any pending step is forgotten.
    void of_restoreentries(std::vector<historyentry> back, std::vector<historyentry> forward, historyentry current);
    /// A module's point on the item `al_handle`, which is selected: booked as an ordinary selection
    /// of that item (the entry the user was on goes to the Back list, the Forward list is emptied, the
    /// limit applies) that carries the point. False, booking nothing, for no item or no tree.
    bool of_addpoint(int al_handle, std::shared_ptr<const historypoint> point);
    /// Books a completed change of the tree's selection. Neither list is left starting with the new
    /// item: a step there would go nowhere.
    void of_selectionchanged(int oldhandle, int newhandle);

    /// Pops up the Back / Forward history menu at the screen position (px, py).
    void of_popmenuback(int px, int py);
    void of_popmenuforward(int px, int py);
    void of_popmenu(const std::vector<int>& ai_items, int px, int py);
    /// Raised by the menu service when an entry is chosen; `as_data` is the entry's position ("1", …).
    /// The jump goes to that position while it still holds the item the entry showed, else to the
    /// item's first place in the list (the list changed while the menu was open); nowhere when the
    /// item is no longer listed.
    Q_INVOKABLE virtual void ke_menutrigger(const QString& as_data);

Q_SIGNALS:
    /// A step or a menu jump has been booked on the entry of item `handle` that carries a module's
    /// point: `state` is the point's state. A step from a point to its item's plain entry hands an
    /// empty state (the module's own start).
    void historypointreached(int handle, const QVariantMap& state);

protected:
    QPointer<u_svc_tv> itv;
    std::vector<int> ii_back;
    std::vector<int> ii_forward;
    int ii_jumpindex = 0;
    int maxlist = 9;
    /// The step a navigation asked for, booked when its selection comes back.
    enum class navstep { none, back, forward, jump };
    navstep nav = navstep::none;
    bool jump_back = false;

private:
    void step(navstep mark, const std::vector<int>& list); // kept for the library's exported symbols
    void stepto(navstep mark, const std::vector<historyentry>& list);
    void popmenu(const std::vector<historyentry>& items, int px, int py);
    /// The selection of `target` from the current entry was booked: hands its state on.
    void reached(const historyentry& from, const historyentry& target);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp
