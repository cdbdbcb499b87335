#include "n_svc_tv.h"
#include "n_svc_tv_p.h"

#include <zemexp/framework/n_imagelist.h>
#include <zemexp/data/n_svc_ds_p.h>
#include <zemexp/framework/treenodes_p.h>
#include <zemexp/framework/u_svc_tv.h>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace zemexp {

n_svc_tv::~n_svc_tv() = default;

namespace {

// Column numbers of the columns a tree is built from; 0 for an optional column that is absent.
struct resolvedcolumns {
    int parent = 0;
    int node = 0;
    int label = 0;
    int data = 0;
    bool datarowid = false;
    int sort = 0;
    int picture = 0;
    int selectedpicture = 0;
    int expanded = 0;
};

std::optional<resolvedcolumns> resolvecolumns(const n_svc_ds& ds, const treecolumns& names)
{
    resolvedcolumns c;
    c.parent = ds.columnindex(names.parent);
    c.node = ds.columnindex(names.node);
    c.label = ds.columnindex(names.label);
    c.datarowid = names.data == treecolumns::rowid();
    c.data = c.datarowid ? 0 : ds.columnindex(names.data);
    c.sort = ds.columnindex(names.sort);
    c.picture = ds.columnindex(names.picture);
    c.selectedpicture = ds.columnindex(names.selectedpicture);
    c.expanded = ds.columnindex(names.expanded);
    if (c.parent < 1 || c.node < 1 || c.label < 1 || (!c.datarowid && c.data < 1))
        return std::nullopt;
    return c;
}

// A column's cells as text: a string column's characters in place, a number column's cells
// written out as getitemstring does (into `scratch`, which the view then points at).
class textcells {
public:
    textcells(const n_svc_ds& ds, int column) : m_ds(ds), m_column(column), m_texts(ds.of_textcolumn(column)) {}
    [[nodiscard]] bool present() const { return m_column > 0; }
    [[nodiscard]] QStringView at(int row0) const
    {
        if (m_texts)
            return m_texts->at(row0);
        if (m_column < 1)
            return {};
        m_scratch = m_ds.getitemstring(row0 + 1, m_column);
        return m_scratch;
    }

private:
    const n_svc_ds& m_ds;
    int m_column;
    std::optional<n_svc_ds::textcolumn> m_texts;
    mutable QString m_scratch;
};

// A number column's cells; a string column (or none) reads as null everywhere.
class numbercells {
public:
    numbercells(const n_svc_ds& ds, int column) : m_numbers(ds.of_numbers(column)) {}
    [[nodiscard]] bool any() const { return !m_numbers.empty(); }
    [[nodiscard]] std::optional<double> at(int row0) const
    {
        if (m_numbers.empty())
            return std::nullopt;
        const double v = m_numbers[static_cast<size_t>(row0)];
        return std::isnan(v) ? std::nullopt : std::optional<double>(v);
    }

private:
    std::span<const double> m_numbers;
};

// Parent row (0-based) of every row, treenodes::toplevel for the top level: a null parent, the root
// value, or a parent value no row carries as its node id. Children attach to the first row with that id.
std::vector<int> parentrows(const n_svc_ds& ds, const resolvedcolumns& c, const QString& rootvalue)
{
    bool rootok = false;
    const double root = rootvalue.toDouble(&rootok);
    // The table's own first-row index (dense for whole-number ids), kept for later lookups by node.
    const std::span<const double> parents = ds.of_numbers(c.parent);
    if (parents.empty()) // a parent column of texts: every row is top-level
        return std::vector<int>(static_cast<size_t>(ds.rowcount()), treenodes::toplevel);
    std::vector<int> parent = ds.of_findfirst(c.node, parents);
    for (size_t r = 0; r < parent.size(); ++r) {
        if (rootok && parents[r] == root)
            parent[r] = 0;
        --parent[r]; // 0-based; no row becomes treenodes::toplevel
    }
    return parent;
}

// Rows on a parent cycle would never reach the top: they are lifted there. One walk per chain.
void liftcycles(std::vector<int>& parent)
{
    enum : std::uint8_t { unseen, onpath, settled };
    const size_t n = parent.size();
    std::vector<std::uint8_t> state(n, unseen);
    std::vector<int> path;
    for (size_t r = 0; r < n; ++r) {
        path.clear();
        int cur = static_cast<int>(r);
        while (cur >= 0 && state[static_cast<size_t>(cur)] == unseen) {
            state[static_cast<size_t>(cur)] = onpath;
            path.push_back(cur);
            cur = parent[static_cast<size_t>(cur)];
        }
        if (cur >= 0 && state[static_cast<size_t>(cur)] == onpath) {
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                const int member = *it;
                parent[static_cast<size_t>(member)] = treenodes::toplevel;
                if (member == cur)
                    break;
            }
        }
        for (const int p : path)
            state[static_cast<size_t>(p)] = settled;
    }
}

