// Refreshing the module table while the user works: their place is kept by node id.
#include "explorerfixture.h"

#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/cmode.h>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// Home 1, Orders 2, Customers 3 (expanded, with Contacts 4), Reports 5; sorted in that order.
void fillbase(moduletable& t)
{
    t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
    t.add(0, 2, QStringLiteral("Orders"), QStringLiteral("u_rec"), 2.0);
    t.add(0, 3, QStringLiteral("Customers"), QStringLiteral("u_rec"), 3.0);
    t.add(3, 4, QStringLiteral("Contacts"), QStringLiteral("u_rec"), 1.0);
    t.add(0, 5, QStringLiteral("Reports"), QStringLiteral("u_rec"), 4.0);
}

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
    working()
    {
        w.registerall();
        fillbase(table);
        w.populate(table);
        for (const char* l : {"Orders", "Contacts", "Customers"})
            QVERIFY(clickitem(w.tree, w.handle(QString::fromLatin1(l))));
        w.explorer->of_setmode(w.module(QStringLiteral("Orders")), cmode::edit);
    }
    [[nodiscard]] int refresh()
    {
        w.explorer->of_setmodules(table.ds);
        return w.explorer->of_refreshmodules();
    }
    void set(double node, const QString& column, const QVariant& value)
    {
        table.ds.setitem(rowofnode(table.ds, node), column, value);
    }
    void remove(double node) { table.ds.deleterow(rowofnode(table.ds, node)); }
    QString labels(const std::vector<int>& handles) const
    {
        QStringList l;
        for (const int h : handles)
            l << w.label(h);
        return l.join(QLatin1Char(','));
    }
    QString back() const { return labels(w.explorer->of_getnavigator()->of_getbacklist()); }
    QString forward() const { return labels(w.explorer->of_getnavigator()->of_getforwardlist()); }
    QString tabtooltip(const QString& label) const
    {
        return w.sheets->of_gettabtooltip(w.sheets->of_getindex(w.module(label)));
    }

    explorerwindow w;
    moduletable table;
};

using edit = std::function<void(working&)>;
struct verify { // a second type: both are functions of the same signature
    std::function<void(working&)> check;
    void operator()(working& f) const { check(f); }
};

} // namespace

Q_DECLARE_METATYPE(edit)
Q_DECLARE_METATYPE(verify)

