/*
 * Checks the table's JSON import, the tree built from its rows and its row search against answers
 * worked out a second way. Each entry point takes raw bytes and returns an empty string when
 * everything held, or a sentence about the first mismatch. The two import checks share one path:
 * the bytes are loaded over a sentinel row, then compared with the exact reader and with Qt's JSON
 * parser, and only an accepted import goes on to the tree comparisons. The search check needs no
 * import: it runs the input's first line as an expression over a small fixed table.
 */
#include "fuzzlogic.h"
#include "storedifference.h"

#include <zemexp/data/dsexpression_p.h>
#include <zemexp/import/jsontableloader_p.h>
#include <zemexp/framework/n_imagelist.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/framework/n_svc_tv.h>
#include <zemexp/framework/u_svc_tv.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace zemexp::fuzz {

namespace {

// Latin-1 turns each byte into one character, so text outside that set must go through fromUtf8
// instead, as the non-Latin label in filltable does.
QString q(const char* text)
{
    return QString::fromLatin1(text);
}

// Long labels would flood the fuzzer's log; the start is enough to recognise a value.
QString shown(const QString& text)
{
    return text.size() > 40 ? text.left(40) + q("...") : text;
}

QString shown(const QVariant& v)
{
    if (v.isNull())
        return q("null");
    // 17 significant digits tell any two different doubles apart, so a mismatch never prints as
    // two equal numbers. Numbers held in another variant type take the quoted form below.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return QLatin1Char('\'') + shown(v.toString()) + QLatin1Char('\'');
}

// Where each row of the table must end up, worked out independently of the tree service:
// the parent row, or -1 for the top level.
std::vector<int> expectedparents(const n_svc_ds& ds)
{
    const int n = ds.rowcount();
    const int cparent = ds.columnindex(q("parentnode"));
    const int cnode = ds.columnindex(q("node"));
    // Maps a node id to the 0-based row that first carries it. emplace ignores an id already
    // present, so with node 2 in rows 1 and 3 every child of 2 belongs to row 1. Rows with a null
    // id can't be anybody's parent.
    std::map<double, int> firstrow; // ordered map: its equality is the same as the doubles' ==
    for (int r = 0; r < n; ++r) {
        if (const auto id = ds.getitemnumber(r + 1, cnode))
            firstrow.emplace(*id, r);
    }
    std::vector<int> up(static_cast<size_t>(n), -1);
    for (int r = 0; r < n; ++r) {
        const auto pv = ds.getitemnumber(r + 1, cparent);
        // Tested before the lookup, so -1 means top level even when some row has node id -1. A
        // parent id that no row carries also leaves the row at the top level.
        if (!pv || *pv == -1.0)
            continue;
        // A row may find itself here; that is a cycle of length one and is cut below like any
        // other.
        if (const auto it = firstrow.find(*pv); it != firstrow.end())
            up[static_cast<size_t>(r)] = it->second;
    }
    // Peel off rows nothing points at; whatever still has a pointer into it lies on a cycle.
    std::vector<int> indegree(static_cast<size_t>(n), 0);
    for (const int p : up) {
        if (p >= 0)
            ++indegree[static_cast<size_t>(p)];
    }
    std::vector<int> todo;
    for (int r = 0; r < n; ++r) {
        if (indegree[static_cast<size_t>(r)] == 0)
            todo.push_back(r);
    }
    while (!todo.empty()) {
        const int r = todo.back();
        todo.pop_back();
        const int p = up[static_cast<size_t>(r)];
        // A row is queued once its last child has been peeled off. With 0 under 1, 1 under 2 and 2
        // under 1, the counts are 0, 2, 1: peeling row 0 lowers row 1 to 1, never to 0, so rows 1
        // and 2 remain.
        if (p >= 0 && --indegree[static_cast<size_t>(p)] == 0)
            todo.push_back(p);
    }
    // Rows on a cycle all move to the top level, while rows hanging below one keep their parent:
    // in the example above row 0 stays under row 1.
    for (int r = 0; r < n; ++r) {
        if (indegree[static_cast<size_t>(r)] > 0)
            up[static_cast<size_t>(r)] = -1;
    }
    return up;
}

// The columns the controller hands over when it fills the navigation tree; `datacol` replaces the
// row id as item data.
int convert(const n_svc_ds& ds, u_svc_tv& tree, const QString& datacol = treecolumns::rowid())
{
    n_svc_tv svc;
    treecolumns columns;
    columns.data = datacol;
    return svc.of_convertdatastore(&ds, &tree, columns);
}

// Walks the tree through its own links and compares each item with its row in `ds`, then fills the
// tree a second time. The walk uses an explicit stack, so a long chain of parents can't exhaust
// the call stack.
QString checktree(const n_svc_ds& ds)
{
    const int n = ds.rowcount();
    u_svc_tv tree;
    const int converted = convert(ds, tree);
    if (converted != n)
        return q("of_convertdatastore returned %1 for %2 rows").arg(converted).arg(n);
    if (tree.of_count() != n)
        return q("the tree holds %1 items for %2 rows").arg(tree.of_count()).arg(n);

    // The items of one fill must have consecutive handles, base to base + n - 1; the range check
    // and the handleseen index below rely on it.
    const int base = tree.of_firsthandle();
    const int top = tree.finditem(tvnavigation::roottreeitem, 0);
    if (n == 0)
        return top == -1 ? QString() : q("an empty table gave a first item %1").arg(top);
    if (top != base)
        return q("the first top-level item has handle %1, not the first handle %2").arg(top).arg(base);

    const std::vector<int> want = expectedparents(ds);
    const int clabel = ds.columnindex(q("displaytext"));
    const int csort = ds.columnindex(q("sortorder"));
    const int cpic = ds.columnindex(q("pictureindex"));
    const int cselpic = ds.columnindex(q("selectedpictureindex"));
    const n_imagelist* images = tree.imagelist();
    // An empty picture name, or a tree without an image list, stands for picture 0.
    const auto picture = [&](int row, int column) {
        const QString v = ds.getitemstring(row, column);
        return images && !v.isEmpty() ? images->of_resolve(v) : 0;
    };
    // Sibling order: sort value with nulls last, ties in row order.
    const auto sortkey = [&](int row) {
        // false sorts before true, so (false, 2.0, 3) comes before (true, 0.0, 1) and nulls end up
        // last. The row number makes every key distinct, which lets the sibling check demand a
        // strict order.
        const auto v = ds.getitemnumber(row, csort);
        return std::make_tuple(!v.has_value(), v.value_or(0.0), row);
    };

    // What the walk already knows about an item from the link that led to it, to be compared with
    // what the item says about itself.
    struct pending {
        int handle;
        int parenthandle; // 0 at the top level
        int parentrow;    // 1-based; 0 at the top level
        int parentlevel;
        int prevrow; // row of the previous sibling; 0 for a first child
    };
    // The parent level of 0 means that top-level items must report level 1.
    std::vector<pending> stack{{top, 0, 0, 0, 0}};
    std::vector<char> handleseen(static_cast<size_t>(n), 0);
    std::vector<char> rowseen(static_cast<size_t>(n) + 1, 0);
    int visited = 0;
    while (!stack.empty()) {
        const pending p = stack.back();
        stack.pop_back();
        const int h = p.handle;
        // Must come before handleseen is indexed with h - base.
        if (h < base || h >= base + n)
            return q("handle %1 outside %2..%3").arg(h).arg(base).arg(base + n - 1);
        // The increment tests the old mark and sets the new one in a single step. It also ends the
        // walk if the links ever form a loop.
        if (handleseen[static_cast<size_t>(h - base)]++)
            return q("handle %1 reached twice while walking the tree").arg(h);
        ++visited;
        treeviewitem item;
        if (tree.getitem(h, item) != 1)
            return q("getitem refused handle %1").arg(h);
        // The tree was filled with row ids as item data, so the id leads back to the row whatever
        // order the items were inserted in.
        const int row = ds.getrowfromrowid(item.Data);
        if (row < 1 || row > n)
            return q("item %1 carries row id %2, which names no row").arg(h).arg(item.Data);
        if (rowseen[static_cast<size_t>(row)]++)
            return q("row %1 has more than one item").arg(row);
        if (item.Label != ds.getitemstring(row, clabel))
            return q("item %1 shows '%2', row %3 says '%4'")
                .arg(h)
                .arg(shown(item.Label))
                .arg(row)
                .arg(shown(ds.getitemstring(row, clabel)));
        if (item.PictureIndex != picture(row, cpic) || item.SelectedPictureIndex != picture(row, cselpic))
            return q("item %1 has pictures %2/%3, row %4 names %5/%6")
                .arg(h)
                .arg(item.PictureIndex)
                .arg(item.SelectedPictureIndex)
                .arg(row)
                .arg(shown(ds.getitemstring(row, cpic)), shown(ds.getitemstring(row, cselpic)));
        // Turns the 0-based parent into the 1-based numbering of parentrow: -1 becomes 0 for the
        // top level, 0 becomes row 1.
        const int wantparent = want[static_cast<size_t>(row - 1)] + 1;
        if (p.parentrow != wantparent)
            return q("row %1 is under row %2, expected under row %3 (0: top level)").arg(row).arg(p.parentrow).arg(wantparent);
        const int up = tree.finditem(tvnavigation::parenttreeitem, h);
        // The walk writes "no parent" as 0, finditem as -1.
        if (up != (p.parenthandle ? p.parenthandle : -1))
            return q("item %1 reports parent %2, reached from %3").arg(h).arg(up).arg(p.parenthandle);
        if (p.parenthandle && p.parenthandle >= h)
            return q("child %1 was inserted before its parent %2").arg(h).arg(p.parenthandle);
        if (item.Level != p.parentlevel + 1)
            return q("item %1 at level %2 under a parent at level %3").arg(h).arg(item.Level).arg(p.parentlevel);
        // Comparing neighbours is enough: if each sibling sorts after the one before it, the whole
        // list is in order.
        if (p.prevrow && !(sortkey(p.prevrow) < sortkey(row)))
            return q("row %1 follows its sibling row %2 out of sort order").arg(row).arg(p.prevrow);
        const int child = tree.finditem(tvnavigation::childtreeitem, h);
        if (item.Children != (child > 0))
            return q("item %1 says children=%2 but its first child is %3").arg(h).arg(int(item.Children)).arg(child);
        // The next sibling inherits this item's parent, and this row becomes its prevrow; a first
        // child starts with prevrow 0, which skips the order check.
        if (const int next = tree.finditem(tvnavigation::nexttreeitem, h); next > 0)
            stack.push_back({next, p.parenthandle, p.parentrow, p.parentlevel, row});
        if (child > 0)
            stack.push_back({child, h, row, item.Level, 0});
    }
    // No handle was counted twice, so a smaller total means that some items can't be reached
    // through the links.
    if (visited != n)
        return q("walking the tree reached %1 of %2 items").arg(visited).arg(n);

    // A refill replaces the items and carries on numbering after the previous batch.
    if (convert(ds, tree) != n || tree.of_count() != n)
        return q("refilling the tree gave %1 items for %2 rows").arg(tree.of_count()).arg(n);
    // With a first handle of 1 and 3 rows, the second fill must start at 4.
    if (tree.of_firsthandle() != base + n || tree.finditem(tvnavigation::roottreeitem, 0) != base + n)
        return q("after a refill the first handle is %1, expected %2").arg(tree.of_firsthandle()).arg(base + n);
    return {};
}

// What a successful import must have stored: each object's values over the columns' initial ones.
QString checkimported(const n_svc_ds& ds, const QByteArray& bytes)
{
    const QJsonArray rows = QJsonDocument::fromJson(bytes).array();
    if (rows.size() != ds.rowcount())
        return q("%1 rows imported from an array of %2").arg(ds.rowcount()).arg(rows.size());
    for (int r = 1; r <= ds.rowcount(); ++r) {
        std::vector<QVariant> want(static_cast<size_t>(ds.columncount()));
        // A column that the object doesn't mention must hold its initial value.
        for (int c = 1; c <= ds.columncount(); ++c)
            want[static_cast<size_t>(c - 1)] = ds.column(c)->initial;
        const QJsonObject obj = rows[r - 1].toObject();
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const int c = ds.columnindex(it.key());
            if (c < 1)
                return q("row %1: unknown column '%2' was accepted").arg(r).arg(shown(it.key()));
            // A JSON null turns into a null variant and replaces the initial value, so an explicit
            // null is expected to be stored as null.
            want[static_cast<size_t>(c - 1)] = it.value().toVariant();
        }
        for (int c = 1; c <= ds.columncount(); ++c) {
            const QVariant& w = want[static_cast<size_t>(c - 1)];
            const QVariant got = ds.getitem(r, c);
            // Null is compared first because a null variant also converts to 0 and to an empty
            // text, and would otherwise pass for either.
            bool same = w.isNull() == got.isNull();
            if (same && !w.isNull()) {
                // QJsonDocument drops a raw U+FEFF at the start of a text (it decodes through
                // QString::fromUtf8) but keeps an escaped one; the loader keeps both, as JSON says.
                const QString text = got.toString();
                // Numbers are compared as doubles because the parsed value and the stored one may
                // be of different variant types.
                same = ds.column(c)->type == columntype::number
                           ? w.toDouble() == got.toDouble()
                           : w.toString() == text || (text.startsWith(QChar(0xFEFF)) && w.toString() == text.mid(1));
            }
            if (!same)
                return q("row %1, column '%2': imported %3, stored %4").arg(r).arg(ds.column(c)->name, shown(w), shown(got));
        }
    }
    return {};
}