// Rows grouped by parent, each group in display order. The children of row p are
// order[start[p + 1] .. start[p + 2]); the top level is group 0.
static_assert(treenodes::toplevel == -1, "a row's group is its parent row + 1");
struct siblinggroups {
    std::vector<int> start;
    std::vector<int> order;
};

// A counting sort by parent keeps row order; only groups that carry sort keys are then sorted by
// them (nulls last, ties in row order). Groups are small, so this stays close to linear.
siblinggroups groupsiblings(const n_svc_ds& ds, const resolvedcolumns& c, const std::vector<int>& parent)
{
    const size_t n = parent.size();
    siblinggroups g;
    g.start.assign(n + 2, 0);
    for (const int p : parent)
        ++g.start[static_cast<size_t>(p + 1) + 1];
    for (size_t i = 1; i < g.start.size(); ++i)
        g.start[i] += g.start[i - 1];
    g.order.resize(n);
    {
        std::vector<int> fill(g.start.begin(), g.start.end() - 1);
        constexpr size_t ahead = 16; // parents are in no order: their counters asked for early
        for (size_t r = 0; r < n; ++r) {
            if (r + ahead < n)
                __builtin_prefetch(&fill[static_cast<size_t>(parent[r + ahead]) + 1]);
            const int group = parent[r] + 1;
            g.order[static_cast<size_t>(fill[static_cast<size_t>(group)]++)] = static_cast<int>(r);
        }
    }
    const numbercells keys(ds, c.sort);
    if (!keys.any())
        return g;
    // Only groups with a key among their rows can be out of order. Found in row order: visiting the
    // groups' rows instead would read the keys in tree order, a cache miss per row on large tables.
    std::vector<bool> keyed(g.start.size() - 1, false);
    bool anykey = false;
    for (size_t r = 0; r < n; ++r) {
        if (keys.at(static_cast<int>(r))) {
            const int group = parent[r] + 1;
            keyed[static_cast<size_t>(group)] = true;
            anykey = true;
        }
    }
    if (!anykey)
        return g;
    const auto bykey = [&keys](int a, int b) {
        const auto ka = keys.at(a);
        const auto kb = keys.at(b);
        if (ka.has_value() != kb.has_value())
            return ka.has_value();
        return ka && *ka < *kb;
    };
    for (size_t grp = 0; grp + 1 < g.start.size(); ++grp) {
        if (!keyed[grp])
            continue;
        const auto first = g.order.begin() + g.start[grp];
        const auto last = g.order.begin() + g.start[grp + 1];
        if (last - first > 1 && !std::is_sorted(first, last, bykey))
            std::stable_sort(first, last, bykey);
    }
    return g;
}

// Picture column values repeat a lot; each distinct text is resolved once, a run of equal ones
// without a lookup.
class pictureresolver {
public:
    explicit pictureresolver(const n_imagelist* list) : m_list(list) {}
    int operator()(QStringView value)
    {
        if (!m_list || value.isEmpty())
            return 0;
        if (value == QStringView(m_last)) // never true before the first: value is not empty
            return m_lastindex;
        m_last = value.toString();
        const auto it = m_cache.constFind(m_last);
        if (it != m_cache.constEnd())
            return m_lastindex = *it;
        m_lastindex = m_list->of_resolve(m_last);
        m_cache.insert(m_last, m_lastindex);
        return m_lastindex;
    }

private:
    const n_imagelist* m_list;
    QHash<QString, int> m_cache;
    QString m_last;
    int m_lastindex = 0;
};

// The items in insertion order: a pre-order walk without recursion (a 10,000-deep chain must not
// exhaust the stack), parents before their children. It only places the rows: `nodes.parent` gets
// each item's parent and `itemofrow` each row's item. False when some rows were not reached, which
// happens only below a parent cycle.
bool placerows(const siblinggroups& g, treenodes& nodes, std::vector<int>& itemofrow)
{
    const size_t n = g.order.size();
    nodes.parent.clear();
    nodes.parent.reserve(n);
    itemofrow.assign(n, 0);
    struct frame {
        int group; // index into start: 0 for the top level, row + 1 otherwise
        int next;  // next position in order
        int item;  // the group's parent item, treenodes::toplevel for the top level
    };
    std::vector<frame> stack{{0, g.start[0], treenodes::toplevel}};
    while (!stack.empty()) {
        frame& f = stack.back();
        if (f.next >= g.start[static_cast<size_t>(f.group) + 1]) {
            stack.pop_back();
            continue;
        }
        const int r = g.order[static_cast<size_t>(f.next++)];
        // The next sibling's group bounds are a cache miss on large tables: asked for early, they
        // arrive while this row's subtree (most often a leaf) is placed.
        if (f.next < g.start[static_cast<size_t>(f.group) + 1])
            __builtin_prefetch(&g.start[static_cast<size_t>(g.order[static_cast<size_t>(f.next)]) + 1]);
        const int item = static_cast<int>(nodes.parent.size());
        nodes.parent.push_back(f.item);
        itemofrow[static_cast<size_t>(r)] = item;
        stack.push_back({r + 1, g.start[static_cast<size_t>(r) + 1], item});
    }
    return nodes.parent.size() == n;
}

