// Refreshing the module table while the user works: their place is kept by node id.
#include "explorerfixture.h"

#include <zemexp/controller/explorerstate.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/cmode.h>

#include <QTabBar>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// Home 1, Orders 2, Customers 3 (expanded, with Contacts 4), Reports 5; sorted in that order.
void fillbase(moduletable& t)
{
    // The arguments are parent id (0 for the top level), node id, label, class name and sort
    // order. Rows are appended, so in this table row number and node id are the same until a test
    // adds, deletes or repeats rows.
    t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
    t.add(0, 2, QStringLiteral("Orders"), QStringLiteral("u_rec"), 2.0);
    t.add(0, 3, QStringLiteral("Customers"), QStringLiteral("u_rec"), 3.0);
    // The sort order counts among the children of one parent: Contacts has 1.0 under Customers
    // just as Home has 1.0 at the top level.
    t.add(3, 4, QStringLiteral("Contacts"), QStringLiteral("u_rec"), 1.0);
    t.add(0, 5, QStringLiteral("Reports"), QStringLiteral("u_rec"), 4.0);
}

// Turns a node id into a row number by scanning from row 1. The first match wins, so with repeated
// ids the later rows can't be reached this way, and 0 means that no row has the id. Comparing
// doubles with == is exact here because the ids are small whole numbers.
int rowofnode(const n_svc_ds& ds, double node)
{
    for (int r = 1; r <= ds.rowcount(); ++r) {
        if (ds.getitemnumber(r, QStringLiteral("node")) == node)
            return r;
    }
    return 0;
}

// The explorer after Home, Orders (put in edit mode), Contacts, Customers: Back is Contacts,
// Orders, Home; Customers is in front.
struct working {
    /// Without `filled`, only the panes are registered: the test fills its own table.
    explicit working(bool filled = true)
    {
        // The modules are registered before the table is filled in, as populating already opens
        // one: Home gets its tab and its history entry without being clicked.
        w.registerall();
        if (!filled)
            return;
        fillbase(table);
        w.populate(table);
        // Each click puts one more module in front, which gives four tabs together with Home.
        // QVERIFY leaves the function it stands in with a plain return, which a constructor
        // allows.
        for (const char* l : {"Orders", "Contacts", "Customers"})
            QVERIFY(clickitem(w.tree, w.handle(QString::fromLatin1(l))));
        // Orders is marked while it is behind Customers, so the mode change goes to the named
        // module and not to the one in front. From here on its item's label ends in " (*)".
        w.explorer->of_setmode(w.module(QStringLiteral("Orders")), cmode::edit);
    }
    // Hands the table over again and then refreshes, in that order, so that edits made with set,
    // remove or table.add are part of what the explorer compares. Tests expect 1 back.
    [[nodiscard]] int refresh()
    {
        w.explorer->of_setmodules(table.ds);
        return w.explorer->of_refreshmodules();
    }
    void set(double node, const QString& column, const QVariant& value)
    {
        // The row is looked up at each call because earlier additions or deletions may have moved
        // it. The node has to be in the table: for an unknown id rowofnode gives 0, which is no
        // row.
        table.ds.setitem(rowofnode(table.ds, node), column, value);
    }
    void remove(double node) { table.ds.deleterow(rowofnode(table.ds, node)); }
    // Joins the items' labels as the tree shows them, marker included, which is why expected
    // histories read "Contacts,Orders (*),Home".
    QString labels(const std::vector<int>& handles) const
    {
        QStringList l;
        for (const int h : handles)
            l << w.label(h);
        return l.join(QLatin1Char(','));
    }
    // The newest entry comes first: after Home, Orders, Contacts, Customers the list starts with
    // Contacts and ends with Home.
    QString back() const { return labels(w.explorer->of_getnavigator()->of_getbacklist()); }
    QString forward() const { return labels(w.explorer->of_getnavigator()->of_getforwardlist()); }
    // Goes from label to module, from module to tab index, and from there to the tooltip, so it
    // also works for a module whose row has left the table.
    QString tabtooltip(const QString& label) const
    {
        return w.sheets->of_gettabtooltip(w.sheets->of_getindex(w.module(label)));
    }

    explorerwindow w;
    moduletable table;
};