// The loader takes the usual shape of table by a quick scanner and leaves the rest to the exact
// reader: both must give the same answer and the same rows.
QString checkagainstexact(const QByteArray& bytes, const n_svc_ds& ds, int result, const QString& error)
{
    n_svc_ds exact;
    exact.of_setdataobject(q("explorer_tree"));
    const QString why = jsontableloader::of_loadexact(exact, bytes);
    // Success must go with an empty reason from the exact reader, and a failure must carry the
    // very same reason on both sides.
    if ((result == 1) != why.isEmpty() || (result != 1 && why != error))
        return q("the loader answered '%1', the exact reader '%2'").arg(shown(error), shown(why));
    // Rows are compared after a success only: a failed import leaves the sentinel row in `ds`,
    // which `exact` never had.
    if (result == 1) {
        if (QString diff = storedifference(ds, exact); !diff.isEmpty())
            return q("the loader and the exact reader stored different rows: ") + diff;
    }
    return {};
}

// Imports `bytes` into `ds` and checks the import; `imported` tells whether it succeeded.
QString importchecked(const QByteArray& bytes, n_svc_ds& ds, bool& imported)
{
    // Cleared first, so every early return reports no import. A properly refused input gives an
    // empty string with `imported` still false, so callers must look at both results.
    imported = false;
    if (ds.of_setdataobject(q("explorer_tree")) != 1)
        return q("the explorer_tree definition is not registered");
    // A row from before the import: a failed import must leave it exactly as it was.
    const int sentinel = ds.insertrow();
    ds.setitem(sentinel, q("node"), 4242.0);
    ds.setitem(sentinel, q("displaytext"), q("sentinel"));
    const qint64 sentinelid = ds.getrowidfromrow(sentinel);

    QString error;
    const int result = ds.of_importjson(bytes, &error);
    if (QString why = checkagainstexact(bytes, ds, result, error); !why.isEmpty())
        return why;
    if (result != 1) {
        if (result != -1)
            return q("of_importjson returned %1").arg(result);
        if (error.isEmpty())
            return q("a failed import gave no reason");
        // The row id is checked in both directions as well as the values, so a row that was
        // removed and put back with equal contents but a new id is noticed.
        if (ds.rowcount() != 1 || ds.getrowidfromrow(1) != sentinelid || ds.getrowfromrowid(sentinelid) != 1 ||
            ds.getitemnumber(1, q("node")) != 4242.0 || ds.getitemstring(1, q("displaytext")) != q("sentinel"))
            return q("a failed import (%1) changed the rows").arg(shown(error));
        return {};
    }

    const int n = ds.rowcount();
    // 0 means that the id names no row; after a successful import the sentinel's id must be gone.
    if (ds.getrowfromrowid(sentinelid) != 0)
        return q("the replaced row's id %1 still names row %2").arg(sentinelid).arg(ds.getrowfromrowid(sentinelid));
    for (int r = 1; r <= n; ++r) {
        const qint64 id = ds.getrowidfromrow(r);
        // The round trip also proves the ids unique: if two rows shared one, it could map back to
        // only one of them.
        if (id <= 0 || id == sentinelid || ds.getrowfromrowid(id) != r)
            return q("row %1 has row id %2, which maps back to row %3").arg(r).arg(id).arg(ds.getrowfromrowid(id));
    }
    imported = true;
    return checkimported(ds, bytes);
}

} // namespace

