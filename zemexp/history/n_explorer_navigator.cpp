#include "n_explorer_navigator.h"

#include <zemexp/framework/n_imagelist.h>
#include <zemexp/framework/n_svc_menu.h>
#include <zemexp/framework/n_svc_mgr.h>
#include <zemexp/framework/str_menuitem.h>
#include <zemexp/framework/treeviewitem.h>
#include <zemexp/framework/u_svc_tv.h>

#include <algorithm>

namespace zemexp {

struct n_explorer_navigator::Private {
    std::vector<int> menuitems; // the items the open menu shows, entry by entry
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

void n_explorer_navigator::step(navstep mark, const std::vector<int>& list)
{
    // The mark is set before asking: the booking arrives inside selectitem.
    nav = mark;
    if (!list.empty() && itv)
        itv->selectitem(list.front());
    // No selection came back (empty list, refused, item gone): the mark must not outlive the step,
    // or the user's next ordinary selection would be booked as this step.
    if (nav == mark)
        nav = navstep::none;
}

void n_explorer_navigator::of_restorelists(std::vector<int> back, std::vector<int> forward)
{
    ii_back = std::move(back);
    ii_forward = std::move(forward);
    // Both lists obey the limit: a restored list is never longer than a walk could make it.
    const auto limit = static_cast<size_t>(std::max(maxlist, 0));
    for (std::vector<int>* list : {&ii_back, &ii_forward}) {
        if (list->size() > limit)
            list->resize(limit);
    }
    nav = navstep::none;
}

void n_explorer_navigator::ke_back()
{
    step(navstep::back, ii_back);
}

void n_explorer_navigator::ke_forward()
{
    step(navstep::forward, ii_forward);
}

void n_explorer_navigator::of_selectionchanged(int oldhandle, int newhandle)
{
    if (!itv)
        return;
    treeviewitem olditem;
    const bool bookable = oldhandle >= 1 && itv->getitem(oldhandle, olditem) == 1;
    const int old = olditem.ItemHandle;

    if (nav == navstep::back || nav == navstep::forward) {
        std::vector<int>& from = nav == navstep::back ? ii_back : ii_forward;
        std::vector<int>& to = nav == navstep::back ? ii_forward : ii_back;
        if (bookable)
            to.insert(to.begin(), old);
        if (!from.empty())
            from.erase(from.begin());
    } else if (nav == navstep::jump) {
        std::vector<int>& from = jump_back ? ii_back : ii_forward;
        std::vector<int>& to = jump_back ? ii_forward : ii_back;
        const auto k = static_cast<size_t>(std::clamp(ii_jumpindex, 1, std::max<int>(1, static_cast<int>(from.size()))));
        std::vector<int> newto;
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
            ii_back.insert(ii_back.begin(), old);
        ii_forward.clear();
        if (static_cast<int>(ii_back.size()) > std::max(maxlist, 0))
            ii_back.resize(static_cast<size_t>(std::max(maxlist, 0)));
    }
    // A step to where the user is would go nowhere. It comes about when a selection starts from no
    // item (the last module was closed, an orphan was in front) and lands on the nearest entry.
    for (std::vector<int>* list : {&ii_back, &ii_forward}) {
        const auto live = std::find_if(list->begin(), list->end(), [&](int h) { return h != newhandle; });
        list->erase(list->begin(), live);
    }
    nav = navstep::none;
}

void n_explorer_navigator::of_maplists(const std::function<int(int)>& map, int al_current)
{
    for (std::vector<int>* list : {&ii_back, &ii_forward}) {
        std::vector<int> mapped;
        mapped.reserve(list->size());
        for (const int h : *list) {
            const int to = map(h);
            const int previous = mapped.empty() ? al_current : mapped.back();
            if (to > 0 && to != previous)
                mapped.push_back(to);
        }
        *list = std::move(mapped);
    }
    nav = navstep::none;
}

void n_explorer_navigator::of_popmenuback(int px, int py)
{
    jump_back = true;
    of_popmenu(ii_back, px, py);
}

void n_explorer_navigator::of_popmenuforward(int px, int py)
{
    jump_back = false;
    of_popmenu(ii_forward, px, py);
}

void n_explorer_navigator::of_popmenu(const std::vector<int>& ai_items, int px, int py)
{
    const std::vector<int>& items = ai_items;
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
            itv->getitem(items[n], item);
        str_menuitem entry;
        entry.subscriber = this;
        entry.eventname = QStringLiteral("ke_menutrigger");
        entry.menutext = item.Label;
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
    const std::vector<int> items = jump_back ? ii_back : ii_forward;
    bool ok = false;
    const int entry = as_data.toInt(&ok);
    // The entry stands for the item it showed; the lists may have changed while the menu was open,
    // so its place is looked up again. An item no longer listed selects nothing.
    const int shown = ok && entry >= 1 && entry <= static_cast<int>(d->menuitems.size())
                          ? d->menuitems[static_cast<size_t>(entry - 1)]
                          : 0;
    // The entry's own position while it still holds that item (an item listed twice is two
    // entries); the first place of the item only when the lists changed under the open menu.
    int position = 0;
    if (shown != 0 && entry <= static_cast<int>(items.size()) && items[static_cast<size_t>(entry - 1)] == shown) {
        position = entry;
    } else if (const auto at = std::find(items.begin(), items.end(), shown); shown != 0 && at != items.end()) {
        position = static_cast<int>(at - items.begin()) + 1;
    }
    if (position == 0 || !itv) {
        nav = navstep::none;
        return;
    }
    ii_jumpindex = position;
    itv->selectitem(shown);
    if (nav == navstep::jump)
        nav = navstep::none;
}

} // namespace zemexp