class test_refresh : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:
    void keepsThePlace_data()
    {
        QTest::addColumn<edit>("change");
        QTest::addColumn<QString>("selected"); // "" : no item selected
        QTest::addColumn<QString>("back");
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
        QTest::newRow("closed row removed")
            << edit([](working& f) { f.remove(5); }) << "Customers"
            << "Contacts,Orders (*),Home" << 4
            << verify{[](working& f) { QCOMPARE(f.w.handle(QStringLiteral("Reports")), 0); }};
        QTest::newRow("marked open row removed") << edit([](working& f) { f.remove(2); }) << "Customers"
                                                 << "Contacts,Home" << 4 << verify{[](working& f) {
                                                        recordingmodule* orders = f.w.module(QStringLiteral("Orders"));
                                                        QVERIFY(f.w.explorer->of_isorphan(orders));
                                                        QVERIFY(!f.tabtooltip(QStringLiteral("Orders")).isEmpty());
                                                    }};
        QTest::newRow("moved under another parent")
            << edit([](working& f) { f.set(4, QStringLiteral("parentnode"), 1.0); }) << "Customers"
            << "Contacts,Orders (*),Home" << 4 << verify{[](working& f) {
                   const int contacts = f.w.handle(QStringLiteral("Contacts"));
                   QCOMPARE(f.w.tree->finditem(tvnavigation::parenttreeitem, contacts),
                            f.w.handle(QStringLiteral("Home")));
                   QVERIFY(!f.w.explorer->of_isorphan(f.w.module(QStringLiteral("Contacts"))));
               }};
        QTest::newRow("selected row relabelled")
            << edit([](working& f) { f.set(3, QStringLiteral("displaytext"), QStringLiteral("Clients")); }) << "Clients"
            << "Contacts,Orders (*),Home" << 4 << verify{[](working& f) {
                   QCOMPARE(f.w.title->of_getheadertext(), QStringLiteral("Clients"));
                   QCOMPARE(f.w.sheets->of_gettabtext(f.w.sheets->of_getselectedindex()), QStringLiteral("Clients"));
                   QVERIFY(f.w.module(QStringLiteral("Clients")));
               }};
        QTest::newRow("reordered") << edit([](working& f) { f.set(2, QStringLiteral("sortorder"), 9.0); }) << "Customers"
                                   << "Contacts,Orders (*),Home" << 4 << verify{[](working& f) {
                                          QCOMPARE(f.w.explorer->of_getchilditems(0).back(),
                                                   f.w.handle(QStringLiteral("Orders")));
                                      }};
        QTest::newRow("class changed") << edit([](working& f) {
            f.set(2, QStringLiteral("classname"), QStringLiteral("u_rec_static"));
        }) << "Customers"
                                       << "Contacts,Orders,Home" << 4 << verify{[](working& f) {
                                              QVERIFY(f.w.explorer->of_isorphan(f.w.module(QStringLiteral("Orders"))));
                                          }};
        QTest::newRow("selected row removed, the front module agrees")
            << edit([](working& f) { f.remove(3); }) << "Home"
            << "Contacts,Orders (*),Home" << 4 << verify{[](working& f) { QCOMPARE(f.w.current()->nodeid(), 1); }};
        QTest::newRow("selected row removed, the front module refuses")
            << edit([](working& f) {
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
            f.remove(4);
        }) << "Customers"
                                                            << "Home,Customers,Orders (*),Home" << 4 << nothing;
    }
    void keepsThePlace()
    {
        QFETCH(edit, change);
        QFETCH(QString, selected);
        QFETCH(QString, back);
        QFETCH(int, tabs);
        QFETCH(verify, also);
        working f;
        change(f);
        recordingmodule* front = f.w.current();
        const int activations = front->activations;
        QCOMPARE(f.refresh(), 1);
        QCOMPARE(f.w.label(f.w.tree->of_selecteditem()), selected.isEmpty() ? QString() : selected);
        if (f.w.current() == front && !selected.isEmpty())
            QCOMPARE(front->activations, activations); // kept in front: not activated again
        QCOMPARE(f.back(), back);
        QCOMPARE(f.forward(), QString());
        QCOMPARE(f.w.sheets->of_gettabcount(), tabs);
        QCOMPARE(inconsistency(f.w), QString());
        also(f);
        // The marker is on the item of the marked module, wherever it went, and nowhere else.
        recordingmodule* orders = f.w.module(QStringLiteral("Orders"));
        for (const int h : f.w.explorer->of_getchilditems(0)) {
            const bool want = orders && !f.w.explorer->of_isorphan(orders) &&
                              f.w.explorer->of_getslot(f.w.explorer->of_getobjectindex(orders))->itemhandle == h;
            QCOMPARE(f.w.label(h).endsWith(n_explorer::marker), want);
        }
        // Every open module's tab still works, and the tree follows it.
        for (int tab = 1; tab <= f.w.sheets->of_gettabcount(); ++tab)
            qobject_cast<recordingmodule*>(f.w.sheets->of_getobject(tab))->selectionchanginganswer = 1;
        for (int tab = 1; tab <= f.w.sheets->of_gettabcount(); ++tab) {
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
        QCOMPARE(f.w.tree->of_selecteditem(), 0);
        QCOMPARE(f.w.title->of_getheadertext(), QStringLiteral("Orders"));
        QCOMPARE(f.back(), QStringLiteral("Customers,Contacts,Home"));
        // A click on an item leaves it; the orphan is closed the usual way, asked as usual.
        QVERIFY(clickitem(f.w.tree, f.w.handle(QStringLiteral("Home"))));
        QCOMPARE(f.w.current()->nodeid(), 1);
        QVERIFY(clicktab(f.w.sheets, f.w.sheets->of_getindex(orders)));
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
        t.add(5, 6, QStringLiteral("Yearly"), QStringLiteral("u_rec"), 1.0, {}, {}, {}, 1);
        w.explorer->of_setmodules(t.ds);
        QCOMPARE(w.explorer->of_refreshmodules(), 1);
        treeviewitem item;
        w.tree->getitem(w.handle(QStringLiteral("Customers")), item);
        QVERIFY(!item.Expanded);
        w.tree->getitem(w.handle(QStringLiteral("Reports")), item);
        QVERIFY(item.Expanded); // new: the table's flag
    }

    void populateOnAFilledTreeRefreshes()
    {
        working f;
        recordingmodule* orders = f.w.module(QStringLiteral("Orders"));
        f.w.explorer->of_setmodules(f.table.ds);
        QCOMPARE(f.w.explorer->of_populatemodules(), 1);
        QVERIFY(clicktab(f.w.sheets, f.w.sheets->of_getindex(orders)));
        QCOMPARE(f.w.current(), orders);
        QCOMPARE(f.w.tree->of_selecteditem(), f.w.handle(QStringLiteral("Orders")));
        QVERIFY(clickbutton(f.w.toolbar, n_explorer::back_button));
        QCOMPARE(f.w.label(f.w.tree->of_selecteditem()), QStringLiteral("Customers"));
    }
};

ZEMEXP_TEST_MAIN(test_refresh)
#include "test_refresh.moc"