QString checkimportjson(const QByteArray& bytes)
{
    n_svc_ds ds;
    bool imported = false;
    // Bytes that the loader refuses correctly end here with an empty string, which counts as a
    // pass; there are no rows to build a tree from.
    if (QString why = importchecked(bytes, ds, imported); !why.isEmpty() || !imported)
        return why;
    return checktree(ds);
}

// Fills two trees from the same rows, one with row ids as item data and one with node ids. The
// first tells which row an item belongs to, and that row gives the value the second must carry.
QString checktreedata(const QByteArray& bytes)
{
    n_svc_ds ds;
    bool imported = false;
    if (QString why = importchecked(bytes, ds, imported); !why.isEmpty() || !imported)
        return why;
    const int n = ds.rowcount();
    u_svc_tv byrow;
    u_svc_tv bynode;
    if (convert(ds, byrow) != n || convert(ds, bynode, q("node")) != n || bynode.of_count() != n)
        return q("with node ids as item data the tree holds %1 items for %2 rows").arg(bynode.of_count()).arg(n);
    // The data column does not change the layout, so item i of one tree is item i of the other.
    const int cnode = ds.columnindex(q("node"));
    const double limit = 9223372036854775808.0; // 2^63: doubles in [-limit, limit) fit a qint64
    for (int i = 0; i < n; ++i) {
        treeviewitem a;
        treeviewitem b;
        if (byrow.getitem(byrow.of_firsthandle() + i, a) != 1 || bynode.getitem(bynode.of_firsthandle() + i, b) != 1)
            return q("item %1 of %2 is missing").arg(i + 1).arg(n);
        const int row = ds.getrowfromrowid(a.Data);
        if (row < 1 || a.Label != b.Label)
            return q("item %1 differs between the two trees").arg(i + 1);
        // The range is tested before the cast because converting a double that doesn't fit is
        // undefined behaviour. -1.5 gives -1 and 1e15 stays whole, but 2^63 itself is one too
        // large and gives 0.
        const auto v = ds.getitemnumber(row, cnode);
        // Truncated toward zero; 0 for null and for ids a qint64 cannot hold.
        const qint64 want = v && *v >= -limit && *v < limit ? static_cast<qint64>(*v) : 0;
        if (b.Data != want)
            return q("row %1 with node %2 has item data %3").arg(row).arg(shown(ds.getitem(row, cnode))).arg(b.Data);
    }
    return {};
}

