#include "n_explorer_navigator.h"

#include <zemexp/framework/n_imagelist.h>
#include <zemexp/framework/n_svc_menu.h>
#include <zemexp/framework/n_svc_mgr.h>
#include <zemexp/framework/str_menuitem.h>
#include <zemexp/framework/treeviewitem.h>
#include <zemexp/framework/u_svc_tv.h>

#include <algorithm>

namespace zemexp {

using pointlist = std::vector<std::shared_ptr<const historypoint>>;

struct n_explorer_navigator::Private {
    std::vector<historyentry> menuitems; // the entries the open menu shows
    // The points on the entries of ii_back and ii_forward, place by place (null: a plain entry).
    pointlist backpoints;
    pointlist forwardpoints;
    historyentry current; // the entry the user is on

    static std::vector<historyentry> zip(const std::vector<int>& list, pointlist& points)
    {
        points.resize(list.size()); // a subclass may have edited the handles alone
        std::vector<historyentry> entries;
        entries.reserve(list.size());
        for (size_t n = 0; n < list.size(); ++n)
            entries.push_back({list[n], points[n]});
        return entries;
    }
    static void unzip(const std::vector<historyentry>& entries, std::vector<int>& list, pointlist& points)
    {
        list.clear();
        points.clear();
        for (const historyentry& e : entries) {
            list.push_back(e.handle);
            points.push_back(e.point);
        }
    }
};

n_explorer_navigator::n_explorer_navigator(QObject* parent) : n_svc_base(parent), d(std::make_unique<Private>()) {}
n_explorer_navigator::~n_explorer_navigator() = default;

void n_explorer_navigator::of_register(u_svc_tv* a_tv)
{
    itv = a_tv;
}

void n_explorer_navigator::of_setmaxlist(int ai_max)
{
    maxlist = ai_max;
}

QString n_explorer_navigator::of_getnav() const
{
    switch (nav) {
    case navstep::back: return nav_back;
    case navstep::forward: return nav_forward;
    case navstep::jump: return nav_jump;
    case navstep::none: break;
    }
    return QString();
}

std::vector<historyentry> n_explorer_navigator::of_getbackentries() const
{
    return Private::zip(ii_back, d->backpoints);
}

std::vector<historyentry> n_explorer_navigator::of_getforwardentries() const
{
    return Private::zip(ii_forward, d->forwardpoints);
}

historyentry n_explorer_navigator::of_getcurrententry() const
{
    return d->current;
}

void n_explorer_navigator::step(navstep mark, const std::vector<int>& list)
{
    std::vector<historyentry> entries;
    entries.reserve(list.size());
    for (const int h : list)
        entries.push_back({h, nullptr});
    stepto(mark, entries);
}

void n_explorer_navigator::stepto(navstep mark, const std::vector<historyentry>& list)
{
    const historyentry from = d->current;
    const historyentry target = list.empty() ? historyentry() : list.front();
    // The mark is set before asking: the booking arrives inside selectitem.
    nav = mark;
    if (target.handle != 0 && itv) {
        if (target.handle == itv->of_selecteditem() && target.handle == from.handle && (target.point || from.point)) {
            // Another place on the item the user is on: the tree has no selection to report.
            of_selectionchanged(target.handle, target.handle);
        } else {
            itv->selectitem(target.handle);
        }
    }
    // No selection came back (empty list, refused, item gone): the mark must not outlive the step,
    // or the user's next ordinary selection would be booked as this step.
    if (nav == mark)
        nav = navstep::none;
    else
        reached(from, target);
}

void n_explorer_navigator::reached(const historyentry& from, const historyentry& target)
{
    if (!(d->current == target))
        return;
    if (target.point)
        Q_EMIT historypointreached(target.handle, target.point->state);
    else if (from.point && from.handle == target.handle)
        Q_EMIT historypointreached(target.handle, QVariantMap());
}

void n_explorer_navigator::of_restorelists(std::vector<int> back, std::vector<int> forward)
{
    ii_back = std::move(back);
    ii_forward = std::move(forward);
    d->backpoints.assign(ii_back.size(), nullptr);
    d->forwardpoints.assign(ii_forward.size(), nullptr);
    d->current.point.reset();
    // Both lists obey the limit: a restored list is never longer than a walk could make it.
    const auto limit = static_cast<size_t>(std::max(maxlist, 0));
    for (auto [list, points] : {std::pair{&ii_back, &d->backpoints}, std::pair{&ii_forward, &d->forwardpoints}}) {
        if (list->size() > limit) {
            list->resize(limit);
            points->resize(limit);
        }
    }
    nav = navstep::none;
}

void n_explorer_navigator::of_restoreentries(std::vector<historyentry> back, std::vector<historyentry> forward,
                                             historyentry current)
{
    const auto limit = static_cast<size_t>(std::max(maxlist, 0));
    for (std::vector<historyentry>* list : {&back, &forward}) {
        if (list->size() > limit)
            list->resize(limit);
    }
    Private::unzip(back, ii_back, d->backpoints);
    Private::unzip(forward, ii_forward, d->forwardpoints);
    d->current = std::move(current);
    nav = navstep::none;
}

void n_explorer_navigator::ke_back()
{
    stepto(navstep::back, of_getbackentries());
}

void n_explorer_navigator::ke_forward()
{
    stepto(navstep::forward, of_getforwardentries());
}

bool n_explorer_navigator::of_addpoint(int al_handle, std::shared_ptr<const historypoint> point)
{
    if (!itv || al_handle < 1 || !point)
        return false;
    std::vector<historyentry> back = of_getbackentries();
    back.insert(back.begin(), {al_handle, d->current.handle == al_handle ? d->current.point : nullptr});
    if (static_cast<int>(back.size()) > std::max(maxlist, 0))
        back.resize(static_cast<size_t>(std::max(maxlist, 0)));
    Private::unzip(back, ii_back, d->backpoints);
    ii_forward.clear();
    d->forwardpoints.clear();
    d->current = {al_handle, std::move(point)};
    return true;
}

void n_explorer_navigator::of_selectionchanged(int oldhandle, int newhandle)
{
    if (!itv)
        return;
    treeviewitem olditem;
    const bool bookable = oldhandle >= 1 && itv->getitem(oldhandle, olditem) == 1;
    const historyentry old{olditem.ItemHandle, d->current.handle == oldhandle ? d->current.point : nullptr};
    std::vector<historyentry> back = of_getbackentries();
    std::vector<historyentry> forward = of_getforwardentries();
    historyentry reached{newhandle, nullptr};

    if (nav == navstep::back || nav == navstep::forward) {
        std::vector<historyentry>& from = nav == navstep::back ? back : forward;
        std::vector<historyentry>& to = nav == navstep::back ? forward : back;
        if (!from.empty() && from.front().handle == newhandle)
            reached = from.front();
        if (bookable)
            to.insert(to.begin(), old);
        if (!from.empty())
            from.erase(from.begin());
    } else if (nav == navstep::jump) {
        std::vector<historyentry>& from = jump_back ? back : forward;
        std::vector<historyentry>& to = jump_back ? forward : back;
        const auto k = static_cast<size_t>(std::clamp(ii_jumpindex, 1, std::max<int>(1, static_cast<int>(from.size()))));
        if (k <= from.size() && from[k - 1].handle == newhandle)
            reached = from[k - 1];
        std::vector<historyentry> newto;
        newto.reserve(to.size() + k);
        for (size_t i = std::min(k, from.size()); i-- > 1;)
            newto.push_back(from[i - 1]);
        if (bookable)
            newto.push_back(old);
        newto.insert(newto.end(), to.begin(), to.end());
        to = std::move(newto);
        from.erase(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(std::min(k, from.size())));
    } else {
        // A new navigation drops the Forward list, also when it starts from no item (nothing open,
        // or an orphaned module in front).
        if (bookable)
            back.insert(back.begin(), old);
        forward.clear();
        if (static_cast<int>(back.size()) > std::max(maxlist, 0))
            back.resize(static_cast<size_t>(std::max(maxlist, 0)));
    }
    // A step to where the user is would go nowhere. It comes about when a selection starts from no
    // item (the last module was closed, an orphan was in front) and lands on the nearest entry.
    // Another point on the same item is somewhere else and stays.
    for (std::vector<historyentry>* list : {&back, &forward}) {
        const auto live = std::find_if(list->begin(), list->end(), [&](const historyentry& e) { return !(e == reached); });
        list->erase(list->begin(), live);
    }
    Private::unzip(back, ii_back, d->backpoints);
    Private::unzip(forward, ii_forward, d->forwardpoints);
    d->current = std::move(reached);
    nav = navstep::none;
}

void n_explorer_navigator::of_maplists(const std::function<int(int)>& map, int al_current)
{
    historyentry current{al_current, nullptr};
    if (d->current.point && d->current.handle > 0 && map(d->current.handle) == al_current)
        current.point = d->current.point;
    for (auto [list, points] : {std::pair{&ii_back, &d->backpoints}, std::pair{&ii_forward, &d->forwardpoints}}) {
        std::vector<historyentry> mapped;
        mapped.reserve(list->size());
        for (historyentry e : Private::zip(*list, *points)) {
            e.handle = map(e.handle);
            const historyentry& previous = mapped.empty() ? current : mapped.back();
            if (e.handle > 0 && !(e == previous))
                mapped.push_back(std::move(e));
        }
        Private::unzip(mapped, *list, *points);
    }
    d->current = std::move(current);
    nav = navstep::none;
}

void n_explorer_navigator::of_popmenuback(int px, int py)
{
    jump_back = true;
    popmenu(of_getbackentries(), px, py);
}

void n_explorer_navigator::of_popmenuforward(int px, int py)
{
    jump_back = false;
    popmenu(of_getforwardentries(), px, py);
}

void n_explorer_navigator::of_popmenu(const std::vector<int>& ai_items, int px, int py)
{
    std::vector<historyentry> items;
    items.reserve(ai_items.size());
    for (const int h : ai_items)
        items.push_back({h, nullptr});
    popmenu(items, px, py);
}

void n_explorer_navigator::popmenu(const std::vector<historyentry>& items, int px, int py)
{
    if (items.empty())
        return;
    n_svc_mgr mgr;
    n_svc_menu* menu = nullptr;
    if (mgr.of_loadsvc(menu, QStringLiteral("n_svc_menu")) != 1)
        return;
    std::vector<str_menuitem> entries;
    entries.reserve(items.size());
    const n_imagelist* pictures = itv ? itv->imagelist() : nullptr;
    d->menuitems = items;
    for (size_t n = 0; n < items.size(); ++n) {
        // A fresh record per entry: an item the tree cannot find gets an empty caption, never the
        // caption of the entry before it.
        treeviewitem item;
        if (itv)
            itv->getitem(items[n].handle, item);
        str_menuitem entry;
        entry.subscriber = this;
        entry.eventname = QStringLiteral("ke_menutrigger");
        entry.menutext = items[n].point ? items[n].point->menutext : item.Label;
        entry.data = QString::number(n + 1);
        if (pictures)
            entry.icon = pictures->of_geticon(item.PictureIndex);
        entries.push_back(std::move(entry));
    }
    menu->of_createmenu(entries, px, py);
}

void n_explorer_navigator::ke_menutrigger(const QString& as_data)
{
    nav = navstep::jump;
    const std::vector<historyentry> items = jump_back ? of_getbackentries() : of_getforwardentries();
    bool ok = false;
    const int entry = as_data.toInt(&ok);
    // The entry stands for the item it showed; the lists may have changed while the menu was open,
    // so its place is looked up again. An item no longer listed selects nothing.
    const historyentry shown = ok && entry >= 1 && entry <= static_cast<int>(d->menuitems.size())
                                   ? d->menuitems[static_cast<size_t>(entry - 1)]
                                   : historyentry();
    // The entry's own position while it still holds that item (an item listed twice is two
    // entries); the first place of the item only when the lists changed under the open menu.
    int position = 0;
    if (shown.handle != 0 && entry <= static_cast<int>(items.size()) && items[static_cast<size_t>(entry - 1)] == shown) {
        position = entry;
    } else if (const auto at = std::find(items.begin(), items.end(), shown); shown.handle != 0 && at != items.end()) {
        position = static_cast<int>(at - items.begin()) + 1;
    }
    if (position == 0 || !itv) {
        nav = navstep::none;
        return;
    }
    ii_jumpindex = position;
    const historyentry from = d->current;
    if (shown.handle == itv->of_selecteditem() && shown.handle == from.handle && (shown.point || from.point))
        of_selectionchanged(shown.handle, shown.handle); // another place on the item the user is on
    else
        itv->selectitem(shown.handle);
    if (nav == navstep::jump)
        nav = navstep::none;
    else
        reached(from, shown);
}

} // namespace zemexp