// Stands in for a module's own code that runs when its page is hidden.
class onhide : public QObject {
public:
    // Watches the page through an event filter, so the work runs in the middle of whatever call
    // hides the page, before that call has returned.
    onhide(QWidget* page, std::function<void()> work) : m_work(std::move(work)) { page->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The exchange empties m_work before the work is called. If the work causes another Hide
        // of the same page, the filter finds nothing to run, so it runs at most once.
        if (event->type() == QEvent::Hide && m_work)
            std::exchange(m_work, nullptr)();
        // The event is passed on, so the page is still hidden in the normal way after the work has
        // run.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_work;
};

using edit = std::function<void(working&)>;
struct verify { // a second type: both are functions of the same signature
    std::function<void(working&)> check;
    void operator()(working& f) const { check(f); }
};

} // namespace

// Needed for the types to be used as test data columns, and placed outside the unnamed namespace
// because the macro specializes a Qt template. Two aliases of one std::function type would
// specialize it twice, hence the separate struct for verify.
Q_DECLARE_METATYPE(edit)
Q_DECLARE_METATYPE(verify)

class test_refresh : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a change to make on a fresh working, then the selected label, Back list and
    // tab count expected after the refresh, and a check of its own. The lambdas are wrapped in
    // edit or verify because the type streamed in has to match the column's type.
    void keepsThePlace_data()
    {
        QTest::addColumn<edit>("change");
        QTest::addColumn<QString>("selected"); // "" : no item selected
        QTest::addColumn<QString>("back");
        // The count is 4 in each row: Home, Orders, Contacts and Customers are open, and a refresh
        // closes no module even when its row is gone.
        QTest::addColumn<int>("tabs");
        QTest::addColumn<verify>("also");
        const verify nothing{[](working&) {}};
        QTest::newRow("unchanged") << edit([](working&) {}) << "Customers"
                                   << "Contacts,Orders (*),Home" << 4 << nothing;
        QTest::newRow("row added") << edit([](working& f) {
            f.table.add(0, 6, QStringLiteral("Invoices"), QStringLiteral("u_rec"), 5.0);
        }) << "Customers"
                                   << "Contacts,Orders (*),Home" << 4
                                   << verify{[](working& f) { QVERIFY(f.w.handle(QStringLiteral("Invoices")) > 0); }};
        // Reports has never been opened, so removing it leaves no orphan behind; its item is
        // simply gone and the lookup by label gives 0.
        QTest::newRow("closed row removed")
            << edit([](working& f) { f.remove(5); }) << "Customers"
            << "Contacts,Orders (*),Home" << 4
            << verify{[](working& f) { QCOMPARE(f.w.handle(QStringLiteral("Reports")), 0); }};
        // The history entry goes with the row, but the module stays open as an orphan with its tab
        // and can still be found by its old label.
        QTest::newRow("marked open row removed") << edit([](working& f) { f.remove(2); }) << "Customers"
                                                 << "Contacts,Home" << 4 << verify{[](working& f) {
                                                        recordingmodule* orders = f.w.module(QStringLiteral("Orders"));
                                                        QVERIFY(f.w.explorer->of_isorphan(orders));
                                                        QVERIFY(!f.tabtooltip(QStringLiteral("Orders")).isEmpty());
                                                    }};
        // Node id 4 is unchanged, so the item under Home is taken for the same Contacts: its
        // history entry stays and its module is no orphan.
        QTest::newRow("moved under another parent")
            << edit([](working& f) { f.set(4, QStringLiteral("parentnode"), 1.0); }) << "Customers"
            << "Contacts,Orders (*),Home" << 4 << verify{[](working& f) {
                   const int contacts = f.w.handle(QStringLiteral("Contacts"));
                   QCOMPARE(f.w.tree->finditem(tvnavigation::parenttreeitem, contacts),
                            f.w.handle(QStringLiteral("Home")));
                   QVERIFY(!f.w.explorer->of_isorphan(f.w.module(QStringLiteral("Contacts"))));
               }};
        // The new label has to reach the title, the tab and the lookup by label, while the
        // selection stays on node 3.
        QTest::newRow("selected row relabelled")
            << edit([](working& f) { f.set(3, QStringLiteral("displaytext"), QStringLiteral("Clients")); }) << "Clients"
            << "Contacts,Orders (*),Home" << 4 << verify{[](working& f) {
                   QCOMPARE(f.w.title->of_getheadertext(), QStringLiteral("Clients"));
                   QCOMPARE(f.w.sheets->of_gettabtext(f.w.sheets->of_getselectedindex()), QStringLiteral("Clients"));
                   QVERIFY(f.w.module(QStringLiteral("Clients")));
               }};
        // A sort order of 9.0 is beyond the 4.0 of Reports, so Orders becomes the last top-level
        // item and takes its marker along.
        QTest::newRow("reordered") << edit([](working& f) { f.set(2, QStringLiteral("sortorder"), 9.0); }) << "Customers"
                                   << "Contacts,Orders (*),Home" << 4 << verify{[](working& f) {
                                          QCOMPARE(f.w.explorer->of_getchilditems(0).back(),
                                                   f.w.handle(QStringLiteral("Orders")));
                                      }};
        // Node 2 still exists, so its history entry stays, unlike when the row is removed. The
        // open module is of the former class, though, so it becomes an orphan, and the item loses
        // the marker: "Orders" instead of "Orders (*)".
        QTest::newRow("class changed") << edit([](working& f) {
            f.set(2, QStringLiteral("classname"), QStringLiteral("u_rec_static"));
        }) << "Customers"
                                       << "Contacts,Orders,Home" << 4 << verify{[](working& f) {
                                              QVERIFY(f.w.explorer->of_isorphan(f.w.module(QStringLiteral("Orders"))));
                                          }};
        // The module in front lets go, so the selection falls to Home, the first item. Contacts
        // names the removed node 3 as its parent and yet keeps its entry in the Back list.
        QTest::newRow("selected row removed, the front module agrees")
            << edit([](working& f) { f.remove(3); }) << "Home"
            << "Contacts,Orders (*),Home" << 4 << verify{[](working& f) { QCOMPARE(f.w.current()->nodeid(), 1); }};
        QTest::newRow("selected row removed, the front module refuses")
            << edit([](working& f) {
                   // The answer is set before the refresh, which asks the module in front whether
                   // it may be left. With -1 it stays in front, and since its row is gone no item
                   // can be selected.
                   f.w.current()->selectionchanginganswer = -1;
                   f.remove(3);
               })
            << ""
            << "Contacts,Orders (*),Home" << 4 << verify{[](working& f) {
                   QCOMPARE(f.w.current()->nodeid(), 3); // still in front, its title kept
                   QCOMPARE(f.w.title->of_getheadertext(), QStringLiteral("Customers"));
                   QVERIFY(f.w.explorer->of_isorphan(f.w.current()));
               }};
        QTest::newRow("history entries dropped and merged") << edit([](working& f) {
            QVERIFY(clickitem(f.w.tree, f.w.handle(QStringLiteral("Home"))));
            QVERIFY(clickitem(f.w.tree,
                              f.w.handle(QStringLiteral("Customers")))); // Back: Home, Customers, Contacts, Orders, Home
            // Dropping Contacts from Home, Customers, Contacts, Orders, Home leaves Home,
            // Customers, Orders, Home. Customers is in the history as well as in front, and both
            // refer to node 3.
            f.remove(4);
        }) << "Customers"
                                                            << "Home,Customers,Orders (*),Home" << 4 << nothing;
    }
    // Runs the change, refreshes once, compares what the user sees with the row's expectations,
    // and then walks over the tabs. The walk comes last because it changes the selection and the
    // module in front.
    void keepsThePlace()
    {
        QFETCH(edit, change);
        QFETCH(QString, selected);
        QFETCH(QString, back);
        QFETCH(int, tabs);
        QFETCH(verify, also);
        working f;
        change(f);
        // Read after the change, since a change may itself click items and so activate modules;
        // only activations caused by the refresh may count.
        recordingmodule* front = f.w.current();
        const int activations = front->activations;
        QCOMPARE(f.refresh(), 1);
        // With no item selected the handle is 0, and its label has to be empty.
        QCOMPARE(f.w.label(f.w.tree->of_selecteditem()), selected.isEmpty() ? QString() : selected);
        // Skipped where the refresh moved to another module, as when Customers is removed and
        // agrees, and where the front module was left as an orphan without an item.
        if (f.w.current() == front && !selected.isEmpty())
            QCOMPARE(front->activations, activations); // kept in front: not activated again
        QCOMPARE(f.back(), back);
        QCOMPARE(f.forward(), QString());
        QCOMPARE(f.w.sheets->of_gettabcount(), tabs);
        QCOMPARE(inconsistency(f.w), QString());
        // Has to run before the tab clicks below, as several of these checks look at the module in
        // front or at the title.
        also(f);
        // The marker is on the item of the marked module, wherever it went, and nowhere else.
        recordingmodule* orders = f.w.module(QStringLiteral("Orders"));
        for (const int h : f.w.explorer->of_getchilditems(0)) {
            // The order of the tests matters: the slot is read only for a module that exists and
            // is bound to a row. For an orphan the result is false for each item, so no marker may
            // be left anywhere at the top level, where Orders stays in all these rows.
            const bool want = orders && !f.w.explorer->of_isorphan(orders) &&
                              f.w.explorer->of_getslot(f.w.explorer->of_getobjectindex(orders))->itemhandle == h;
            QCOMPARE(f.w.label(h).endsWith(n_explorer::marker), want);
        }
        // Every open module's tab still works, and the tree follows it.
        for (int tab = 1; tab <= f.w.sheets->of_gettabcount(); ++tab)
            qobject_cast<recordingmodule*>(f.w.sheets->of_getobject(tab))->selectionchanginganswer = 1;
        for (int tab = 1; tab <= f.w.sheets->of_gettabcount(); ++tab) {
            // Taken before the click, so the comparison is with the module that belonged to this
            // tab and not with whatever the click brought to the front.
            auto* m = qobject_cast<recordingmodule*>(f.w.sheets->of_getobject(tab));
            QVERIFY(clicktab(f.w.sheets, tab));
            QCOMPARE(f.w.current(), m);
            QCOMPARE(inconsistency(f.w), QString());
        }
    }

    void orphanTabShowsTheModuleWithNoItemSelected()
    {
        working f;
        f.remove(2);
        QCOMPARE(f.refresh(), 1);
        recordingmodule* orders = f.w.module(QStringLiteral("Orders"));
        QVERIFY(clicktab(f.w.sheets, f.w.sheets->of_getindex(orders)));
        QCOMPARE(f.w.current(), orders);
        // An orphan has no item to select, so the handle is 0 while the title still shows the
        // module's own name.
        QCOMPARE(f.w.tree->of_selecteditem(), 0);
        QCOMPARE(f.w.title->of_getheadertext(), QStringLiteral("Orders"));
        // Leaving Customers put it at the head of the list, and the entry for Orders went with its
        // row: Contacts, Orders, Home became Customers, Contacts, Home.
        QCOMPARE(f.back(), QStringLiteral("Customers,Contacts,Home"));
        // A click on an item leaves it; the orphan is closed the usual way, asked as usual.
        QVERIFY(clickitem(f.w.tree, f.w.handle(QStringLiteral("Home"))));
        QCOMPARE(f.w.current()->nodeid(), 1);
        QVERIFY(clicktab(f.w.sheets, f.w.sheets->of_getindex(orders)));
        // An answer of -1 keeps the orphan open and in front; with 1 the same button closes it,
        // which takes the tabs from 4 to 3.
        orders->closequeryanswer = -1;
        QVERIFY(clickbutton(f.w.toolbar, n_explorer::close_button));
        QCOMPARE(f.w.current(), orders);
        orders->closequeryanswer = 1;
        QVERIFY(clickbutton(f.w.toolbar, n_explorer::close_button));
        QVERIFY(!n_explorer::of_islive(orders));
        QCOMPARE(inconsistency(f.w), QString());
        QCOMPARE(f.w.sheets->of_gettabcount(), 3);
    }

    void expansionTheUserChangedIsKept()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        fillbase(t);
        w.populate(t);
        w.tree->of_setexpanded(w.handle(QStringLiteral("Customers")), false); // by hand
        // The last argument is given on the row of the child, Yearly, but the check below is on
        // its parent: Reports had no children before, so there is no choice of the user's to keep
        // and it comes up expanded.
        t.add(5, 6, QStringLiteral("Yearly"), QStringLiteral("u_rec"), 1.0, {}, {}, {}, 1);
        w.explorer->of_setmodules(t.ds);
        QCOMPARE(w.explorer->of_refreshmodules(), 1);
        treeviewitem item;
        w.tree->getitem(w.handle(QStringLiteral("Customers")), item);
        QVERIFY(!item.Expanded);
        w.tree->getitem(w.handle(QStringLiteral("Reports")), item);
        QVERIFY(item.Expanded); // new: the table's flag
    }

    // A single-instance module serving a second item keeps the first item's tab text and is kept
    // under the row it was opened from.
    void singleInstanceModuleKeepsItsName_data()
    {
        // Both rows of the table below share one class, so the second click reuses the module that
        // the first one opened.
        QTest::addColumn<QString>("classname");
        QTest::newRow("folder module") << QStringLiteral("u_explorer_folders");
        QTest::newRow("single-instance host module") << QStringLiteral("u_rec_static");
    }
    void singleInstanceModuleKeepsItsName()
    {
        QFETCH(QString, classname);
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        t.add(0, 2, QStringLiteral("Sales"), classname, 2.0);
        t.add(0, 3, QStringLiteral("Purchasing"), classname, 3.0);
        w.populate(t);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Sales"))));
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Purchasing"))));
        QTabBar* bar = w.sheets->tabBar();
        // Two tabs for three items: Home and the shared module. QTabBar counts from 0, so the
        // shared one is at 1.
        QCOMPARE(bar->count(), 2);
        QCOMPARE(bar->tabText(1), QStringLiteral("Sales"));
        w.explorer->of_setmodules(t.ds);
        QCOMPARE(w.explorer->of_refreshmodules(), 1);
        QCOMPARE(bar->tabText(1), QStringLiteral("Sales"));
        // The item and the tab differ on purpose: the selection is where the user last clicked,
        // the tab text belongs to the row that opened the module. In this table 2 is both the row
        // number and the node id of Sales.
        QCOMPARE(w.label(w.tree->of_selecteditem()), QStringLiteral("Purchasing"));
        QCOMPARE(w.explorer->of_getstate().front, 2); // the row it was opened from
        // A new label of the row it was opened from is its new name, whichever item reached it last.
        t.ds.setitem(2, QStringLiteral("displaytext"), QStringLiteral("Sales and marketing"));
        w.explorer->of_setmodules(t.ds);
        QCOMPARE(w.explorer->of_refreshmodules(), 1);
        QCOMPARE(bar->tabText(1), QStringLiteral("Sales and marketing"));
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Sales and marketing"))));
        QCOMPARE(bar->count(), 2);
        QCOMPARE(inconsistency(w), QString());
    }

    // Rows A 1, B 2, B2 2: where node ids repeat, a row is known by its place among the rows with
    // that id.
    void repeatedNodeIdsKeepEachRowsPlace_data()
    {
        QTest::addColumn<edit>("change");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("b2orphan");
        QTest::newRow("unchanged") << edit([](working&) {}) << "B2" << false;
        QTest::newRow("row of another node added before them")
            << edit([](working& f) { f.table.add(0, 9, QStringLiteral("C"), QStringLiteral("u_rec"), 0.5); }) << "B2"
            << false;
        // Written by row number, because looking up node 2 would find B in row 2 and not B2 in row
        // 3.
        QTest::newRow("B2 relabelled") << edit([](working& f) {
            f.table.ds.setitem(3, QStringLiteral("displaytext"), QStringLiteral("B2'"));
        }) << "B2'" << false;
        // With B2 gone, id 2 has one row left, and it is still the first with that id, so B keeps
        // its module. The module of B2 becomes an orphan and the selection falls to the first
        // item, A.
        QTest::newRow("B2 removed") << edit([](working& f) { f.table.ds.deleterow(3); }) << "A" << true;
    }
    void repeatedNodeIdsKeepEachRowsPlace()
    {
        QFETCH(edit, change);
        QFETCH(QString, selected);
        QFETCH(bool, b2orphan);
        working f(false);
        f.table.add(0, 1, QStringLiteral("A"), QStringLiteral("u_rec"), 1.0);
        f.table.add(0, 2, QStringLiteral("B"), QStringLiteral("u_rec"), 2.0);
        f.table.add(0, 2, QStringLiteral("B2"), QStringLiteral("u_rec"), 3.0);
        f.w.populate(f.table);
        QVERIFY(clickitem(f.w.tree, f.w.handle(QStringLiteral("B"))));
        recordingmodule* b = f.w.current();
        QVERIFY(clickitem(f.w.tree, f.w.handle(QStringLiteral("B2"))));
        recordingmodule* b2 = f.w.current();
        // The two rows share id 2 but have a module each; the rest of the test depends on telling
        // them apart by pointer.
        QVERIFY(b != b2);
        change(f);
        QCOMPARE(f.refresh(), 1);
        QCOMPARE(f.w.label(f.w.tree->of_selecteditem()), selected);
        QTabBar* bar = f.w.sheets->tabBar();
        QCOMPARE(bar->count(), 3);
        // of_getindex counts tabs from 1 and QTabBar from 0, hence the - 1.
        QCOMPARE(bar->tabText(f.w.sheets->of_getindex(b) - 1), QStringLiteral("B"));
        QCOMPARE(f.w.explorer->of_isorphan(b), false);
        QCOMPARE(f.w.explorer->of_isorphan(b2), b2orphan);
        if (!b2orphan) {
            QCOMPARE(f.w.current(), b2);
            QCOMPARE(bar->tabText(f.w.sheets->of_getindex(b2) - 1), selected);
            QVERIFY(clickitem(f.w.tree, f.w.handle(QStringLiteral("B"))));
            QCOMPARE(f.w.current(), b);
            // Relies on handles running without gaps in tree order. With C added there are 4
            // items, so the last one is first + 3; C sorts to the front with 0.5, which leaves B2
            // at the end.
            QVERIFY(clickitem(f.w.tree, f.w.tree->of_firsthandle() + f.w.tree->of_count() - 1)); // B2's, last
            QCOMPARE(f.w.label(f.w.tree->of_selecteditem()), selected);
            QCOMPARE(f.w.current(), b2);
        }
        // Done for the removed case too: the remaining row with id 2 must lead to the module of B
        // and not to the orphan.
        QVERIFY(clickitem(f.w.tree, f.w.handle(QStringLiteral("B"))));
        QCOMPARE(f.w.current(), b);
        QCOMPARE(bar->count(), 3); // nothing opened twice
        QCOMPARE(inconsistency(f.w), QString());
    }

    // A row relabelled to another row's label while both rows' modules are open: each module stays
    // the one of its own item, whichever of the two the user goes to.
    void twoModulesWithOneLabelEachKeepTheirItem_data()
    {
        QTest::addColumn<bool>("bytab"); // else by the tree item
        QTest::newRow("the second module's tab clicked") << true;
        QTest::newRow("the second module's item clicked") << false;
    }
    void twoModulesWithOneLabelEachKeepTheirItem()
    {
        QFETCH(bool, bytab);
        working f(false);
        f.table.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        f.table.add(0, 2, QStringLiteral("A"), QStringLiteral("u_rec"), 2.0);
        f.table.add(0, 3, QStringLiteral("B"), QStringLiteral("u_rec"), 3.0);
        f.w.populate(f.table);
        QVERIFY(clickitem(f.w.tree, f.w.handle(QStringLiteral("A"))));
        recordingmodule* a = f.w.current();
        QVERIFY(clickitem(f.w.tree, f.w.handle(QStringLiteral("B"))));
        recordingmodule* b = f.w.current();
        // The marker is what tells the two items apart once their labels are equal.
        f.w.explorer->of_setmode(b, cmode::edit);
        // With Home in front, going to either module afterwards is a real switch, and the refresh
        // has neither of them selected.
        QVERIFY(clickitem(f.w.tree, f.w.handle(QStringLiteral("Home"))));
        f.set(3, QStringLiteral("displaytext"), QStringLiteral("A"));
        QCOMPARE(f.refresh(), 1);
        // Items are looked up by node id from here on, as a lookup by the label "A" could mean
        // either of them.
        const int itema = f.w.explorer->of_getitemofnode(2);
        const int itemb = f.w.explorer->of_getitemofnode(3);
        QCOMPARE(f.w.label(itemb), QStringLiteral("A (*)"));

        if (bytab)
            QVERIFY(clicktab(f.w.sheets, f.w.sheets->of_getindex(b)));
        else
            QVERIFY(clickitem(f.w.tree, itemb));
        QCOMPARE(f.w.current(), b);
        QCOMPARE(f.w.tree->of_selecteditem(), itemb);
        QCOMPARE(f.w.label(itemb), QStringLiteral("A (*)"));
        QCOMPARE(f.w.label(itema), QStringLiteral("A"));
        // The first one is still its own item's.
        QVERIFY(clickitem(f.w.tree, itema));
        QCOMPARE(f.w.current(), a);
        QCOMPARE(f.w.label(itemb), QStringLiteral("A (*)"));
        QCOMPARE(f.w.sheets->tabBar()->count(), 3);
        QCOMPARE(inconsistency(f.w), QString());
    }

    // The tab's tooltip shows each state it has; changing one leaves the others.
    void tabTooltipShowsEveryState()
    {
        working f;
        recordingmodule* orders = f.w.module(QStringLiteral("Orders"));
        QTabBar* bar = f.w.sheets->tabBar();
        // The index is asked for at each call, so the lambda reads the tooltip as it is at that
        // moment.
        const auto tooltip = [&] { return bar->tabToolTip(f.w.sheets->of_getindex(orders) - 1); };
        const QString modified = QStringLiteral("Modified");
        QCOMPARE(tooltip(), modified);
        QCOMPARE(f.refresh(), 1);
        QCOMPARE(tooltip(), modified); // an unchanged table keeps it
        // The host's text gets a line of its own and doesn't replace the line for the edit mode.
        f.w.sheets->of_settabtooltip(f.w.sheets->of_getindex(orders), QStringLiteral("Host note"));
        QCOMPARE(tooltip(), modified + QStringLiteral("\nHost note"));
        f.remove(2);
        QCOMPARE(f.refresh(), 1);
        QVERIFY(f.w.explorer->of_isorphan(orders));
        const QStringList lines = tooltip().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.mid(0, 2), QStringList({modified, QStringLiteral("Host note")}));
        const QString& orphannote = lines.at(2);
        QVERIFY(orphannote.contains(QLatin1String("no longer")));
        // Lines stand in the order in which their states began. Leaving edit mode takes "Modified"
        // out of the first place, and entering it again adds the line at the end, after the
        // orphan's note.
        f.w.explorer->of_setmode(orders, cmode::normal); // a mode change keeps the orphan's note
        QCOMPARE(tooltip(), QStringLiteral("Host note\n") + orphannote);
        f.w.explorer->of_setmode(orders, cmode::edit);
        QCOMPARE(tooltip(), QStringLiteral("Host note\n") + orphannote + QStringLiteral("\n") + modified);
        // The same node id and class come back, so the open module is bound to the new row, and
        // only the orphan's note leaves the tooltip.
        f.table.add(0, 2, QStringLiteral("Orders"), QStringLiteral("u_rec"), 2.0);
        QCOMPARE(f.refresh(), 1);
        QVERIFY(!f.w.explorer->of_isorphan(orders));
        QCOMPARE(tooltip(), QStringLiteral("Host note\n") + modified);
    }

    // A reload that empties the table before it fills it again: every open module is bound to its
    // row again, marker and all, and its item reaches it.
    void emptyTableAndBackRebindsTheModules()
    {
        working f;
        recordingmodule* customers = f.w.current();
        recordingmodule* orders = f.w.module(QStringLiteral("Orders"));
        const int activations = customers->activations;
        moduletable empty;
        // The explorer gets a separate empty table, so f.table keeps its rows and the later
        // f.refresh() brings the same ones back.
        f.w.explorer->of_setmodules(empty.ds);
        QCOMPARE(f.w.explorer->of_refreshmodules(), 1);
        QCOMPARE(f.w.tree->of_count(), 0);
        QVERIFY(f.w.explorer->of_isorphan(orders));
        QCOMPARE(f.refresh(), 1);
        for (int tab = 1; tab <= f.w.sheets->of_gettabcount(); ++tab) {
            QVERIFY(!f.w.explorer->of_isorphan(qobject_cast<u_explorer*>(f.w.sheets->of_getobject(tab))));
            // Orders shows its edit mode and the others nothing: a leftover orphan's note on any
            // tab would fail here.
            QVERIFY(f.w.sheets->tabBar()->tabToolTip(tab - 1) == QStringLiteral("Modified") ||
                    f.w.sheets->tabBar()->tabToolTip(tab - 1).isEmpty());
        }
        QCOMPARE(f.w.current(), customers);
        // Covers both refreshes: neither emptying the tree nor filling it again may activate the
        // module that stayed in front.
        QCOMPARE(customers->activations, activations); // kept in front
        QCOMPARE(f.w.label(f.w.tree->of_selecteditem()), QStringLiteral("Customers"));
        // The lookup takes the plain label and still finds the marked item, while label() returns
        // the text with its marker.
        QCOMPARE(f.w.label(f.w.handle(QStringLiteral("Orders"))), QStringLiteral("Orders (*)"));
        QVERIFY(clickitem(f.w.tree, f.w.handle(QStringLiteral("Orders"))));
        QCOMPARE(f.w.current(), orders);
        QVERIFY(clickitem(f.w.tree, f.w.handle(QStringLiteral("Contacts"))));
        QCOMPARE(f.w.sheets->of_gettabcount(), 4); // nothing opened twice
        QCOMPARE(inconsistency(f.w), QString());
    }

    // Module code runs while the strip removes the orphan's tab (its page is hidden: in a real host
    // the focus moves on and may select an item) and deletes another, marked module. That module's
    // item loses the marker like that of any module deleted behind the shell's back.
    void moduleDeletedWhileAnotherTabClosesLosesItsMarker()
    {
        working f;
        recordingmodule* home = f.w.module(QStringLiteral("Home"));
        f.w.explorer->of_setmode(home, cmode::edit);
        QVERIFY(clickitem(f.w.tree, f.w.handle(QStringLiteral("Reports"))));
        recordingmodule* reports = f.w.current();
        reports->selectionchanginganswer = -1; // stays in front, an orphan
        f.remove(5);
        QCOMPARE(f.refresh(), 1);
        QVERIFY(f.w.explorer->of_isorphan(reports));
        QCOMPARE(f.w.current(), reports);
        // Reset after the refresh, so that the refusal, needed just to keep the orphan in front,
        // doesn't get in the way of closing it.
        reports->selectionchanginganswer = 1;
        recordingmodule* customers = f.w.module(QStringLiteral("Customers"));
        customers->canclose = false;
        customers->closequeryanswer = -1; // close-all stops there, as the user answers
        // A QPointer becomes null when its object is destroyed, so the test can see the deletion
        // without touching the raw pointer home, and deleting through it does nothing if the
        // module is already gone.
        QPointer<recordingmodule> gone = home;
        // Home is deleted while Reports is being hidden, that is, inside the shell's own closing
        // of the orphan's tab.
        onhide deleter(reports, [gone] { delete gone.data(); });
        QVERIFY(pressarrow(f.w.toolbar, n_explorer::close_button));
        QMenu* menu = openmenu();
        QVERIFY(menu);
        QVERIFY(choosemenuentry(menu, 0)); // Close All Modules
        QVERIFY(!gone);
        QVERIFY(!n_explorer::of_islive(reports));
        QVERIFY(n_explorer::of_islive(customers));
        QCOMPARE(f.w.label(f.w.handle(QStringLiteral("Home"))), QStringLiteral("Home"));
        for (int n = 1; n <= f.w.explorer->of_getslotcount(); ++n) {
            const str_module* s = f.w.explorer->of_getslot(n);
            // A slot can outlast its module, so the object is checked for being alive first. A
            // slot whose module is dead but whose mode isn't normal must have an item without the
            // marker.
            QVERIFY(n_explorer::of_islive(s->object) || s->mode == cmode::normal ||
                    !f.w.label(s->itemhandle).endsWith(n_explorer::marker));
        }
        QCOMPARE(inconsistency(f.w), QString());
    }

    void populateOnAFilledTreeRefreshes()
    {
        working f;
        recordingmodule* orders = f.w.module(QStringLiteral("Orders"));
        f.w.explorer->of_setmodules(f.table.ds);
        // A second populate on a filled tree has to keep the open modules: the pointer orders
        // taken before it is still the module behind its tab and item.
        QCOMPARE(f.w.explorer->of_populatemodules(), 1);
        QVERIFY(clicktab(f.w.sheets, f.w.sheets->of_getindex(orders)));
        QCOMPARE(f.w.current(), orders);
        QCOMPARE(f.w.tree->of_selecteditem(), f.w.handle(QStringLiteral("Orders")));
        // Back leads to Customers, which was in front before the tab click, so the history went on
        // across the second populate.
        QVERIFY(clickbutton(f.w.toolbar, n_explorer::back_button));
        QCOMPARE(f.w.label(f.w.tree->of_selecteditem()), QStringLiteral("Customers"));
    }
};

ZEMEXP_TEST_MAIN(test_refresh)
#include "test_refresh.moc"