namespace {

// A small table with the awkward cases: repeated ids and texts, nulls, an empty text, -0, quotes,
// case variants and non-Latin text.
void filltable(n_svc_ds& ds)
{
    ds.of_setdataobject(q("explorer_tree"));
    const QVariant null;
    const std::vector<std::vector<QVariant>> rows = {
        // parentnode, node, displaytext, classname, sortorder
        {0.0, 1.0, q("Root"), q("u_explorer_folders"), 1.0},
        {1.0, 2.0, q("Orders"), q("u_orders"), 2.0},
        {1.0, 3.0, q("orders"), null, null},
        {2.0, 2.0, QString(q("")), q("u_orders"), -0.0},
        {3.0, -1.5, q("O'Brien \"quoted\""), q("U_ORDERS"), 2.0},
        {5.0, 1e15,
         QString::fromUtf8("\xc3\x9c"
                           "n\xc3\xaf"
                           "c\xc3\xb6"
                           "de \xe2\x82\xac"),
         q("u_invoices"), -7.25},
        {null, 7.0, null, null, null},
        {1.0, 8.0, q("Orders"), q("u_orders"), 2.0},
    };
    // The indexes follow the column order noted above the rows; columns not set here keep what
    // insertrow gave them.
    for (const auto& v : rows) {
        const int r = ds.insertrow();
        ds.setitem(r, q("parentnode"), v[0]);
        ds.setitem(r, q("node"), v[1]);
        ds.setitem(r, q("displaytext"), v[2]);
        ds.setitem(r, q("classname"), v[3]);
        ds.setitem(r, q("sortorder"), v[4]);
    }
    // Rows count from 1, so this is the row with node 1e15, the one row given a picture name here.
    ds.setitem(6, q("pictureindex"), q("TABLE"));
}

} // namespace