// The placed rows' cells, read in row order, one column after the other: reading them in tree
// order would mean a cache miss per cell on large tables.
void readcells(const n_svc_ds& ds, const resolvedcolumns& c, const std::vector<int>& itemofrow, treenodes& nodes,
               const n_imagelist* images)
{
    const size_t n = itemofrow.size();
    nodes.label.resize(n);
    nodes.data.resize(n);
    nodes.picture.resize(n);
    nodes.selectedpicture.resize(n);
    nodes.expanded.resize(n);
    const auto item = [&itemofrow](size_t r) { return static_cast<size_t>(itemofrow[r]); };
    if (const auto texts = ds.of_textcolumn(c.label)) {
        // The labels are the column's texts: the tree shares its characters and takes its cells.
        nodes.labeltext = texts->arena();
        for (size_t r = 0; r < n; ++r)
            nodes.label[item(r)] = texts->cell(static_cast<int>(r));
    } else {
        const textcells labels(ds, c.label);
        for (size_t r = 0; r < n; ++r)
            nodes.label[item(r)] = nodes.labeltext.add(labels.at(static_cast<int>(r)));
    }
    if (c.datarowid) {
        const std::span<const qint64> ids = ds.of_rowids();
        for (size_t r = 0; r < n; ++r)
            nodes.data[item(r)] = ids[r];
    } else {
        const numbercells data(ds, c.data);
        for (size_t r = 0; r < n; ++r)
            nodes.data[item(r)] = n_svc_ds::of_towhole<qint64>(data.at(static_cast<int>(r)));
    }
    pictureresolver picture(images);
    for (const auto& [column, target] :
         {std::pair{c.picture, &nodes.picture}, {c.selectedpicture, &nodes.selectedpicture}}) {
        const textcells pictures(ds, column);
        if (!pictures.present())
            continue;
        // The fields start at zero (no picture, collapsed): only other values are written, so a
        // column of nulls costs no scattered writes.
        for (size_t r = 0; r < n; ++r) {
            if (const int p = picture(pictures.at(static_cast<int>(r))); p != 0)
                (*target)[item(r)] = static_cast<qint16>(p);
        }
    }
    const numbercells expanded(ds, c.expanded);
    for (size_t r = 0; r < n; ++r) {
        if (expanded.at(static_cast<int>(r)).value_or(0) != 0)
            nodes.expanded[item(r)] = 1;
    }
}

} // namespace

int converttotree(const n_svc_ds* ads, u_svc_tv* atv, const treecolumns& columns, std::vector<int>& itemofrow)
{
    itemofrow.clear();
    if (!ads || !atv)
        return -1;
    const auto c = resolvecolumns(*ads, columns);
    if (!c)
        return -1;
    std::vector<int> parent = parentrows(*ads, *c, columns.rootvalue);
    siblinggroups groups = groupsiblings(*ads, *c, parent);
    treenodes nodes;
    if (!placerows(groups, nodes, itemofrow)) {
        // Rows on a parent cycle never reach the top: they are lifted there and the rows placed
        // again. Tables without cycles, the usual case, skip the search for them.
        liftcycles(parent);
        groups = groupsiblings(*ads, *c, parent);
        placerows(groups, nodes, itemofrow);
    }
    parent = {}; // placed now; large tables should not carry the shape twice
    groups = {};
    readcells(*ads, *c, itemofrow, nodes, atv->imagelist());
    atv->of_setitems(std::move(nodes));
    // Positions in the batch become handles only now that the tree numbered the batch.
    const int first = atv->of_firsthandle();
    for (int& item : itemofrow)
        item += first;
    return ads->rowcount();
}

int n_svc_tv::of_convertdatastore(const n_svc_ds* ads, u_svc_tv* atv, const treecolumns& columns)
{
    std::vector<int> itemofrow;
    return converttotree(ads, atv, columns, itemofrow);
}

int n_svc_tv::of_convertdatastore(n_svc_mgr& /*anv_mgr*/, const n_svc_ds* ads, u_svc_tv* atv, int /*ai_level*/,
                                  const QString& as_parentcol, const QString& as_rootvalue, const QString& as_nodecol,
                                  const QString& as_labelcol, const QString& as_datacol, const QString& as_sortcol,
                                  const QString& as_picturecol, const QString& as_selectedpicturecol,
                                  const QString& /*as_unusedcol*/, const QString& as_expandedcol)
{
    treecolumns c;
    c.parent = as_parentcol;
    c.rootvalue = as_rootvalue;
    c.node = as_nodecol;
    c.label = as_labelcol;
    c.data = as_datacol;
    c.sort = as_sortcol;
    c.picture = as_picturecol;
    c.selectedpicture = as_selectedpicturecol;
    c.expanded = as_expandedcol;
    return of_convertdatastore(ads, atv, c);
}

} // namespace zemexp
