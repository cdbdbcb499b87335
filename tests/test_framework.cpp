/*
 * Exercises the data store with its search expressions, the services loaded by name, and the tree,
 * list and tab strip widgets in one Qt Test class. Many tests fill a table from the fixture, have
 * the tree service build a tree from it and read the result back through handles or as indented
 * text. Small subclasses override the widgets' notification hooks to log what they are asked and
 * to refuse it on demand. Table rows, columns, tree handles and tab indexes count from 1, whereas
 * the Qt models behind them count from 0. The module class used for tabs has to be registered
 * before the first strip test opens one.
 */
#include "explorerfixture.h"

#include <zemexp/data/dataobjectregistry.h>
#include <zemexp/data/dsexpression_p.h>
#include <zemexp/core/eventinvoker_p.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/framework/n_imagelist.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/framework/n_svc_isempty.h>
#include <zemexp/framework/n_svc_menu.h>
#include <zemexp/framework/n_svc_mgr.h>
#include <zemexp/framework/n_svc_tv.h>
#include <zemexp/framework/n_svc_tv_p.h>
#include <zemexp/framework/listviewsource.h>
#include <zemexp/framework/sheetdrawsuspension_p.h>
#include <zemexp/framework/sheeteventsuspension_p.h>
#include <zemexp/core/u_base_container.h>
#include <zemexp/framework/u_sheets.h>
#include <zemexp/framework/u_svc_lv.h>
#include <zemexp/framework/treenodes_p.h>
#include <zemexp/framework/u_svc_tv.h>
#include <zemexp/data/textarena_p.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// A tree that logs its notifications and refuses the handles it is told to.
class loggingtree : public u_svc_tv {
public:
    // Logs before it answers, so a refused attempt is visible too. Here 0 lets the change pass and
    // 1 refuses it, unlike the tab strip's hook below.
    int selectionchanging(int oldhandle, int newhandle) override
    {
        log << QStringLiteral("changing %1>%2").arg(oldhandle).arg(newhandle);
        return refuse ? 1 : 0;
    }
    // Comes after the change has been made; its absence from the log is how the tests see that a
    // refusal held.
    int selectionchanged(int oldhandle, int newhandle) override
    {
        log << QStringLiteral("changed %1>%2").arg(oldhandle).arg(newhandle);
        return 0;
    }
    QStringList log;
    bool refuse = false;
};

// Builds a tree from a table through the tree service, as the controller does.
int convert(const n_svc_ds& ds, u_svc_tv& tree)
{
    // The manager owns the service it hands out through the pointer, so svc is good only while mgr
    // lives. Both end with this call, and the tree keeps its items without them.
    n_svc_mgr mgr;
    n_svc_tv* svc = nullptr;
    mgr.of_loadsvc(svc, QStringLiteral("n_svc_tv"));
    // Passes on the number of items built, which the tests compare with the table's row count.
    return svc->of_convertdatastore(&ds, &tree);
}

// The tree as indented text, in display order: "A(B,C),D".
QString shape(const u_svc_tv& tree, int parent = 0)
{
    // Works by recursion: each item writes its label, then its children's text in parentheses, and
    // siblings are joined with commas. A with child B, whose child is C, followed by D, gives
    // "A(B(C)),D".
    QStringList parts;
    // A parent of 0 means the top level and starts at the first root item; any other value starts
    // at that item's first child.
    int h = parent ? tree.finditem(tvnavigation::childtreeitem, parent) : tree.finditem(tvnavigation::roottreeitem, 0);
    // finditem gives -1 when there is no further sibling, which ends the loop.
    for (; h > 0; h = tree.finditem(tvnavigation::nexttreeitem, h)) {
        treeviewitem item;
        tree.getitem(h, item);
        QString s = item.Label;
        // Leaves get no parentheses, so an item wrongly flagged as having children would show up
        // as "X()".
        if (item.Children)
            s += QLatin1Char('(') + shape(tree, h) + QLatin1Char(')');
        parts << s;
    }
    return parts.join(QLatin1Char(','));
}

// A module class for strip tests.
class plaincontainer : public u_base_container {
public:
    using u_base_container::u_base_container;
    // Counts calls, so a test can tell that opening a tab runs this hook exactly once.
    void ke_postopen() override { ++postopens; }
    int postopens = 0;
};

// A strip that records each question about a tab change and can turn it down, and that counts how
// often the tab limit was hit.
class vetostrip : public u_sheets {
public:
    // The answer is 1 to allow and -1 to refuse. The indexes logged are the strip's own, counted
    // from 1.
    int ke_selectionchanging(int oldindex, int newindex) override
    {
        asked << QStringLiteral("%1>%2").arg(oldindex).arg(newindex);
        return refuse ? -1 : 1;
    }
    void ke_maxtabsreached() override { ++maxreached; }
    QStringList asked;
    bool refuse = false;
    int maxreached = 0;
};

// Nests two suspensions of one kind on a strip and reports, in order, whether the strip's state is
// suspended: inside both, after the inner one resumed, after it took hold again, after it ended,
// after the outer one ended. A strip deleted under a suspension must be left alone.
template <class suspension>
QList<bool> nestedsuspension(bool (u_sheets::*issuspended)() const)
{
    // The suspension type and the query of the strip's state are both parameters, so drawing and
    // event suspension run through the same steps and must give the same five answers.
    u_sheets strip;
    QList<bool> seen;
    const auto look = [&] { seen << (strip.*issuspended)(); };
    {
        // Declared outside the inner block, so it is destroyed after the inner one and the states
        // in between can be looked at.
        suspension outer(&strip);
        {
            suspension inner(&strip);
            look();
            // Resuming the inner one restores the state it found, and that was already suspended
            // by the outer one; the strip must therefore still report true here.
            inner.resume();
            look();
            inner.suspend();
            look();
        }
        look();
    }
    look();
    // The strip is a child of the window and is deleted with it. After that both resume and the
    // destructor of gone run without a strip, which would crash if the suspension kept a plain
    // pointer and used it.
    auto window = std::make_unique<QWidget>();
    suspension gone(new u_sheets(window.get()));
    window.reset(); // the strip goes with its window
    gone.resume();
    return seen;
}

// Receives events raised by name.
class subscriber : public QObject {
    Q_OBJECT
public:
    // Q_INVOKABLE puts the method in the meta-object, which makes it callable by name at run time.
    // The prefix in the log tells which handler ran and with what data.
    Q_INVOKABLE void withdata(const QString& data) { got << QStringLiteral("withdata:") + data; }
    // Takes no argument, so an entry that carries data must still be able to reach a handler
    // without parameters.
    Q_INVOKABLE int plain()
    {
        got << QStringLiteral("plain");
        return 1;
    }
    QStringList got;
};

} // namespace