// Compares find with a plain scan that evaluates the parsed expression row by row, over several
// ranges.
QString checkfind(const QByteArray& bytes)
{
    const qsizetype eol = bytes.indexOf('\n');
    // Anything after the first newline is ignored; without a newline the whole input is the
    // expression.
    const QString expression = QString::fromUtf8(eol < 0 ? bytes : bytes.left(eol));

    n_svc_ds ds;
    filltable(ds);
    const int n = ds.rowcount();
    const auto resolver = [&ds](const QString& name) -> std::optional<std::pair<int, columntype>> {
        const int c = ds.columnindex(name);
        if (c < 1)
            return std::nullopt;
        // The parser gets 0-based column numbers while the table counts from 1; the scan below
        // adds the 1 back before calling getitem.
        return std::make_pair(c - 1, ds.column(c)->type);
    };
    QString error;
    const auto parsed = dsexpression::of_parse(expression, resolver, &error);
    if (!parsed && error.isEmpty())
        return q("of_parse failed without a reason");

    // Whole table first, then ranges that start late, end early, lie outside or are empty.
    const std::pair<int, int> ranges[] = {{1, n}, {2, n}, {3, 5}, {0, 1000}, {n, n}, {5, 2}, {n + 1, n + 3}, {-4, 0}};
    for (const auto& [start, end] : ranges) {
        // Called even when parsing failed, since find must then answer -1 for every range, the
        // empty ones included.
        const int got = ds.find(expression, start, end);
        if (!parsed) {
            if (got != -1)
                return q("find gave %1 for an expression of_parse rejects (%2)").arg(got).arg(shown(error));
            continue;
        }
        // Clamps the range to existing rows. With 8 rows, 0 to 1000 becomes 1 to 8, while 5 to 2
        // and 9 to 11 (cut to 9 to 8) hold no row, so 0 is the one answer accepted.
        const int first = std::max(start, 1);
        const int last = std::min(end, n);
        if (got != 0 && (got < first || got > last))
            return q("find(%1, %2) gave %3, outside the range").arg(start).arg(end).arg(got);
        // The loop stops at the first match, so find must return the lowest matching row, not just
        // any; 0 stands for no match.
        int want = 0;
        for (int r = first; r <= last && want == 0; ++r) {
            if (parsed->of_matches([&](int c) { return ds.getitem(r, c + 1); }))
                want = r;
        }
        if (got != want)
            return q("find(%1, %2) gave %3, a scan of the rows gives %4").arg(start).arg(end).arg(got).arg(want);
    }
    return {};
}

} // namespace zemexp::fuzz
