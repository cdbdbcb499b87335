/*
 * Translates between the items of the module tree, the table rows they show and the node ids in
 * those rows. An item carries the id of its row, so a lookup by item goes from handle to row id to
 * row to cell, while the way back from a row uses an index of row ids to handles. Setting a new
 * table puts the one the tree was built from aside, and lookups by item keep using that one
 * through table() until build() refills the tree.
 */
#include "moduletree_p.h"

#include <zemexp/controller/editmarker_p.h>

#include <zemexp/data/n_svc_ds.h>
#include <zemexp/framework/n_svc_mgr.h>
#include <zemexp/framework/n_svc_tv.h>
#include <zemexp/panes/u_tv_explorer.h>

namespace zemexp {

moduletree::moduletree(std::unique_ptr<n_svc_ds>& table, const QPointer<u_tv_explorer>& tree)
    : m_table(table), m_tree(tree)
{
}

moduletree::~moduletree() = default;

// Only the first replacement after a fill saves a table: when the tree shows A and then B and C
// are set, m_built stays A, because the items still carry A's row ids. After the move m_table is
// null until the caller fills it.
void moduletree::keepbuilt()
{
    if (m_filled && !m_built)
        m_built = std::move(m_table);
}

void moduletree::settable(const n_svc_ds& ads)
{
    keepbuilt(); // also keeps `ads` alive when it is the current table
    ads.of_clone(m_table);
}

void moduletree::settable(const QString& definition)
{
    // Loaded into a local first, so a failed load is known before the current table is touched.
    // The other overload clones a good one, so the local may go when this call ends.
    n_svc_ds ds;
    if (ds.of_setdataobject(definition) != 1) {
        keepbuilt();
        m_table.reset(); // no usable table
        return;
    }
    settable(ds);
}

void moduletree::build()
{
    n_svc_mgr mgr;
    n_svc_tv* tv = nullptr;
    if (mgr.of_loadsvc(tv, QStringLiteral("n_svc_tv")) == 1)
        tv->of_convertdatastore(m_table.get(), m_tree); // the module table's own column names
    // Dropped only now that the items carry row ids of m_table. The index goes with it, since its
    // handles belong to the items that were replaced.
    m_built.reset();
    m_filled = true;
    m_itemofrowidvalid = false;
}

const n_svc_ds* moduletree::table() const
{
    return m_built ? m_built.get() : m_table.get();
}

QString moduletree::classnamefromnode(double nodeid) const
{
    // Asks m_table and not table(), so it answers from a newly set table even while the tree still
    // shows the old one.
    if (!m_table)
        return QStringLiteral("");
    // The first row whose node is nodeid, as the search "node=<nodeid>" would find it, without
    // parsing an expression on every call.
    const int row = m_table->of_findfirst(m_table->columnindex(QStringLiteral("node")), nodeid);
    if (row > 0)
        return m_table->getitemstring(row, m_table->columnindex(QStringLiteral("classname")));
    return QStringLiteral("");
}

int moduletree::itemofrow(const n_svc_ds* table, int row) const
{
    // The row must belong to the table the items were built from, because its id is looked up
    // among the ids the items carry; itemofkey passes table() for that reason.
    if (!m_tree || !table || row < 1 || row > table->rowcount())
        return 0;
    if (!m_itemofrowidvalid) {
        m_itemofrowid.clear();
        m_itemofrowid.reserve(static_cast<size_t>(m_tree->of_count()));
        // The loop takes handles to run without gaps from the first. With first 11 and three items
        // it visits 13, 12, 11; if 11 and 13 show the same row, 11 is written last and stays.
        const int first = m_tree->of_firsthandle();
        for (int h = first + m_tree->of_count() - 1; h >= first; --h)
            m_itemofrowid[m_tree->of_getdata(h)] = h; // backwards, so the first item of a row wins
        m_itemofrowidvalid = true;
    }
    const auto it = m_itemofrowid.find(table->getrowidfromrow(row));
    return it == m_itemofrowid.end() ? 0 : it->second;
}

int moduletree::itemofnode(double nodeid) const
{
    return itemofkey(rowkey{nodeid, 1});
}

rowkey moduletree::keyofitem(int item) const
{
    const n_svc_ds* t = table();
    treeviewitem record;
    if (!m_filled || !t || !m_tree || m_tree->getitem(item, record) != 1)
        return {};
    const int row = t->getrowfromrowid(record.Data);
    const std::optional<double> node = row > 0 ? t->getitemnumber(row, QStringLiteral("node")) : std::nullopt;
    if (!node)
        return {};
    // Counts the rows with this node up to the item's own. If node 7 stands in rows 2, 5 and 9 and
    // the item shows row 9, rows 2 and 5 each add one and the key is {7, 3}.
    rowkey key{node, 1};
    const int column = t->columnindex(QStringLiteral("node"));
    for (int r = t->of_findfirst(column, *node); r > 0 && r < row; r = t->of_findnext(column, *node, r))
        ++key.occurrence;
    return key;
}

int moduletree::itemofkey(const rowkey& key) const
{
    const n_svc_ds* t = table();
    if (!m_filled || !t || !key.node)
        return 0;
    const int column = t->columnindex(QStringLiteral("node"));
    // The reverse of keyofitem: for {7, 3} with node 7 in rows 2, 5 and 9, two steps lead from row
    // 2 to row 9. If there are fewer such rows, the walk stops early and itemofrow turns row 0
    // into item 0.
    int row = t->of_findfirst(column, *key.node);
    for (int k = 1; k < key.occurrence && row > 0; ++k)
        row = t->of_findnext(column, *key.node, row);
    return itemofrow(t, row);
}

std::optional<double> moduletree::nodeofitem(int item) const
{
    const n_svc_ds* t = table();
    treeviewitem record;
    if (!m_filled || !t || !m_tree || m_tree->getitem(item, record) != 1)
        return std::nullopt;
    // No value can mean an unknown item, a row that is gone or a row whose node cell is null;
    // callers can't tell these apart.
    const int row = t->getrowfromrowid(record.Data);
    return row > 0 ? t->getitemnumber(row, QStringLiteral("node")) : std::nullopt;
}

int moduletree::wholenodeofitem(int item) const
{
    return n_svc_ds::of_towhole<int>(nodeofitem(item));
}

QString moduletree::classofitem(int item) const
{
    const n_svc_ds* t = table();
    treeviewitem record;
    if (!m_filled || !t || !m_tree || m_tree->getitem(item, record) != 1)
        return QString();
    const int row = t->getrowfromrowid(record.Data);
    return row > 0 ? t->getitemstring(row, QStringLiteral("classname")) : QString();
}

QString moduletree::tabtextofrowid(qint64 rowid) const
{
    const n_svc_ds* t = table();
    const int row = t ? t->getrowfromrowid(rowid) : 0;
    return row > 0 ? t->getitemstring(row, QStringLiteral("tabtext")) : QString();
}

QString moduletree::tabtextofnode(double nodeid) const
{
    const n_svc_ds* t = table();
    if (!t)
        return QString();
    const int row = t->of_findfirst(t->columnindex(QStringLiteral("node")), nodeid);
    return row > 0 ? t->getitemstring(row, QStringLiteral("tabtext")) : QString();
}

std::vector<int> moduletree::childitems(int item) const
{
    std::vector<int> items;
    if (!m_tree)
        return items;
    // Handle 0 stands for the level above the top items, so it asks for the first root; from there
    // on both cases walk the siblings alike.
    int h = item == 0 ? m_tree->finditem(tvnavigation::roottreeitem, 0)
                      : m_tree->finditem(tvnavigation::childtreeitem, item);
    for (; h > 0; h = m_tree->finditem(tvnavigation::nexttreeitem, h))
        items.push_back(h);
    return items;
}

QHash<double, int> moduletree::itemsofnodes(QSet<double> nodes) const
{
    // Two passes without building an index, which would cost more than a restore opens: the first
    // row of each node, then the first item of each of those rows.
    QHash<double, int> out;
    const n_svc_ds* t = table();
    if (!m_tree || !t)
        return out;
    const int column = t->columnindex(QStringLiteral("node"));
    QHash<qint64, double> wanted; // row id -> node
    // The set is a private copy that is used up: remove succeeds once per node, so a later row
    // repeating the node is passed over, and the loop ends once each node is found.
    for (int row = 1; row <= t->rowcount() && !nodes.isEmpty(); ++row) {
        const std::optional<double> value = t->getitemnumber(row, column);
        if (value && nodes.remove(*value))
            wanted.insert(t->getrowidfromrow(row), *value);
    }
    const int first = m_tree->of_firsthandle();
    // Ascending handles and the contains check keep the first item where several show one row. The
    // loop ends early when each wanted row has its item.
    for (int h = first; h < first + m_tree->of_count() && out.size() < wanted.size(); ++h) {
        const auto it = wanted.constFind(m_tree->of_getdata(h));
        if (it != wanted.constEnd() && !out.contains(*it))
            out.insert(*it, h);
    }
    return out;
}

openrequest moduletree::request(int item) const
{
    openrequest r;
    // Needs a live tree, which moduleopener::open checks before it calls this.
    m_tree->getitem(item, r.item);
    r.label = cutmarker(r.item.Label);
    // An item whose row is gone (the table was replaced) opens the placeholder, as an empty class would.
    const n_svc_ds* t = table();
    const int row = t ? t->getrowfromrowid(r.item.Data) : 0;
    if (row > 0) {
        r.classname = t->getitemstring(row, QStringLiteral("classname"));
        if (r.classname.isNull())
            r.classname = QStringLiteral(""); // a null class opens the placeholder, as "" does, and finds it again
        r.tabtext = t->getitemstring(row, QStringLiteral("tabtext"));
        r.nodevalue = t->getitemnumber(row, QStringLiteral("node"));
        r.node = n_svc_ds::of_towhole<int>(r.nodevalue);
    }
    return r;
}

} // namespace zemexp
