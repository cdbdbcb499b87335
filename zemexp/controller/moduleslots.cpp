#include "moduleslots_p.h"

#include <zemexp/controller/editmarker_p.h>
#include <zemexp/controller/moduletree_p.h>
#include <zemexp/controller/n_explorer.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/modules/u_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>

namespace zemexp {

moduleslots::moduleslots(std::vector<str_module>& list, const QPointer<u_tv_explorer>& tree,
                         const QPointer<u_sheets_explorer>& sheets, const moduletree& table)
    : m_list(list), m_tree(tree), m_sheets(sheets), m_table(table)
{
}

const str_module* moduleslots::get(int n) const
{
    if (n < 1 || n > count())
        return nullptr;
    return &at(n);
}

int moduleslots::indexof(const QObject* o) const
{
    if (!o)
        return -1;
    for (int n = 1; n <= count(); ++n) {
        const u_explorer* m = at(n).object;
        if (m == o && n_explorer::of_islive(m))
            return n;
    }
    return -1;
}

int moduleslots::holding(const u_explorer* m) const
{
    for (int n = 1; m && n <= count(); ++n) {
        if (at(n).object == m)
            return n;
    }
    return 0;
}

int moduleslots::available() const
{
    for (int n = 1; n <= count(); ++n) {
        if (!n_explorer::of_islive(at(n).object))
            return n;
    }
    return count() + 1;
}

int moduleslots::find(const openrequest& r) const
{
    bool single = false;
    for (int n = 1; n <= count(); ++n) {
        if (sametext(at(n).classname, r.classname) && n_explorer::of_islive(at(n).object)) {
            single = at(n).object->staticclass;
            break;
        }
    }
    // Two modules may share class and label (a row relabelled to another's while both were open):
    // the one standing on the requested item is that item's, before any other found by its label.
    int found = 0;
    for (int n = 1; n <= count(); ++n) {
        const str_module& s = at(n);
        // An orphan (its item left the table) is reached only through its tab.
        if (n_explorer::of_islive(s.object) && sametext(s.classname, r.classname) &&
            (single || (s.itemhandle != 0 && samelabel(s.displayname, r.label)))) {
            if (s.itemhandle == r.item.ItemHandle)
                return n;
            if (found == 0)
                found = n;
        }
    }
    return found;
}

int moduleslots::record(const openrequest& r, u_explorer* m)
{
    const int n = available();
    if (n > count())
        m_list.emplace_back();
    str_module& s = at(n);
    s.classname = r.classname;
    s.displayname = r.label; // without the marker, so that later label comparisons find it
    s.object = m;
    s.mode = static_cast<int>(cmode::normal); // a new module never inherits the mode of the slot's last one
    s.itemhandle = r.item.ItemHandle;         // a module setting its mode while it starts marks its own item
    s.node = r.nodevalue;
    return n;
}

u_explorer* moduleslots::moduleofitem(int item) const
{
    for (int n = 1; item > 0 && n <= count(); ++n) {
        if (n_explorer::of_islive(at(n).object) && at(n).itemhandle == item)
            return at(n).object;
    }
    return nullptr;
}

double moduleslots::openingnode(int n) const
{
    // The row the module was opened from names it; the item it was last reached through may be
    // another node's (a single-instance module).
    if (const double node = at(n).node.value_or(0); node != 0)
        return node;
    if (const double node = m_table.nodeofitem(at(n).itemhandle).value_or(0); node != 0)
        return node;
    return at(n).object ? at(n).object->nodeid() : 0;
}

double moduleslots::savednode(int n) const
{
    const str_module& s = at(n);
    const double opening = openingnode(n);
    const double standing = m_table.nodeofitem(s.itemhandle).value_or(0);
    if (standing == 0 || standing == opening)
        return opening;
    if (s.object && s.object->staticclass) {
        const int row = m_table.itemofnode(opening);
        if (row > 0 && sametext(m_table.classofitem(row), s.classname))
            return opening;
    }
    return standing;
}

void moduleslots::rebind(int n, int item)
{
    str_module& s = at(n);
    if (!n_explorer::of_islive(s.object))
        return;
    const int tab = m_sheets ? m_sheets->of_getindex(s.object) : 0;
    static const QString orphannote = QStringLiteral("orphan");
    if (item <= 0 || !sametext(m_table.classofitem(item), s.classname)) {
        // Its node is gone or names another class now: it stays open, reached only through its tab.
        s.itemhandle = 0;
        if (tab > 0)
            m_sheets->of_settabnote(tab, orphannote,
                                    n_explorer::tr("This module's item is no longer in the module table. "
                                                   "Close it when you are done with it."));
        return;
    }
    s.itemhandle = item;
    if (tab > 0)
        m_sheets->of_settabnote(tab, orphannote, QString());
    rename(n, s.object->staticclass ? namingitem(n) : item);
    if (s.mode != cmode::normal)
        showmark(item, true);
}

int moduleslots::namingitem(int n) const
{
    // A single-instance module is named after the row it was opened from, whichever item reached it last.
    const str_module& s = at(n);
    if (m_table.nodeofitem(s.itemhandle) == s.node)
        return s.itemhandle;
    return s.node ? m_table.itemofnode(*s.node) : 0;
}

void moduleslots::rename(int n, int item)
{
    str_module& s = at(n);
    treeviewitem record; // fresh from the table: no marker yet
    if (item <= 0 || !m_tree || m_tree->getitem(item, record) != 1 || record.Label == s.displayname)
        return;
    s.displayname = record.Label;
    const QString tabtext = m_table.tabtextofrowid(record.Data);
    if (const int tab = m_sheets ? m_sheets->of_getindex(s.object) : 0; tab > 0)
        m_sheets->of_settabtext(tab, tabtext.isEmpty() ? record.Label : tabtext);
}

bool moduleslots::setmode(int n, cmode mode)
{
    str_module& s = at(n);
    const bool changed = s.mode != mode;
    s.mode = static_cast<int>(mode);
    showmark(s.itemhandle, mode != cmode::normal);
    return changed;
}

void moduleslots::showmark(int item, bool marked)
{
    if (!m_tree)
        return; // recorded; there is no item to show it on
    treeviewitem record;
    if (m_tree->getitem(item, record) != 1)
        return;
    record.CutHighlighted = marked;
    record.Label = showmarker(record.Label, marked);
    m_tree->setitem(item, record);
}

bool moduleslots::marked(int item) const
{
    for (int n = 1; n <= count(); ++n) {
        if (n_explorer::of_islive(at(n).object) && at(n).itemhandle == item && at(n).mode != cmode::normal)
            return true;
    }
    return false;
}

void moduleslots::unmarkvanished()
{
    for (int n = 1; n <= count(); ++n) {
        str_module& s = at(n);
        if (!s.object && s.mode != cmode::normal) {
            s.mode = static_cast<int>(cmode::normal);
            if (!marked(s.itemhandle))
                showmark(s.itemhandle, false);
        }
    }
}

void moduleslots::unmarkclosed(const u_explorer* m)
{
    for (int n = 1; n <= count(); ++n) {
        if (m && at(n).object == m && at(n).mode != cmode::normal)
            showmark(at(n).itemhandle, false);
    }
}

} // namespace zemexp