class test_framework : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the first test. Tabs are opened by class name, so the strip
    // tests depend on this registration.
    void initTestCase() { registerModule<plaincontainer>(QStringLiteral("plaincontainer")); }
    // Runs before each test and each data row, with cleanup after each, so no window of one case
    // is left open for the next.
    void init() { testinit(); }
    void cleanup() { cleanupwindows(); }

    // --- data store -------------------------------------------------------------------------

    void unknownDefinitionFails()
    {
        n_svc_ds ds;
        // A name that isn't known gives -1 and leaves the store without columns and rows instead
        // of in some partial state.
        QCOMPARE(ds.of_setdataobject(QStringLiteral("no_such_definition")), -1);
        QCOMPARE(ds.columncount(), 0);
        QCOMPARE(ds.rowcount(), 0);
        QCOMPARE(ds.insertrow(), 1); // a row without columns is harmless
        QCOMPARE(ds.getitemstring(1, 1), QString());
    }

    void explorerTreeColumnsAndInitialValues()
    {
        n_svc_ds ds;
        // The store is given its columns by name; it then has the columns but no rows yet.
        QCOMPARE(ds.of_setdataobject(QStringLiteral("explorer_tree")), 1);
        const QStringList expected{
            QStringLiteral("parentnode"), QStringLiteral("node"),         QStringLiteral("displaytext"),
            QStringLiteral("tabtext"),    QStringLiteral("classname"),    QStringLiteral("staticclass"),
            QStringLiteral("sortorder"),  QStringLiteral("pictureindex"), QStringLiteral("selectedpictureindex"),
            QStringLiteral("expanded")};
        QStringList names;
        // Column numbers run from 1 to columncount inclusive. The names are compared in order
        // because code elsewhere in these tests addresses columns by number.
        for (int c = 1; c <= ds.columncount(); ++c)
            names << ds.column(c)->name;
        QCOMPARE(names, expected);
        // Column 3 is displaytext, in the order just compared.
        QCOMPARE(ds.column(3)->maxlength, 256);
        QCOMPARE(ds.column(1)->header, QStringLiteral("Parentnode"));
        QCOMPARE(ds.rowcount(), 0);
        // insertrow without an argument appends and gives back the new row's number, which is used
        // for the cell reads below.
        const int r = ds.insertrow();
        QCOMPARE(ds.getitemnumber(r, QStringLiteral("parentnode")), std::optional<double>(0));
        QCOMPARE(ds.getitemnumber(r, QStringLiteral("node")), std::optional<double>(0));
        QCOMPARE(ds.getitemnumber(r, QStringLiteral("staticclass")), std::optional<double>(0));
        QCOMPARE(ds.getitemnumber(r, QStringLiteral("expanded")), std::optional<double>(1));
        // A number cell that is null reads as an empty optional, which differs from the 0 that
        // parentnode and node start with. Null text likewise reads as a null QString.
        QVERIFY(!ds.getitemnumber(r, QStringLiteral("sortorder")));
        QVERIFY(ds.getitemstring(r, QStringLiteral("classname")).isNull());
    }

    void setitemRejectsBadValues()
    {
        n_svc_ds ds;
        ds.of_setdataobject(QStringLiteral("explorer_tree"));
        const int r = ds.insertrow();
        // No conversion takes place: even text that looks like a number is refused in a number
        // column.
        QCOMPARE(ds.setitem(r, QStringLiteral("node"), QStringLiteral("12")), -1);    // text in a number column
        QCOMPARE(ds.setitem(r, QStringLiteral("classname"), 5.0), -1);                // number in a text column
        // The limit of 256 is inclusive: 257 characters are refused here and 256 are accepted
        // below.
        QCOMPARE(ds.setitem(r, QStringLiteral("classname"), QString(257, u'x')), -1); // too long
        QCOMPARE(ds.setitem(r, QStringLiteral("no_column"), 1.0), -1);
        // Only one row exists, so r + 1 lies past the end; setitem doesn't create rows.
        QCOMPARE(ds.setitem(r + 1, QStringLiteral("node"), 1.0), -1);
        QCOMPARE(ds.setitem(r, QStringLiteral("classname"), QString(256, u'x')), 1);
        // An invalid QVariant stands for null and is accepted, replacing the initial 0 of the
        // column.
        QCOMPARE(ds.setitem(r, QStringLiteral("node"), QVariant()), 1);
        QVERIFY(!ds.getitemnumber(r, QStringLiteral("node")));
    }

    void cloneIsIndependentAndRowIdsAreStable()
    {
        moduletable t;
        t.add(0, 1, QStringLiteral("A"));
        t.add(0, 2, QStringLiteral("B"));
        t.add(0, 3, QStringLiteral("C"));
        // The id is taken before cloning, so it can be looked up in both stores afterwards.
        const qint64 idc = t.ds.getrowidfromrow(3);
        std::unique_ptr<n_svc_ds> copy;
        QCOMPARE(t.ds.of_clone(copy), 1);
        // One cell change and one deletion on the original; the clone must keep the old text and
        // all three rows.
        t.ds.setitem(1, QStringLiteral("displaytext"), QStringLiteral("changed"));
        t.ds.deleterow(2);
        QCOMPARE(copy->getitemstring(1, QStringLiteral("displaytext")), QStringLiteral("A"));
        QCOMPARE(copy->rowcount(), 3);
        QCOMPARE(t.ds.getrowfromrowid(idc), 2); // C moved up a row, kept its id
        // The clone took over the row ids, and since nothing was deleted there, C is still in row
        // 3.
        QCOMPARE(copy->getrowfromrowid(idc), 3);
        QCOMPARE(t.ds.getrowfromrowid(t.ds.getrowidfromrow(1)), 1);
        // An id that no row has gives 0, which is never a valid row number.
        QCOMPARE(t.ds.getrowfromrowid(987654), 0);
        // Row 2 was deleted, yet the new row's id lies above every id handed out before. A tree
        // item that stores an old id can therefore not end up pointing at a different row.
        const int added = t.ds.insertrow();
        QVERIFY(t.ds.getrowidfromrow(added) > idc); // never reused
    }

    // Text cells live in one buffer per column: null and empty stay apart, equal neighbours and a
    // changed cell read back right, in the store and in a tree built from it.
    void textCellsKeepNullEmptyAndChangesApart()
    {
        moduletable t;
        t.add(0, 1, QStringLiteral("Same"));
        t.add(0, 2, QStringLiteral("Same"));
        // QString() is null whereas the next row's text is empty but not null. The two compare
        // equal in Qt, so the checks below ask isNull rather than compare.
        t.add(0, 3, QString());
        t.add(0, 4, QStringLiteral(""));
        const int col = t.ds.columnindex(QStringLiteral("displaytext"));
        // Rows 1 and 2 were filled with equal texts. Changing row 1 must leave row 2 at "Same",
        // whether or not the two shared their characters.
        QCOMPARE(t.ds.setitem(1, col, QStringLiteral("First")), 1);
        QCOMPARE(t.ds.getitemstring(1, col), QStringLiteral("First"));
        QCOMPARE(t.ds.getitemstring(2, col), QStringLiteral("Same"));
        QVERIFY(t.ds.getitemstring(3, col).isNull());
        // Null is an invalid QVariant, whereas the empty text in row 4 is a valid one holding no
        // characters.
        QVERIFY(!t.ds.getitem(3, col).isValid());
        QVERIFY(!t.ds.getitemstring(4, col).isNull());
        QVERIFY(t.ds.getitemstring(4, col).isEmpty());
        QCOMPARE(t.ds.getitem(4, col).toString(), QString());
        QVERIFY(t.ds.getitem(4, col).isValid());
        // Row 1 matched before the change, so the search must now start answering with row 2.
        QCOMPARE(t.ds.find(QStringLiteral("displaytext='Same'"), 1, 99), 2);
        u_svc_tv tree;
        QCOMPARE(convert(t.ds, tree), 4);
        // The last two labels are null and empty, and both print as nothing, which leaves the two
        // trailing commas.
        QCOMPARE(::shape(tree), QStringLiteral("First,Same,,"));
        // All rows are top-level without a sort value, so handle n belongs to row n.
        treeviewitem item;
        tree.getitem(3, item);
        QVERIFY(item.Label.isNull());
        tree.getitem(4, item);
        QVERIFY(!item.Label.isNull());
        // Replaces an empty label by a longer one; both the item record and the model that the
        // view reads must show it.
        item.Label = QStringLiteral("Renamed");
        QCOMPARE(tree.setitem(4, item), 1);
        tree.getitem(4, item);
        QCOMPARE(item.Label, QStringLiteral("Renamed"));
        QCOMPARE(tree.model()->data(tree.of_index(4), Qt::DisplayRole).toString(), QStringLiteral("Renamed"));
    }

    // Clones share their rows until one side changes them: whichever side changes, with whatever
    // change, the other keeps its rows, row ids, answers of find and the texts it handed out.
    void clonesShareRowsUntilEitherChanges_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("changeclone");
        const char* names[] = {"setitem text", "setitem number", "insertrow appended", "insertrow before row 1",
                               "deleterow",    "reset",          "importjson"};
        for (int change = 0; change < 7; ++change) {
            // Each of the seven changes is tried on the original and on the clone, which gives
            // fourteen cases, since sharing must end properly from either side.
            for (const bool clone : {false, true}) {
                QTest::addRow("%s on the %s", names[change], clone ? "clone" : "original") << change << clone;
            }
        }
    }
    void clonesShareRowsUntilEitherChanges()
    {
        QFETCH(int, change);
        QFETCH(bool, changeclone);
        moduletable t;
        t.add(0, 1, QStringLiteral("A"));
        t.add(1, 2, QStringLiteral("B"));
        t.add(0, 3, QStringLiteral("C"));
        std::unique_ptr<n_svc_ds> copy;
        QCOMPARE(t.ds.of_clone(copy), 1);
        // The rest of the test speaks of the changed and the kept store, so the same checks serve
        // both directions.
        n_svc_ds& changed = changeclone ? *copy : t.ds;
        n_svc_ds& kept = changeclone ? t.ds : *copy;
        // Puts every row into one string with its row id in front, so a changed id or order is
        // noticed as well as a changed cell.
        const auto snapshot = [](const n_svc_ds& ds) {
            QStringList cells;
            for (int r = 1; r <= ds.rowcount(); ++r) {
                QStringList row{QString::number(ds.getrowidfromrow(r))};
                for (int c = 1; c <= ds.columncount(); ++c)
                    row << ds.getitemstring(r, c);
                cells << row.join(QLatin1Char('|'));
            }
            return cells.join(QLatin1Char('\n'));
        };
        const QString before = snapshot(kept);
        const int labelcol = kept.columnindex(QStringLiteral("displaytext"));
        // A view into the store's own characters, taken before the change. It has to stay readable
        // although the other store is about to write.
        const QStringView label = kept.of_textat(1, labelcol);
        // Searching before the change gives the store a chance to set up its lookup data, so that
        // stale or shared lookup data would show in the same search further down.
        QCOMPARE(kept.find(QStringLiteral("node=3"), 1, 99), 3);
        // Row 1 is edited or deleted and the table emptied or replaced, so that the changes touch
        // cells, row numbers and the whole set of rows.
        switch (change) {
        case 0: QCOMPARE(changed.setitem(1, labelcol, QStringLiteral("changed")), 1); break;
        case 1: QCOMPARE(changed.setitem(3, QStringLiteral("node"), 30.0), 1); break;
        case 2: changed.insertrow(); break;
        case 3: changed.insertrow(1); break;
        case 4: QCOMPARE(changed.deleterow(1), 1); break;
        case 5: changed.reset(); break;
        case 6: QCOMPARE(changed.of_importjson(R"([{"node": 9, "displaytext": "Z"}])"), 1); break;
        }
        // Makes sure the change really happened; without it the checks on the kept store would
        // prove nothing.
        QVERIFY(snapshot(changed) != before);
        QCOMPARE(snapshot(kept), before);
        QCOMPARE(label.toString(), QStringLiteral("A")); // what it handed out still reads the same
        // After the deletion or the insertion before row 1 the changed store has node 3 in another
        // row, while the kept one must still find it in row 3.
        QCOMPARE(kept.find(QStringLiteral("node=3"), 1, 99), 3);
        QCOMPARE(kept.of_findfirst(kept.columnindex(QStringLiteral("node")), 3), 3);
        QCOMPARE(kept.getrowfromrowid(kept.getrowidfromrow(3)), 3);
        // Changing the kept side later copies nothing back either.
        const QString changedbefore = snapshot(changed);
        // The stores are apart by now, so a write to the kept one must not reach the other.
        kept.setitem(2, labelcol, QStringLiteral("again"));
        QCOMPARE(snapshot(changed), changedbefore);
    }

    void find_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("row");
        // The table holds the nodes 1, 7, 3, 7 and 0 in rows 1 to 5. The answer is the first
        // matching row between start and end, 0 when none matches and -1 when the expression can't
        // be used.
        QTest::newRow("first of repeated ids") << "node=7" << 1 << 99 << 2;
        QTest::newRow("from a later start") << "node=7" << 3 << 99 << 4;
        // Both bounds are inclusive, so 3 to 3 searches row 3 alone, whose node is 3.
        QTest::newRow("end before the match") << "node=7" << 3 << 3 << 0;
        QTest::newRow("no such node") << "node=12" << 1 << 99 << 0;
        // Row 5 was inserted without a node and holds the column's initial value 0, so it is found
        // like any other number.
        QTest::newRow("unset node is 0") << "node=0" << 1 << 99 << 5;
        // Blanks around the parts and the case of the column name make no difference.
        QTest::newRow("blanks and case") << "  NODE = 7 " << 1 << 99 << 2;
        QTest::newRow("string literal") << "classname='u_b'" << 1 << 99 << 2;
        // Inside a quoted literal two quotes stand for one, so this searches for the text it's.
        QTest::newRow("doubled quote") << "displaytext='it''s'" << 1 << 99 << 3;
        QTest::newRow("and") << "node=7 and classname='u_d'" << 1 << 99 << 4;
        // Row 3 satisfies the second half of the parentheses. Its classname is u_c, so the negated
        // part is true as well.
        QTest::newRow("or with parentheses") << "(node=99 or node=3) and not classname='x'" << 1 << 99 << 3;
        QTest::newRow("less than") << "node < 5 and node > 0" << 1 << 99 << 1;
        // The search starts at row 5, whose classname is null. Even "not equal" fails for it, so
        // the answer is 0 rather than 5.
        QTest::newRow("null never matches") << "classname <> 'zzz'" << 5 << 99 << 0;
        // From here on the expression itself is unusable; -1 keeps that apart from a search that
        // simply found nothing.
        QTest::newRow("unknown column") << "nosuch=1" << 1 << 99 << -1;
        QTest::newRow("type mismatch") << "node='7'" << 1 << 99 << -1;
        QTest::newRow("no literal") << "node=" << 1 << 99 << -1;
        QTest::newRow("trailing text") << "node=1 x" << 1 << 99 << -1;
        QTest::newRow("not code") << "node=1; drop table" << 1 << 99 << -1;
        QTest::newRow("unclosed string") << "classname='u_b" << 1 << 99 << -1;
        QTest::newRow("empty") << "" << 1 << 99 << -1;
    }
    void find()
    {
        QFETCH(QString, expression);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, row);
        moduletable t;
        t.add(0, 1, QStringLiteral("A"), QStringLiteral("u_a"));
        t.add(0, 7, QStringLiteral("B"), QStringLiteral("u_b"));
        t.add(0, 3, QStringLiteral("it's"), QStringLiteral("u_c"));
        t.add(0, 7, QStringLiteral("D"), QStringLiteral("u_d"));
        // This row keeps its initial values; the cases for an unset node and for null rely on it.
        const int r = t.ds.insertrow(); // node 0, classname null
        Q_UNUSED(r);
        // Most cases end at 99 although there are five rows, so an end beyond the table must be
        // accepted.
        QCOMPARE(t.ds.find(expression, start, end), row);
    }

    void findIndexFollowsChanges()
    {
        moduletable t;
        t.add(0, 1, QStringLiteral("A"));
        t.add(0, 2, QStringLiteral("B"));
        // The first search may set up an index on the node column; every change that follows would
        // make a stale one give a wrong answer.
        QCOMPARE(t.ds.find(QStringLiteral("node=2"), 1, 2), 2);
        // Now both rows have node 2, and the lower row number has to win.
        t.ds.setitem(1, QStringLiteral("node"), 2.0);
        QCOMPARE(t.ds.find(QStringLiteral("node=2"), 1, 2), 1);
        // Deleting row 1 moves the other row with node 2 up to row 1, and nothing with node 1 is
        // left.
        t.ds.deleterow(1);
        QCOMPARE(t.ds.find(QStringLiteral("node=2"), 1, 1), 1);
        QCOMPARE(t.ds.find(QStringLiteral("node=1"), 1, 1), 0);
        // Inserting before row 1 pushes the match down to row 2; the new row itself has node 0.
        t.ds.insertrow(1);
        QCOMPARE(t.ds.find(QStringLiteral("node=2"), 1, 2), 2);
    }

    void importJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Otherwise it is a part of the expected message, matched with contains, so the remaining
        // wording may vary.
        QTest::addColumn<QString>("error"); // empty: the import succeeds
        // The second object leaves out several columns and gives sortorder as null, covering both
        // a missing and a null value.
        QTest::newRow("rows") << QByteArray(R"([{"parentnode":0,"node":1,"displaytext":"Home","classname":"u_home"},
                                                {"node":2,"displaytext":"Orders","sortorder":null}])")
                              << QString();
        QTest::newRow("empty array") << QByteArray("[]") << QString();
        // The fault is in the second line of the input, so the message has to count lines and not
        // just bytes.
        QTest::newRow("malformed") << QByteArray("[{\"node\": 1},\n {\"node\" 2}]") << QStringLiteral("line 2, column");
        QTest::newRow("not an array") << QByteArray(R"({"node":1})") << QStringLiteral("expected an array");
        QTest::newRow("row not an object") << QByteArray("[1]") << QStringLiteral("row 1: expected an object");
        // The first row is good and the second isn't, which lets the test see that a row read
        // before the fault isn't kept.
        QTest::newRow("text in a number column")
            << QByteArray(R"([{"node":1},{"node":"2"}])") << QStringLiteral("row 2, column 'node': expected a number");
        QTest::newRow("number in a text column")
            << QByteArray(R"([{"classname":5}])") << QStringLiteral("row 1, column 'classname': expected a text");
        QTest::newRow("unknown column") << QByteArray(R"([{"nodes":1}])")
                                        << QStringLiteral("row 1: unknown column 'nodes'");
        QTest::newRow("too long") << QByteArray("[{\"displaytext\":\"") + QByteArray(300, 'x') + QByteArray("\"}]")
                                  << QStringLiteral("longer than 256");
    }
    void importJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        moduletable t;
        // This row tells replacing from adding: it must be gone after a successful import and
        // still be there after a failed one.
        t.add(0, 9, QStringLiteral("Before"));
        QString why;
        const int result = t.ds.of_importjson(json, &why);
        if (error.isEmpty()) {
            QCOMPARE(result, 1);
            QVERIFY(why.isEmpty());
            // For the empty array the row count is 0, so this searches from 1 to 0, an empty range
            // that gives 0 as well.
            QVERIFY(t.ds.find(QStringLiteral("node=9"), 1, t.ds.rowcount()) == 0);
            // Of the successful cases just the one named "rows" leaves two rows, so the cell
            // checks apply to it alone.
            if (t.ds.rowcount() == 2) {
                QCOMPARE(t.ds.getitemstring(2, QStringLiteral("displaytext")), QStringLiteral("Orders"));
                // The object had no expanded key, so the column's initial value 1 applies, as it
                // does with insertrow.
                QCOMPARE(t.ds.getitemnumber(2, QStringLiteral("expanded")), std::optional<double>(1)); // initial value
                QCOMPARE(t.ds.getrowfromrowid(t.ds.getrowidfromrow(2)), 2);
            }
        } else {
            QCOMPARE(result, -1);
            QVERIFY2(why.contains(error), qPrintable(why));
            // The import has to be all or nothing: the old row is the one left even where an
            // earlier row of the input was valid.
            QCOMPARE(t.ds.rowcount(), 1); // nothing half-loaded
            QCOMPARE(t.ds.getitemstring(1, QStringLiteral("displaytext")), QStringLiteral("Before"));
        }
    }

    void importJsonFileNamesTheFile()
    {
        moduletable t;
        QString why;
        QCOMPARE(t.ds.of_importjsonfile(QStringLiteral("/nonexistent/modules.json"), &why), -1);
        // The message starts with the path and a colon, so a host that loads several files can
        // tell which one failed.
        QVERIFY(why.startsWith(QStringLiteral("/nonexistent/modules.json: ")));
    }

    void findFirstAnswersAsFindWould_data()
    {
        QTest::addColumn<QList<double>>("nodes");
        // The two lists cover both kinds of index: small whole numbers close together, and
        // fractions, negatives and values up to 1e12.
        QTest::newRow("whole numbers (dense)") << QList<double>{7, 7, 3, 1, 12, 3};
        QTest::newRow("fractions and far apart (hashed)") << QList<double>{0.5, 7, 1e12, 7, -3};
    }
    void findFirstAnswersAsFindWould()
    {
        QFETCH(QList<double>, nodes);
        moduletable t;
        for (const double n : nodes) {
            const int r = t.ds.insertrow();
            t.ds.setitem(r, QStringLiteral("node"), n);
        }
        // This null must not be found when 0.0 is looked up below.
        t.ds.setitem(t.ds.insertrow(), QStringLiteral("node"), QVariant()); // a null
        const int col = t.ds.columnindex(QStringLiteral("node"));
        // Each list lacks some of these values, so misses are compared as well as hits.
        for (const double v : {7.0, 3.0, 0.5, 1e12, -3.0, 0.0, 99.0, 7.5}) {
            // Seventeen significant digits are enough to turn a double into text and back without
            // loss, so both lookups search for the same number. The expression search serves as
            // the reference answer.
            const int expected = t.ds.find(QStringLiteral("node=") + QString::number(v, 'g', 17), 1, t.ds.rowcount());
            QCOMPARE(t.ds.of_findfirst(col, v), expected);
        }
        // Every later row moves up by one. In both lists nodes[1] is 7, which is now in row 1.
        t.ds.deleterow(1); // the index follows the table
        QCOMPARE(t.ds.of_findfirst(col, nodes[1]),
                 t.ds.find(QStringLiteral("node=") + QString::number(nodes[1], 'g', 17), 1, 99));
        // A text column has no numbers to look up, and the answer is 0 rather than an error.
        QCOMPARE(t.ds.of_findfirst(t.ds.columnindex(QStringLiteral("classname")), 1), 0);
    }

    // Repeated values walked in row order, whichever lookup built the column's index first.
    void findNextWalksRepeatedValues_data()
    {
        QTest::addColumn<bool>("findfirstbefore");
        QTest::newRow("find first") << false;
        QTest::newRow("of_findfirst first") << true;
    }
    void findNextWalksRepeatedValues()
    {
        QFETCH(bool, findfirstbefore);
        moduletable t;
        // The value 2 ends up in rows 1, 3 and 5.
        for (const double n : {2.0, 1.0, 2.0, 3.0, 2.0})
            t.ds.setitem(t.ds.insertrow(), QStringLiteral("node"), n);
        const int col = t.ds.columnindex(QStringLiteral("node"));
        // Decides which lookup comes first on a fresh table, so an index built by either must
        // serve the other.
        if (findfirstbefore)
            QCOMPARE(t.ds.of_findfirst(col, 2.0), 1);
        // The range starts at row 2, so the match in row 1 is passed over.
        QCOMPARE(t.ds.find(QStringLiteral("node=2"), 2, 5), 3);
        // The last argument is the row to continue after, and 0 starts before the first row.
        // Feeding each answer back in walks through 1, 3 and 5 and ends with 0.
        QCOMPARE(t.ds.of_findnext(col, 2.0, 0), 1);
        QCOMPARE(t.ds.of_findnext(col, 2.0, 1), 3);
        QCOMPARE(t.ds.of_findnext(col, 2.0, 3), 5);
        QCOMPARE(t.ds.of_findnext(col, 2.0, 5), 0);
        QCOMPARE(t.ds.of_findnext(col, 4.0, 0), 0);
        // Without row 1 the column reads 1, 2, 3, 2, so the first 2 is now in row 2.
        t.ds.deleterow(1); // the index follows the table
        QCOMPARE(t.ds.of_findnext(col, 2.0, 0), 2);
        QCOMPARE(t.ds.of_findnext(t.ds.columnindex(QStringLiteral("classname")), 2.0, 0), 0);
    }

    void wholeNumbersOnlyWhenTheyFit()
    {
        using ds = n_svc_ds;
        // The lowest qint64 is exactly -2^63, which a double can hold, so the lower bound is
        // inclusive.
        QCOMPARE(ds::of_towhole<qint64>(-9223372036854775808.0), std::numeric_limits<qint64>::min());
        // The highest qint64 is one less than this and has no exact double, so the upper limit has
        // to be tested as "less than 2^63". Converting a value that doesn't fit is undefined in
        // C++, which is why such values become 0.
        QCOMPARE(ds::of_towhole<qint64>(9223372036854775808.0), qint64(0)); // 2^63 does not fit
        QCOMPARE(ds::of_towhole<qint64>(1e308), qint64(0));
        // A null cell and NaN both give 0, so callers get a plain integer without a test of their
        // own.
        QCOMPARE(ds::of_towhole<qint64>(std::nullopt), qint64(0));
        QCOMPARE(ds::of_towhole<qint64>(std::numeric_limits<double>::quiet_NaN()), qint64(0));
        // Fractions are cut off towards zero: -1.5 gives -1, not -2.
        QCOMPARE(ds::of_towhole<int>(-1.5), -1);
        // The range applies to the value after the fraction is cut off, so 2147483647.9 still fits
        // an int, while 2147483648.0 is one too many.
        QCOMPARE(ds::of_towhole<int>(2147483647.9), 2147483647);
        QCOMPARE(ds::of_towhole<int>(2147483648.0), 0);
        QCOMPARE(ds::of_towhole<int>(-2147483648.0), std::numeric_limits<int>::min());
        QCOMPARE(ds::of_towhole<int>(-2147483649.0), 0);
    }

    void deepExpressionsAreRefused()
    {
        // Accepts any column name as number column 0, so a refusal below comes from the
        // expression's size and not from a name.
        const auto resolver = [](const QString&) { return std::make_optional(std::make_pair(0, columntype::number)); };
        // Two hundred nested parentheses around a valid comparison; a parser that recursed without
        // a limit could run out of stack on longer input of this kind.
        QString deep = QString(200, u'(') + QStringLiteral("a=1") + QString(200, u')');
        QVERIFY(!dsexpression::of_parse(deep, resolver));
        // A thousand comparisons joined by "or" have no nesting in the text, but they have to be
        // refused too. The small nested expression at the end shows that ordinary use still
        // parses.
        QStringList many;
        for (int i = 0; i < 1000; ++i)
            many << QStringLiteral("a=1");
        QVERIFY(!dsexpression::of_parse(many.join(QStringLiteral(" or ")), resolver));
        QVERIFY(dsexpression::of_parse(QStringLiteral("((a=1))"), resolver));
    }

    void emptinessRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("empty");
        QTest::newRow("null") << QString() << true;
        QTest::newRow("empty") << QStringLiteral("") << true;
        // Blanks and tabs count as empty too; the last case shows that blanks around a real
        // character don't.
        QTest::newRow("blanks") << QStringLiteral("  \t ") << true;
        QTest::newRow("text") << QStringLiteral(" x ") << false;
    }
    void emptinessRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, empty);
        QCOMPARE(n_svc_isempty::of_isempty(text), empty);
    }

    // --- services -----------------------------------------------------------------------------

    void managerOwnsWhatItLoads()
    {
        // The count covers every service alive in the process, so the checks are relative to what
        // was there before.
        const int before = n_svc_mgr::of_livecount();
        {
            n_svc_mgr mgr;
            n_svc_menu* menu = nullptr;
            n_svc_tv* tv = nullptr;
            QCOMPARE(mgr.of_loadsvc(menu, QStringLiteral("n_svc_menu")), 1);
            QVERIFY(menu);
            // The name is known, but the service isn't of the type the pointer asks for. The call
            // gives -1, leaves the pointer null and keeps no instance, as the count below shows.
            QCOMPARE(mgr.of_loadsvc(tv, QStringLiteral("n_svc_menu")), -1); // wrong type
            QVERIFY(!tv);
            // The message has to be announced before the call that prints it.
            QTest::ignoreMessage(QtWarningMsg, "zemexp: no service named \"no_such_service\"");
            QCOMPARE(mgr.of_loadsvc(tv, QStringLiteral("no_such_service")), -1);
            QCOMPARE(mgr.of_loadsvc(tv, QStringLiteral("no_such_service")), -1); // warned once
            // Of the four loads one succeeded, so one more service is alive.
            QCOMPARE(n_svc_mgr::of_livecount(), before + 1);
        }
        // The manager has gone out of scope and taken its service along, without any call to
        // release it.
        QCOMPARE(n_svc_mgr::of_livecount(), before);
    }

    void hostServicesAreFoundByNameUntilUnregistered()
    {
        const QString name = QStringLiteral("test_hostmenu");
        // The host hands over a factory under a name; managers then load the service like a
        // built-in one.
        QVERIFY(n_svc_mgr::of_registerservice(name, [] { return std::make_unique<n_svc_menu>(); }));
        {
            // The block ends the manager and its service before the name is taken away again.
            n_svc_mgr mgr;
            n_svc_menu* menu = nullptr;
            QCOMPARE(mgr.of_loadsvc(menu, name), 1);
            QVERIFY(menu);
        }
        QVERIFY(n_svc_mgr::of_servicenames().contains(name));
        QVERIFY(n_svc_mgr::of_unregisterservice(name));
        // The second removal finds nothing under the name and says so with false.
        QVERIFY(!n_svc_mgr::of_unregisterservice(name));
        n_svc_mgr mgr;
        n_svc_menu* menu = nullptr;
        QTest::ignoreMessage(QtWarningMsg, "zemexp: no service named \"test_hostmenu\"");
        // Once the name is gone, loading fails as for a name that was never registered, even in a
        // new manager.
        QCOMPARE(mgr.of_loadsvc(menu, name), -1);
    }

    void menuRaisesTheChosenEntryByName()
    {
        subscriber s;
        std::vector<str_menuitem> items(3);
        // The entry gives its label, its data, the object to notify and the name of the method to
        // call. Choosing this one must call withdata on s with "1".
        items[0] = {QStringLiteral("One"), QStringLiteral("1"), &s, QStringLiteral("withdata"), {}};
        items[1] = {QStringLiteral("Two"), QStringLiteral("2"), &s, QStringLiteral("plain"), {}};
        // No method of this name exists on s; the entry is shown like the others, and choosing it
        // changes nothing.
        items[2] = {QStringLiteral("Three"), QStringLiteral("3"), &s, QStringLiteral("missing"), {}};
        // Each round opens a fresh menu from the same items and chooses another entry.
        for (int entry = 0; entry < 3; ++entry) {
            n_svc_mgr mgr;
            n_svc_menu* menu = nullptr;
            mgr.of_loadsvc(menu, QStringLiteral("n_svc_menu"));
            // The call returns while the menu is still open, so the test can fetch the menu and
            // act on it afterwards.
            QCOMPARE(menu->of_createmenu(items, 20, 20), 1);
            QMenu* shown = openmenu();
            QCOMPARE(menutexts(shown),
                     (QStringList{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}));
            QVERIFY(choosemenuentry(shown, entry));
        }
        // The missing handler is a quiet no-op (failOnWarning would catch a warning).
        QCOMPARE(s.got, (QStringList{QStringLiteral("withdata:1"), QStringLiteral("plain")}));
        // Raising an event on no object is answered with false and doesn't crash.
        QVERIFY(!eventinvoker::of_raise(nullptr, QStringLiteral("plain")));
    }

    void dismissedMenuRaisesNothing()
    {
        subscriber s;
        std::vector<str_menuitem> items{{QStringLiteral("One"), QStringLiteral("1"), &s, QStringLiteral("plain"), {}}};
        n_svc_mgr mgr;
        n_svc_menu* menu = nullptr;
        mgr.of_loadsvc(menu, QStringLiteral("n_svc_menu"));
        menu->of_createmenu(items, 20, 20);
        // Escape closes the menu without a choice, so the subscriber must hear nothing.
        QTest::keyClick(openmenu(), Qt::Key_Escape);
        QVERIFY(!openmenu());
        QVERIFY(s.got.isEmpty());
        // Without entries no menu is opened, and the caller gets -1.
        QCOMPARE(menu->of_createmenu({}, 0, 0), -1);
    }

    void imageListsResolveNamesAndNumbers()
    {
        n_imagelist* list = n_imagelist::of_getlist(QStringLiteral("imgcommon16"));
        QVERIFY(list);
        QVERIFY(n_imagelist::of_getlist(QStringLiteral("imgcommon24")));
        QVERIFY(!n_imagelist::of_getlist(QStringLiteral("nosuchlist")));
        // A picture is known by its name and by a number counted from 1; 0 stands for no picture.
        const int folder = list->of_getindex(QStringLiteral("FOLDER"));
        QVERIFY(folder > 0);
        QCOMPARE(list->of_resolve(QStringLiteral("FOLDER")), folder);
        // A number written as text is taken as a picture number, so a table cell may hold either
        // form.
        QCOMPARE(list->of_resolve(QString::number(folder)), folder);
        QCOMPARE(list->of_resolve(QStringLiteral("NO_SUCH_IMAGE")), 0);
        // Zero, an unknown name and a number just past the last picture all end up as 0, no
        // picture, instead of an error.
        QCOMPARE(list->of_resolve(QStringLiteral("0")), 0);
        QCOMPARE(list->of_resolve(QString::number(list->of_count() + 1)), 0);
        for (const char* name : {"ARROW_LEFT", "ARROW_RIGHT", "ARROW_GREEN_UP", "FOLDERS", "WINDOW_REMOVE", "STOP"})
            QVERIFY2(!list->of_geticon(QString::fromLatin1(name)).isNull(), name);
        // Sharp on a high-density screen: every image has (or draws) twice the list's size.
        const n_imagelist* large = n_imagelist::of_getlist(QStringLiteral("imgcommon24"));
        for (int i = 1; i <= large->of_count(); ++i) {
            // With a pixel ratio of 2 the pixmap's width is in device pixels. Since Qt doesn't
            // enlarge a pixmap icon beyond what it has, a picture available in the plain size
            // alone would come back too narrow.
            const QPixmap pm = large->of_geticon(i).pixmap(large->size, 2.0);
            QVERIFY2(pm.width() >= 2 * large->size.width(), qPrintable(large->imagename[static_cast<size_t>(i - 1)]));
        }
        // Both lists number their pictures alike.
        QCOMPARE(n_imagelist::of_getlist(QStringLiteral("imgcommon24"))->imagename, list->imagename);
    }

    // --- list view ------------------------------------------------------------------------------

    // What the list hands out is what it was given, and what a view or a screen reader asks of an
    // item (label, icon only for a picture, item data) comes from the same record.
    void listViewItemsRoundTripAndShowTheirRoles()
    {
        u_svc_lv lv;
        const n_imagelist* large = lv.largepicturelist();
        // Each record holds a label, a picture number and a data value; B has 0 and therefore no
        // picture.
        lv.of_setitems({{QStringLiteral("A"), 1, 11}, {QStringLiteral("B"), 0, 12}});
        // Gives back the new item's number, which is also the count, since items are added at the
        // end.
        QCOMPARE(lv.additem({QStringLiteral("C"), 3, 13}), 3);
        QCOMPARE(lv.totalitems(), 3);
        QCOMPARE(lv.model()->rowCount(), 3);
        listviewitem item;
        QCOMPARE(lv.getitem(3, item), 1);
        QCOMPARE(item.Label, QStringLiteral("C"));
        QCOMPARE(item.PictureIndex, 3);
        QCOMPARE(item.Data, qint64(13));
        // Numbers 0 and 4 lie on either side of the valid 1 to 3, and both are refused.
        QCOMPARE(lv.getitem(0, item), -1);
        QCOMPARE(lv.getitem(4, item), -1);
        // The model counts from 0, so its row 0 is the list's item 1.
        const QModelIndex a = lv.model()->index(0, 0);
        const QModelIndex b = lv.model()->index(1, 0);
        QCOMPARE(a.data(Qt::DisplayRole).toString(), QStringLiteral("A"));
        QCOMPARE(a.data(Qt::AccessibleTextRole).toString(), QStringLiteral("A"));
        // Equal cache keys mean the very same icon, so this shows that picture 1 comes from the
        // large list and isn't just something similar.
        QCOMPARE(a.data(Qt::DecorationRole).value<QIcon>().cacheKey(), large->of_geticon(1).cacheKey());
        QVERIFY(!b.data(Qt::DecorationRole).isValid()); // no picture, no icon
        QCOMPARE(b.data(Qt::UserRole).toLongLong(), qint64(12));
        lv.deleteitems();
        QCOMPARE(lv.totalitems(), 0);
        QCOMPARE(lv.model()->rowCount(), 0);
    }

    // A list over a source shows the source's rows as they are now; it re-reads their number only
    // when told, and an item appended later joins copies of the source's rows.
    void listViewShowsASourceWithoutCopies()
    {
        struct rows : listviewsource {
            std::vector<listviewitem>* items = nullptr;
            int count() const override { return int(items->size()); }
            const listviewitem* at(int row) const
            {
                // The vector can shrink while the list still believes in its old number of rows,
                // so every access is checked and a row that is gone reads as empty.
                return row >= 0 && row < count() ? &(*items)[size_t(row)] : nullptr;
            }
            QString label(int row) const override { return at(row) ? at(row)->Label : QString(); }
            int picture(int row) const override { return at(row) ? at(row)->PictureIndex : 0; }
            qint64 data(int row) const override { return at(row) ? at(row)->Data : 0; }
        };
        std::vector<listviewitem> kept{{QStringLiteral("A"), 1, 11}, {QStringLiteral("B"), 0, 12}};
        auto source = std::make_unique<rows>();
        source->items = &kept;
        u_svc_lv lv;
        // The list takes over the source object, but the source just points to kept, which stays
        // with the test and has to outlive its use.
        lv.of_setsource(std::move(source));
        QCOMPARE(lv.totalitems(), 2);
        const QAbstractItemModel* m = lv.model();
        QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
        kept[1].Label = QStringLiteral("B2");
        // The range is in model rows counted from 0: 1 to 1 is the second row. One signal for the
        // whole range is expected.
        lv.of_sourcechanged(1, 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("B2"));
        listviewitem item;
        // Item 1 is read from the source on request, though no item record was ever given to the
        // list.
        QCOMPARE(lv.getitem(1, item), 1);
        QCOMPARE(item.Label, QStringLiteral("A"));
        QCOMPARE(item.PictureIndex, 1);
        QCOMPARE(item.Data, qint64(11));
        // Rows the views do not know of yet stay unseen until the reset; rows gone read empty.
        kept.push_back({QStringLiteral("C"), 0, 13});
        // Views may ask for rows only within the count they were told, so the count stays at 2
        // until the reset announces the third.
        QCOMPARE(m->rowCount(), 2);
        lv.of_sourcereset();
        QCOMPARE(m->rowCount(), 3);
        // The model still has three rows here. The last of them no longer exists in the source and
        // must read as an empty label, not beyond the vector's end.
        kept.pop_back();
        QCOMPARE(m->index(2, 0).data().toString(), QString());
        lv.of_sourcereset();
        // The source has two rows again, so the appended item becomes number 3. From here on the
        // list needs storage of its own, which is why it copies the source's rows.
        QCOMPARE(lv.additem({QStringLiteral("D"), 2, 14}), 3);
        kept.clear(); // the list holds its own copies now
        QStringList labels;
        for (int r = 0; r < m->rowCount(); ++r)
            labels << m->index(r, 0).data().toString();
        QCOMPARE(labels, (QStringList{"A", "B2", "D"}));
    }

    // --- tree building --------------------------------------------------------------------------

    void treeFromTable_data()
    {
        QTest::addColumn<QString>("rows"); // parent:node:label[:sort] separated by blanks
        QTest::addColumn<QString>("shape");
        QTest::newRow("nesting") << "0:1:A 1:2:B 2:3:C 0:4:D"
                                 << "A(B(C)),D";
        // C has sort value 1 and comes first. A and D share 3 and stay in row order, and B and E
        // have none and follow at the end, also in row order.
        QTest::newRow("sort order, nulls last, ties in row order") << "0:1:A:3 0:2:B 0:3:C:1 0:4:D:3 0:5:E"
                                                                   << "C,A,D,B,E";
        // No row has node 77, so B is shown at the top level instead of being lost.
        QTest::newRow("orphan is top-level") << "0:1:A 77:2:B 1:3:C"
                                             << "A(C),B";
        // The parent -1 doesn't exist either, so a table that marks its roots with -1 works as
        // well.
        QTest::newRow("root value -1") << "-1:1:A 1:2:B"
                                       << "A(B)";
        // A, B and C are each other's ancestors in a circle: 1 has parent 3, 3 has parent 2 and 2
        // has parent 1. Each of them is lifted to the top, while E, which merely hangs below B,
        // stays there.
        QTest::newRow("cycle lifted to the top") << "3:1:A 1:2:B 2:3:C 0:4:D 2:5:E"
                                                 << "A,B(E),C,D";
        // The smallest cycle: A names itself as its parent and becomes a top-level item that keeps
        // its child B.
        QTest::newRow("self-parent") << "1:1:A 1:2:B"
                                     << "A(B)";
        QTest::newRow("repeated node ids: children go to the first") << "0:1:A 0:1:A2 1:2:B"
                                                                     << "A(B),A2";
        QTest::newRow("children listed before their parent row") << "1:2:B 0:1:A"
                                                                 << "A(B)";
        QTest::newRow("empty table") << ""
                                     << "";
    }
    void treeFromTable()
    {
        QFETCH(QString, rows);
        QFETCH(QString, shape);
        moduletable t;
        // Skipping empty parts makes the empty text give no rows at all instead of one row with
        // missing fields.
        for (const QString& row : rows.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList f = row.split(QLatin1Char(':'));
            // A row without a fourth part gets an invalid QVariant, which is a null sort value,
            // and not 0, which would sort first.
            t.add(f[0].toInt(), f[1].toInt(), f[2], QStringLiteral("u_rec"),
                  f.size() > 3 ? QVariant(f[3].toDouble()) : QVariant());
        }
        u_svc_tv tree;
        QCOMPARE(convert(t.ds, tree), t.ds.rowcount());
        QCOMPARE(tree.of_count(), t.ds.rowcount()); // exactly one item per row
        // The data column shape hides the function of that name here, so the function is called
        // with a leading "::".
        QCOMPARE(::shape(tree), shape);
        if (tree.of_count() > 0)
            QCOMPARE(tree.finditem(tvnavigation::roottreeitem, 0), 1); // handle 1 is the first top-level item
        // Leaves tell the view they never have children; an item with children must not, or it
        // could not be expanded.
        for (int h = 1; h <= tree.of_count(); ++h) {
            treeviewitem item;
            tree.getitem(h, item);
            const bool never = tree.model()->flags(tree.of_index(h)).testFlag(Qt::ItemNeverHasChildren);
            // The flag, the item record and hasChildren must agree for every item.
            QCOMPARE(never, !item.Children);
            QCOMPARE(tree.model()->hasChildren(tree.of_index(h)), item.Children);
        }
        // The item the builder names for each row is the one made of that row, on a second fill
        // too, whose handles continue after the first's.
        for (int fill = 0; fill < 2; ++fill) {
            std::vector<int> itemofrow;
            QCOMPARE(converttotree(&t.ds, &tree, treecolumns{}, itemofrow), t.ds.rowcount());
            QCOMPARE(static_cast<int>(itemofrow.size()), t.ds.rowcount());
            for (int r = 1; r <= t.ds.rowcount(); ++r) {
                // itemofrow is indexed by row number minus 1 and holds the handle. Handles follow
                // display order, so with sorting or nesting they differ from the row numbers.
                const int h = itemofrow[static_cast<size_t>(r - 1)];
                // The item's data is the row id, which is how a selected item leads back to its
                // row even after rows have moved.
                QCOMPARE(tree.of_getdata(h), t.ds.getrowidfromrow(r));
                QCOMPARE(tree.of_getlabel(h), t.ds.getitemstring(r, QStringLiteral("displaytext")));
            }
        }
    }

    // The focus alone selects nothing: a tree without a current item that gets the focus (a popup
    // menu closing, the Tab key) makes its first item the keyboard's starting point, and only a key
    // or a click then selects.
    void theFocusAloneSelectsNothing()
    {
        // Counts the questions and leaves the answer to the base class, so the tree behaves as it
        // normally would.
        struct countingtree : u_svc_tv {
            int asked = 0;
            int selectionchanging(int oldhandle, int newhandle) override
            {
                ++asked;
                return u_svc_tv::selectionchanging(oldhandle, newhandle);
            }
        };
        moduletable t;
        t.add(0, 1, QStringLiteral("A"));
        t.add(0, 2, QStringLiteral("B"));
        countingtree tree;
        convert(t.ds, tree);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree)); // shown, it has the focus already
        QCOMPARE(tree.asked, 0);
        // Imitates the focus coming back after a popup menu has closed, without having to open
        // one.
        QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
        QCoreApplication::sendEvent(&tree, &in);
        QCOMPARE(tree.asked, 0);
        QCOMPARE(tree.of_selecteditem(), 0);
        // The first key press is a deliberate move, so it asks exactly once and leaves an item
        // selected.
        QTest::keyClick(&tree, Qt::Key_Down);
        QCOMPARE(tree.asked, 1);
        QVERIFY(tree.of_selecteditem() != 0);
    }

    // The labels are the table's texts as they were at the build: the table and the tree can each
    // change afterwards without the other seeing it, and the next build starts from the table again.
    void labelsStayApartFromTheTableAfterTheBuild()
    {
        moduletable t;
        t.add(0, 1, QStringLiteral("A"));
        t.add(1, 2, QStringLiteral("B"));
        t.add(0, 3, QStringLiteral("C"));
        u_svc_tv tree;
        convert(t.ds, tree);
        // Reads the label through the model, as a view does.
        const auto label = [&tree](int h) { return tree.of_index(h).data().toString(); };
        // The table changes under a tree already built; label 1 must stay "A".
        t.ds.setitem(1, QStringLiteral("displaytext"), QStringLiteral("A2"));
        // The added row must show neither in the count nor in the labels.
        t.add(0, 4, QStringLiteral("D")); // the table's texts grow past what the tree holds
        QCOMPARE(label(1), QStringLiteral("A"));
        QCOMPARE(tree.of_count(), 3);
        treeviewitem item;
        tree.getitem(2, item);
        // An item is changed by reading its record, editing it and writing it back. The table's
        // row 2 must keep "B".
        item.Label = QStringLiteral("B (*)");
        tree.setitem(2, item);
        QCOMPARE(label(2), QStringLiteral("B (*)"));
        QCOMPARE(t.ds.getitemstring(2, QStringLiteral("displaytext")), QStringLiteral("B"));
        QCOMPARE(::shape(tree), QStringLiteral("A(B (*)),C"));
        tree.getitem(3, item);
        QCOMPARE(tree.setitem(3, item), 1); // the same label again changes nothing
        QCOMPARE(label(3), QStringLiteral("C"));
        // The second build replaces the items: "A2" and D come in from the table, and B is back
        // without its mark.
        convert(t.ds, tree);
        QCOMPARE(::shape(tree, 0), QStringLiteral("A2(B),C,D")); // the label set on the old item is gone
    }

    // Copies of a text arena share their characters until one of them adds or clears; neither then
    // sees the other's texts, and null and empty texts stay apart.
    void textArenaCopiesShareUntilOneChanges()
    {
        textarena a;
        // A cell just says where a text lies in the arena, so it can be read through any copy that
        // holds the same characters.
        const textarena::cell alpha = a.add(u"alpha");
        textarena b = a;
        QCOMPARE(b.view(alpha), QStringView(u"alpha"));
        // Adding to b makes it go its own way. Both arenas then place their next text right after
        // "alpha", at the same start, without one overwriting the other.
        const textarena::cell beta = b.add(u"beta");
        const textarena::cell gamma = a.add(u"gamma");
        QCOMPARE(beta.start, gamma.start); // the same place in two arenas that went apart
        QCOMPARE(a.view(gamma), QStringView(u"gamma"));
        QCOMPARE(b.view(beta), QStringView(u"beta"));
        // The sizes count characters: "alpha" and "gamma" make 10 in a, "alpha" and "beta" make 9
        // in b.
        QCOMPARE(a.size(), size_t(10));
        QCOMPARE(b.size(), size_t(9));
        textarena c = b;
        // Clearing the copy empties just c; b must still read its texts.
        c.clear();
        QCOMPARE(c.size(), size_t(0));
        QCOMPARE(b.view(alpha), QStringView(u"alpha"));
        // A null view comes back null, while an empty text comes back empty but not null. Both
        // take no characters, so a length alone couldn't tell them apart.
        QVERIFY(c.view(c.add(QStringView())).isNull());
        const QStringView empty = c.view(c.add(u""));
        QVERIFY(!empty.isNull());
        QVERIFY(empty.isEmpty());
    }

    void itemsCarryRowIdsPicturesAndExpansion()
    {
        moduletable t;
        // A has both pictures by name and 0 as its last value, so it starts collapsed.
        t.add(0, 1, QStringLiteral("A"), QStringLiteral("u_rec"), {}, {}, QStringLiteral("FOLDER"),
              QStringLiteral("FOLDER_OPEN"), 0);
        // The picture is given as the text "3" and the selected one by an unknown name: the first
        // must become number 3 and the second 0.
        t.add(1, 2, QStringLiteral("B"), QStringLiteral("u_rec"), {}, {}, QStringLiteral("3"), QStringLiteral("NOPE"), 1);
        t.add(0, 3, QStringLiteral("C"), QStringLiteral("u_rec"), {}, {}, {}, {}, 1);
        t.add(3, 4, QStringLiteral("D"));
        u_svc_tv tree;
        convert(t.ds, tree);
        const n_imagelist* list = tree.imagelist();
        treeviewitem a;
        treeviewitem b;
        treeviewitem c;
        QCOMPARE(tree.getitem(1, a), 1);
        tree.getitem(2, b);
        tree.getitem(3, c);
        // Items carry the row id, not the row number; getrowfromrowid turns it back into the row.
        QCOMPARE(a.Data, t.ds.getrowidfromrow(1));
        QCOMPARE(t.ds.getrowfromrowid(b.Data), 2);
        QCOMPARE(a.PictureIndex, list->of_getindex(QStringLiteral("FOLDER")));
        QCOMPARE(a.SelectedPictureIndex, list->of_getindex(QStringLiteral("FOLDER_OPEN")));
        QCOMPARE(b.PictureIndex, 3);
        QCOMPARE(b.SelectedPictureIndex, 0);
        QCOMPARE(c.PictureIndex, 0);
        QVERIFY(!a.Expanded);
        QVERIFY(c.Expanded);
        // Levels count from 1 at the top, so a child of a top-level item is at level 2.
        QCOMPARE(b.Level, 2);
        // There are four items, so handle 5 is past the end, and handle 0 means no item.
        QCOMPARE(tree.getitem(5, a), -1);
        QCOMPARE(tree.getitem(0, a), -1);
    }

    // A host table with columns of its own names: the named columns and the positional call build
    // the same tree, each name in its place; a missing required column leaves the tree alone.
    void treeFromColumnsOfOtherNames()
    {
        tabledefinition def;
        def.name = QStringLiteral("hosttree");
        const auto col = [&def](const char* name, columntype type) {
            def.columns.push_back({QString::fromLatin1(name), type, 0, {}, {}});
        };
        // The columns are numbered in the order of these calls, and add below fills them by those
        // numbers, so the two have to be kept in step.
        col("up", columntype::number);
        col("id", columntype::number);
        col("caption", columntype::string);
        col("key", columntype::number);
        col("rank", columntype::number);
        col("pic", columntype::string);
        col("selpic", columntype::string);
        col("open", columntype::number);
        n_svc_ds ds;
        ds.of_setdefinition(def);
        const auto add = [&ds](double up, double id, const char* caption, double key, QVariant rank, const char* pic,
                               const char* selpic, double open) {
            const int r = ds.insertrow();
            // Each pair is a column number and its value; every write is checked, so a wrong type
            // is noticed here and not as a strange tree later.
            for (const auto& [c, v] : std::vector<std::pair<int, QVariant>>{{1, up},
                                                                            {2, id},
                                                                            {3, QString::fromLatin1(caption)},
                                                                            {4, key},
                                                                            {5, rank},
                                                                            {6, QString::fromLatin1(pic)},
                                                                            {7, QString::fromLatin1(selpic)},
                                                                            {8, open}})
                QCOMPARE(ds.setitem(r, c, v), 1);
        };
        // Rows with parent 9 are the top level. C ranks 1 and A ranks 2, so C comes first although
        // A was added earlier.
        add(9, 1, "A", 101, 2, "FOLDER", "FOLDER_OPEN", 0);
        add(1, 2, "B", 102, {}, "DOCUMENT", "HOME", 1);
        add(9, 3, "C", 103, 1, "", "", 1);
        add(3, 4, "D", 104, {}, "", "", 1);
        treecolumns names;
        names.parent = QStringLiteral("up");
        // The root value is given as text, also for a number column. No row has node 9.
        names.rootvalue = QStringLiteral("9");
        names.node = QStringLiteral("id");
        names.label = QStringLiteral("caption");
        names.data = QStringLiteral("key");
        names.sort = QStringLiteral("rank");
        names.picture = QStringLiteral("pic");
        names.selectedpicture = QStringLiteral("selpic");
        names.expanded = QStringLiteral("open");
        // Used directly here, without being loaded through a manager; the positional call below
        // takes a manager as an argument instead.
        n_svc_tv svc;
        n_svc_mgr mgr;
        u_svc_tv bynames;
        u_svc_tv bypositions;
        QCOMPARE(svc.of_convertdatastore(&ds, &bynames, names), 4);
        // The arguments are a row of similar strings, so a swap would still compile. That is why
        // every name is given a column with different content and each item field is checked
        // below.
        QCOMPARE(svc.of_convertdatastore(mgr, &ds, &bypositions, 0, names.parent, names.rootvalue, names.node,
                                         names.label, names.data, names.sort, names.picture, names.selectedpicture,
                                         QString(), names.expanded),
                 4);
        QCOMPARE(::shape(bynames), QStringLiteral("C(D),A(B)"));
        const n_imagelist* list = bynames.imagelist();
        for (u_svc_tv* tree : {&bynames, &bypositions}) {
            QCOMPARE(::shape(*tree), ::shape(bynames));
            treeviewitem a;
            treeviewitem b;
            // Handles follow the display order C, D, A, B, so A is 3 and B is 4.
            QCOMPARE(tree->getitem(3, a), 1); // C first, then D, then A
            QCOMPARE(tree->getitem(4, b), 1);
            QCOMPARE(a.Label, QStringLiteral("A"));
            // The data comes from the key column here, not from the row id, since a data column
            // was named.
            QCOMPARE(a.Data, 101);
            QCOMPARE(b.Data, 102);
            QCOMPARE(a.PictureIndex, list->of_getindex(QStringLiteral("FOLDER")));
            QCOMPARE(a.SelectedPictureIndex, list->of_getindex(QStringLiteral("FOLDER_OPEN")));
            QCOMPARE(b.PictureIndex, list->of_getindex(QStringLiteral("DOCUMENT")));
            QCOMPARE(b.SelectedPictureIndex, list->of_getindex(QStringLiteral("HOME")));
            QVERIFY(!a.Expanded);
            treeviewitem c;
            tree->getitem(1, c);
            QVERIFY(c.Expanded);
        }
        // The module table's names are the defaults: none of them is in this table.
        QCOMPARE(svc.of_convertdatastore(&ds, &bynames), -1);
        names.label = QStringLiteral("nosuchcolumn");
        // One missing column is enough to refuse the build, and this is found before the tree is
        // touched.
        QCOMPARE(svc.of_convertdatastore(&ds, &bynames, names), -1);
        QCOMPARE(::shape(bynames), QStringLiteral("C(D),A(B)")); // left as it was
        // Starts with an entry on purpose, so the check below sees that a failed call empties it.
        std::vector<int> itemofrow{1};
        QCOMPARE(converttotree(&ds, &bynames, names, itemofrow), -1);
        QVERIFY(itemofrow.empty()); // nothing built, no items named
    }

    // A selected item that is already on screen leaves the view where the user put it; one off
    // screen (or cut by the bottom edge) is scrolled into view.
    void selectingScrollsOnlyToItemsNotShown()
    {
        u_svc_tv tree;
        treenodes nodes;
        // The first argument -1 makes each node a top-level one; two hundred are far more than the
        // small window can show.
        for (int i = 1; i <= 200; ++i)
            nodes.append(-1, QStringLiteral("I%1").arg(i), 0, 0, 0, false);
        tree.of_setitems(std::move(nodes));
        tree.resize(200, 200);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QScrollBar* bar = tree.verticalScrollBar();
        // The scroll bar counts whole items from 0, so 50 puts item 51 at the top.
        bar->setValue(50); // item 51 at the top
        // True if the item's whole rectangle lies within the viewport, so an item cut by an edge
        // doesn't count as shown.
        const auto shown = [&tree](int handle) {
            return tree.viewport()->rect().contains(tree.visualRect(tree.of_index(handle)));
        };
        // Two items below the top one, item 53 is already visible, and the scroll position must
        // stay exactly as it was.
        QCOMPARE(tree.selectitem(53), 1);
        QCOMPARE(bar->value(), 50);
        // Far below the visible part, so the view has to move down until all of the item can be
        // seen.
        QCOMPARE(tree.selectitem(190), 1);
        QVERIFY(bar->value() > 50);
        QVERIFY(shown(190));
        QCOMPARE(tree.selectitem(1), 1);
        QCOMPARE(bar->value(), 0);
        int last = 1;
        // Looks for the last item that is shown completely, since the number of items that fit
        // depends on the font and style.
        while (shown(last + 1))
            ++last;
        QCOMPARE(tree.selectitem(last + 1), 1); // cut by the bottom edge
        QVERIFY(shown(last + 1));
        // End and Home go through the view's own key handling, which must bring the new item into
        // view as selectitem does.
        QTest::keyClick(&tree, Qt::Key_End); // keys scroll too
        QCOMPARE(tree.of_selecteditem(), 200);
        QVERIFY(shown(200));
        QTest::keyClick(&tree, Qt::Key_Home);
        QVERIFY(shown(1));
    }

    void refillNeverReusesHandles()
    {
        moduletable t;
        t.add(0, 1, QStringLiteral("A"));
        t.add(0, 2, QStringLiteral("B"));
        u_svc_tv tree;
        convert(t.ds, tree);
        // The first fill used handles 1 and 2, so the second one starts at 3.
        QCOMPARE(tree.of_firsthandle(), 1);
        convert(t.ds, tree);
        QCOMPARE(tree.of_firsthandle(), 3);
        treeviewitem item;
        // A handle kept from before the refill is refused instead of meaning a new item that
        // happens to be in the same place.
        QCOMPARE(tree.getitem(1, item), -1);
        QCOMPARE(tree.getitem(3, item), 1);
        QCOMPARE(item.Label, QStringLiteral("A"));
        // Selecting by an old handle fails in the same way and can't select the wrong item.
        QCOMPARE(tree.selectitem(2), -1);
    }

    // --- tree control: the selection protocol ---------------------------------------------------

    void selectitemRaisesBothNotifications()
    {
        loggingtree tree;
        treenodes nodes;
        nodes.append(-1, QStringLiteral("A"), 0, 0, 0, true);
        nodes.append(-1, QStringLiteral("B"), 0, 0, 0, true);
        tree.of_setitems(std::move(nodes));
        // The old handle is 0 because nothing was selected before.
        QCOMPARE(tree.selectitem(1), 1);
        QCOMPARE(tree.selectitem(2), 1);
        QCOMPARE(tree.selectitem(2), 1); // already selected: nothing raised
        // For each real change the question comes first and the notice second, with the same pair
        // of handles.
        QCOMPARE(tree.log, (QStringList{QStringLiteral("changing 0>1"), QStringLiteral("changed 0>1"),
                                        QStringLiteral("changing 1>2"), QStringLiteral("changed 1>2")}));
        tree.refuse = true;
        // A refusal reaches the caller as -1, and item 2 stays selected.
        QCOMPARE(tree.selectitem(1), -1);
        QCOMPARE(tree.of_selecteditem(), 2);
    }

    // Whatever the user does, a refused change asks once, keeps the old item selected and current,
    // and raises no selectionchanged.
    void userChangesGoThroughTheProtocol_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("refuse");
        // Every gesture runs once allowed and once refused, twelve cases in all.
        for (const char* g : {"click", "ctrl-click", "double-click", "down", "end", "typing"}) {
            QTest::newRow(QByteArray(g).append(" allowed").constData()) << QString::fromLatin1(g) << false;
            QTest::newRow(QByteArray(g).append(" refused").constData()) << QString::fromLatin1(g) << true;
        }
    }
    void userChangesGoThroughTheProtocol()
    {
        QFETCH(QString, gesture);
        QFETCH(bool, refuse);
        loggingtree tree;
        treenodes nodes;
        for (const char* l : {"Alpha", "Beta", "Gamma"})
            nodes.append(-1, QString::fromLatin1(l), 0, 0, 0, true);
        tree.of_setitems(std::move(nodes));
        tree.resize(200, 200);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        // The starting selection is made before the refusal is switched on, as it would be refused
        // itself, and its two log entries are cleared so that the log holds the gesture alone.
        tree.selectitem(1);
        tree.log.clear();
        tree.refuse = refuse;
        // End goes to the last item, and typing "g" finds Gamma, so both aim at item 3; the other
        // gestures aim at Beta, item 2.
        const int target = gesture == QLatin1String("end") || gesture == QLatin1String("typing") ? 3 : 2;
        // Mouse positions are taken from the item's rectangle in the viewport, so they hold for
        // any font or style.
        const QPoint at = tree.visualRect(tree.of_index(2)).center();
        if (gesture == QLatin1String("click"))
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        else if (gesture == QLatin1String("ctrl-click"))
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        else if (gesture == QLatin1String("double-click"))
            doubleclick(tree.viewport(), at);
        else if (gesture == QLatin1String("down"))
            keyontree(&tree, Qt::Key_Down);
        else if (gesture == QLatin1String("end"))
            keyontree(&tree, Qt::Key_End);
        else
            QTest::keyClicks(&tree, QStringLiteral("g"));
        const QString ask = QStringLiteral("changing 1>%1").arg(target);
        if (refuse) {
            // One entry in all: a double click sends several mouse events but must not ask again,
            // and no "changed" may follow.
            QCOMPARE(tree.log, QStringList{ask});
            QCOMPARE(tree.of_selecteditem(), 1);
            // Qt keeps the current item and the selected items separately, so both are checked; a
            // refusal undone in just one of them would leave the next key press starting from the
            // wrong item.
            QCOMPARE(tree.currentIndex(), tree.of_index(1));
            QCOMPARE(tree.selectionModel()->selectedIndexes(), QModelIndexList{tree.of_index(1)});
        } else {
            QCOMPARE(tree.log, (QStringList{ask, QStringLiteral("changed 1>%1").arg(target)}));
            QCOMPARE(tree.of_selecteditem(), target);
            QCOMPARE(tree.currentIndex(), tree.of_index(target));
        }
    }

    void ctrlClickNeverLeavesTheTreeWithoutSelection()
    {
        loggingtree tree;
        treenodes nodes;
        nodes.append(-1, QStringLiteral("A"), 0, 0, 0, true);
        tree.of_setitems(std::move(nodes));
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        tree.selectitem(1);
        // Ctrl and a click on the selected item would normally unselect it in a Qt view.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          tree.visualRect(tree.of_index(1)).center());
        // The tree has one item, so this point lies below it, where there is nothing to select.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 150)); // empty area
        QCOMPARE(tree.selectionModel()->selectedIndexes(), QModelIndexList{tree.of_index(1)});
        QCOMPARE(tree.of_selecteditem(), 1);
    }

    void finditemNavigation()
    {
        // The tree is A(B,C),D, with handles 1 to 4 in that order.
        moduletable t;
        t.add(0, 1, QStringLiteral("A"));
        t.add(1, 2, QStringLiteral("B"));
        t.add(1, 3, QStringLiteral("C"));
        t.add(0, 4, QStringLiteral("D"));
        u_svc_tv tree;
        convert(t.ds, tree);
        // Nothing is selected yet, which gives -1. The second argument doesn't matter for the
        // current item.
        QCOMPARE(tree.finditem(tvnavigation::currenttreeitem, 0), -1);
        tree.selectitem(3);
        QCOMPARE(tree.finditem(tvnavigation::currenttreeitem, 0), 3);
        QCOMPARE(tree.finditem(tvnavigation::parenttreeitem, 3), 1);
        // A top-level item has no parent, and the answer is -1 rather than 0.
        QCOMPARE(tree.finditem(tvnavigation::parenttreeitem, 1), -1);
        QCOMPARE(tree.finditem(tvnavigation::childtreeitem, 1), 2);
        QCOMPARE(tree.finditem(tvnavigation::childtreeitem, 2), -1);
        QCOMPARE(tree.finditem(tvnavigation::nexttreeitem, 2), 3);
        // C is the last child of A; the search stays among siblings and doesn't go on to D.
        QCOMPARE(tree.finditem(tvnavigation::nexttreeitem, 3), -1);
        // The item before D is its sibling A, not C, which stands right above it on the screen.
        QCOMPARE(tree.finditem(tvnavigation::previoustreeitem, 4), 1);
        QCOMPARE(tree.finditem(tvnavigation::nexttreeitem, 99), -1);
    }

    void setitemChangesLabelAndCutLook()
    {
        moduletable t;
        t.add(0, 1, QStringLiteral("A"));
        u_svc_tv tree;
        convert(t.ds, tree);
        treeviewitem item;
        tree.getitem(1, item);
        // One call changes both the label and the cut look, as the whole record is written back.
        item.Label = QStringLiteral("A (*)");
        item.CutHighlighted = true;
        QCOMPARE(tree.setitem(1, item), 1);
        const QModelIndex idx = tree.of_index(1);
        QCOMPARE(idx.data().toString(), QStringLiteral("A (*)"));
        // The cut look appears as an italic font and a text colour of its own, both supplied by
        // the model.
        QVERIFY(idx.data(Qt::FontRole).value<QFont>().italic());
        QVERIFY(idx.data(Qt::ForegroundRole).isValid());
        QCOMPARE(tree.setitem(42, item), -1);
    }

    // --- tab strip ------------------------------------------------------------------------------

    void stripAsksBeforeEveryChange_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("refuse");
        // Five ways to change the tab, each allowed and refused. The last one is a call from code,
        // which has to ask just like the user's gestures.
        for (const char* g : {"click", "right key", "wheel", "ctrl-tab", "of_selecttab"}) {
            QTest::newRow(QByteArray(g).append(" allowed").constData()) << QString::fromLatin1(g) << false;
            QTest::newRow(QByteArray(g).append(" refused").constData()) << QString::fromLatin1(g) << true;
        }
    }
    void stripAsksBeforeEveryChange()
    {
        QFETCH(QString, gesture);
        QFETCH(bool, refuse);
        vetostrip strip;
        strip.resize(600, 300);
        // The first tab opened is selected and stays so while the other two are added.
        for (int i = 0; i < 3; ++i)
            QVERIFY(strip.of_opentab(QStringLiteral("Tab %1").arg(i + 1), QStringLiteral("plaincontainer"), 0));
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QCOMPARE(strip.of_getselectedindex(), 1);
        QVERIFY(strip.asked.isEmpty()); // opening tabs asks nothing
        // Set after the tabs are open, so it applies to the gesture alone.
        strip.refuse = refuse;
        QTabBar* bar = strip.tabBar();
        if (gesture == QLatin1String("click")) {
            // The Qt tab bar counts from 0, so position 1 is the strip's second tab.
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
        } else if (gesture == QLatin1String("right key")) {
            bar->setFocus();
            QTest::keyClick(bar, Qt::Key_Right);
        } else if (gesture == QLatin1String("wheel")) {
            // A vertical turn of -120 is one notch downwards, which moves a tab bar to the next
            // tab.
            QWheelEvent wheel(bar->tabRect(0).center(), bar->mapToGlobal(bar->tabRect(0).center()), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(bar, &wheel);
        } else if (gesture == QLatin1String("ctrl-tab")) {
            strip.setFocus();
            QTest::keyClick(&strip, Qt::Key_Tab, Qt::ControlModifier);
        } else {
            // The caller learns of a refusal by -1.
            QCOMPARE(strip.of_selecttab(2), refuse ? -1 : 1);
        }
        // Each gesture asks exactly once, with the strip's indexes from 1.
        QCOMPARE(strip.asked, QStringList{QStringLiteral("1>2")});
        QCOMPARE(strip.of_getselectedindex(), refuse ? 1 : 2);
    }

    void suspendedEventsAskNothing()
    {
        vetostrip strip;
        strip.of_opentab(QStringLiteral("A"), QStringLiteral("plaincontainer"), 0);
        strip.of_opentab(QStringLiteral("B"), QStringLiteral("plaincontainer"), 0);
        // The strip would refuse every change, yet with events suspended it isn't asked and the
        // selection goes through.
        strip.refuse = true;
        strip.of_suspendevents(true);
        QCOMPARE(strip.of_selecttab(2), 1);
        strip.of_suspendevents(false);
        QVERIFY(strip.asked.isEmpty());
    }

    void suspensionsNest_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("drawing") << QStringLiteral("draw");
        QTest::newRow("selection events") << QStringLiteral("events");
    }
    void suspensionsNest()
    {
        QFETCH(QString, kind);
        // The query has to belong to the suspension type: one pair looks at drawing, the other at
        // selection events.
        const QList<bool> seen = kind == QLatin1String("draw")
                                     ? nestedsuspension<sheetdrawsuspension>(&u_sheets::of_isdrawsuspended)
                                     : nestedsuspension<sheeteventsuspension>(&u_sheets::of_areeventssuspended);
        // The inner suspension only ever gives back what it found: the outer one holds until it ends.
        QCOMPARE(seen, (QList<bool>{true, true, true, true, false}));
    }

    void drawSuspensionEndsAsItFoundTheStrip()
    {
        u_sheets strip;
        strip.of_suspenddraw(true); // the host's own suspension
        {
            sheetdrawsuspension nodraw(&strip);
            // The strip was already suspended when nodraw was created, so giving back what it
            // found means that updates stay off.
            nodraw.resume();
            QVERIFY(!strip.updatesEnabled());
        }
        // The end of nodraw must not lift the host's suspension either.
        QVERIFY(strip.of_isdrawsuspended());
        QVERIFY(!strip.updatesEnabled());
        // The host lifts its own suspension, so the next block starts from a strip that draws.
        strip.of_suspenddraw(false);
        {
            sheetdrawsuspension nodraw(&strip);
            QVERIFY(!strip.updatesEnabled());
            // Now the state found was "drawing", so resume switches updates on, and suspend can
            // take hold again afterwards.
            nodraw.resume();
            QVERIFY(strip.updatesEnabled());
            nodraw.suspend();
            QVERIFY(!strip.updatesEnabled());
        }
        // The block ended while suspended; the destructor must have switched drawing back on.
        QVERIFY(!strip.of_isdrawsuspended());
        QVERIFY(strip.updatesEnabled());
    }

    void openTabLimitsAndUnknownClasses()
    {
        vetostrip strip;
        // Two tabs are allowed; the third attempt below has to fail.
        strip.setmaxtabs(2);
        auto* first = dynamic_cast<plaincontainer*>(
            strip.of_opentab(QStringLiteral("A"), QStringLiteral("plaincontainer"), 0));
        QVERIFY(first);
        QCOMPARE(first->postopens, 1);
        // An unknown class opens nothing and uses up no place, so B still fits under the limit.
        QVERIFY(!strip.of_opentab(QStringLiteral("X"), QStringLiteral("no_such_class"), 0));
        QVERIFY(strip.of_opentab(QStringLiteral("B"), QStringLiteral("plaincontainer"), 0));
        QCOMPARE(strip.maxreached, 0);
        // The limit refuses the third tab and tells the owner through the hook, exactly once.
        QVERIFY(!strip.of_opentab(QStringLiteral("C"), QStringLiteral("plaincontainer"), 0));
        QCOMPARE(strip.maxreached, 1);
        QCOMPARE(strip.of_gettabcount(), 2);
        QCOMPARE(strip.of_getobject(1), first);
        // An index past the last tab gives a null pointer.
        QCOMPARE(strip.of_getobject(3), nullptr);
        QCOMPARE(strip.of_getindex(first), 1);
    }

    void closingDetachesAtOnceAndDeletesLater()
    {
        vetostrip strip;
        // A QPointer turns null when its object is deleted, so the test can see when that happens
        // without touching freed memory.
        QPointer<u_base_container> a = strip.of_opentab(QStringLiteral("A"), QStringLiteral("plaincontainer"), 0);
        QPointer<u_base_container> b = strip.of_opentab(QStringLiteral("B"), QStringLiteral("plaincontainer"), 0);
        QCOMPARE(strip.of_closetab(1), 1);
        QVERIFY(a && a->of_isclosed()); // still there while its code may run, but gone for the strip
        QCOMPARE(strip.of_gettabcount(), 1);
        // B has moved up to index 1 in the same call.
        QCOMPARE(strip.of_getobject(1), b.data());
        QCOMPARE(strip.asked, QStringList{QStringLiteral("1>2")}); // the owner could follow to the neighbour
        // Deferred deletions normally wait for the event loop; this carries them out at once so
        // the result can be checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!a);
        QCOMPARE(strip.of_closetab(5), -1);
        QCOMPARE(strip.of_closealltabs(), 1);
        QCOMPARE(strip.of_gettabcount(), 0);
        // B is closed but not deleted yet, as no deferred deletions have been run since, so it may
        // still be asked.
        QVERIFY(b->of_isclosed());
    }

    void closeButtonAsksCanCloseTab()
    {
        struct strip : u_sheets {
            // Records the tab it is asked about and starts by refusing, so the first click must
            // change nothing.
            bool ke_canclosetab(int ai_index) override
            {
                asked << ai_index;
                return allow;
            }
            QList<int> asked;
            bool allow = false;
        } s;
        s.setallowclosetab(true);
        s.of_opentab(QStringLiteral("A"), QStringLiteral("plaincontainer"), 0);
        s.of_opentab(QStringLiteral("B"), QStringLiteral("plaincontainer"), 0);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        // True says that a close button was found on tab 2 and clicked; the index handed to the
        // hook is the same 2.
        QVERIFY(clicktabclosebutton(&s, 2));
        QCOMPARE(s.asked, QList<int>{2});
        QCOMPARE(s.of_gettabcount(), 2);
        // The same click closes the tab once the hook agrees.
        s.allow = true;
        QVERIFY(clicktabclosebutton(&s, 2));
        QCOMPARE(s.of_gettabcount(), 1);
    }

    void lockDisablesTheStrip()
    {
        vetostrip strip;
        strip.of_opentab(QStringLiteral("A"), QStringLiteral("plaincontainer"), 0);
        // Locking disables the whole tab bar, so no mouse or key gesture on it can change the tab;
        // unlocking gives it back.
        strip.of_locktab(true);
        QVERIFY(!strip.tabBar()->isEnabled());
        QVERIFY(strip.of_islocked());
        strip.of_locktab(false);
        QVERIFY(strip.tabBar()->isEnabled());
    }
};

ZEMEXP_TEST_MAIN(test_framework)
#include "test_framework.moc"
