#include "explorerfixture.h"

#include <zemexp/controller/explorer_tree.h>
#include <zemexp/framework/dataobjectregistry.h>
#include <zemexp/framework/u_svc_st.h>
#include <zemexp/modules/u_explorer_invalid.h>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// The module table's columns without length limits, so that very long labels can be tried.
n_svc_ds& hostiletable()
{
    static bool registered = [] {
        tabledefinition def = explorer_tree::of_definition();
        def.name = QStringLiteral("hostile_tree");
        for (columndef& c : def.columns)
            c.maxlength = 0;
        return dataobjectregistry::of_register(def);
    }();
    Q_UNUSED(registered);
    auto* ds = new n_svc_ds;
    ds->of_setdataobject(QStringLiteral("hostile_tree"));
    return *ds;
}

int addrow(n_svc_ds& ds, const QVariant& parent, const QVariant& node, const QVariant& label,
           const QVariant& classname = QStringLiteral("u_rec"))
{
    const int r = ds.insertrow();
    ds.setitem(r, QStringLiteral("parentnode"), parent);
    ds.setitem(r, QStringLiteral("node"), node);
    ds.setitem(r, QStringLiteral("displaytext"), label);
    ds.setitem(r, QStringLiteral("classname"), classname);
    return r;
}

using builder = std::function<int(n_svc_ds&)>; // fills the table, returns the row to open

} // namespace

Q_DECLARE_METATYPE(builder)

class test_hostile : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:

    void hostileTables_data()
    {
        QTest::addColumn<builder>("build");
        QTest::addColumn<bool>("placeholder");
        QTest::newRow("parent cycle") << builder([](n_svc_ds& ds) {
            addrow(ds, 3.0, 1.0, QStringLiteral("A"));
            addrow(ds, 1.0, 2.0, QStringLiteral("B"));
            return addrow(ds, 2.0, 3.0, QStringLiteral("C"));
        }) << false;
        QTest::newRow("orphans") << builder([](n_svc_ds& ds) {
            addrow(ds, 0.0, 1.0, QStringLiteral("A"));
            return addrow(ds, 99.0, 2.0, QStringLiteral("Orphan"));
        }) << false;
        QTest::newRow("repeated node ids") << builder([](n_svc_ds& ds) {
            addrow(ds, 0.0, 1.0, QStringLiteral("A"));
            addrow(ds, 0.0, 1.0, QStringLiteral("A again"), QStringLiteral("u_missing"));
            return addrow(ds, 1.0, 2.0, QStringLiteral("Child"));
        }) << false;
        QTest::newRow("10,000-deep chain") << builder([](n_svc_ds& ds) {
            int r = 0;
            for (int i = 1; i <= 10000; ++i)
                r = addrow(ds, double(i - 1), double(i), QStringLiteral("Level %1").arg(i));
            return r;
        }) << false;
        QTest::newRow("100,000 siblings") << builder([](n_svc_ds& ds) {
            int r = 0;
            for (int i = 1; i <= 100000; ++i)
                r = addrow(ds, 0.0, double(i), QStringLiteral("Sibling %1").arg(i));
            return r;
        }) << false;
        QTest::newRow("empty and very long labels") << builder([](n_svc_ds& ds) {
            addrow(ds, 0.0, 1.0, QStringLiteral(""));
            return addrow(ds, 0.0, 2.0, QString(10000, u'w'));
        }) << false;
        QTest::newRow("nulls in every column") << builder([](n_svc_ds& ds) {
            addrow(ds, 0.0, 1.0, QStringLiteral("Home"));
            const int r = ds.insertrow();
            for (int c = 1; c <= ds.columncount(); ++c)
                ds.setitem(r, c, QVariant());
            return r;
        }) << true;
        QTest::newRow("odd class names") << builder([](n_svc_ds& ds) {
            addrow(ds, 0.0, 1.0, QStringLiteral("Home"));
            addrow(ds, 0.0, 2.0, QStringLiteral("Path"), QStringLiteral("../../etc/passwd"));
            addrow(ds, 0.0, 3.0, QStringLiteral("Quote"), QStringLiteral("u_x'; drop table modules; --"));
            return addrow(ds, 0.0, 4.0, QStringLiteral("Unicode"), QStringLiteral("u_\u00e9\u4e2d\U0001F600 \t"));
        }) << true;
        QTest::newRow("huge, negative and fractional node ids") << builder([](n_svc_ds& ds) {
            addrow(ds, 0.0, 1e308, QStringLiteral("Huge"));
            addrow(ds, 1e308, -1.5, QStringLiteral("Fraction"));
            addrow(ds, -1.5, 9007199254740993.0, QStringLiteral("Beyond 53 bits"));
            return addrow(ds, -9223372036854775808.0, 2.9, QStringLiteral("Most negative parent"));
        }) << false;
        QTest::newRow("pictures that do not exist") << builder([](n_svc_ds& ds) {
            addrow(ds, 0.0, 1.0, QStringLiteral("Home"));
            const int r = addrow(ds, 0.0, 2.0, QStringLiteral("Pictured"));
            ds.setitem(r, QStringLiteral("pictureindex"), QStringLiteral("NO_SUCH_IMAGE"));
            ds.setitem(r, QStringLiteral("selectedpictureindex"), QStringLiteral("99999"));
            return r;
        }) << false;
    }
    void hostileTables()
    {
        QFETCH(builder, build);
        QFETCH(bool, placeholder);
        n_svc_ds& ds = hostiletable();
        const std::unique_ptr<n_svc_ds> owner(&ds);
        const int target = build(ds);
        explorerwindow w;
        w.registerall();
        w.explorer->of_setmodules(ds);
        QCOMPARE(w.explorer->of_populatemodules(), 1);
        QCOMPARE(w.tree->of_count(), ds.rowcount()); // exactly one item per row
        int handle = 0;
        for (int h = w.tree->of_firsthandle(); h < w.tree->of_firsthandle() + w.tree->of_count() && !handle; ++h) {
            treeviewitem item;
            w.tree->getitem(h, item);
            if (item.Data == ds.getrowidfromrow(target))
                handle = h;
        }
        QVERIFY(handle > 0);
        w.tree->scrollTo(w.tree->of_index(handle));
        if (w.tree->visualRect(w.tree->of_index(handle)).isValid())
            QVERIFY(clickitem(w.tree, handle));
        else
            keyontree(w.tree, Qt::Key_End); // far beyond the view's width: the keyboard still gets there
        QCOMPARE(w.tree->of_selecteditem(), handle);
        u_explorer* opened = w.explorer->of_getcurrentmodule();
        QVERIFY(opened);
        QCOMPARE(qobject_cast<u_explorer_invalid*>(opened) != nullptr, placeholder);
        if (auto* p = qobject_cast<u_explorer_invalid*>(opened))
            QCOMPARE(p->st_classname->text(), ds.getitemstring(target, QStringLiteral("classname")));
        // Still usable: Back, another item, closing.
        QVERIFY(clickbutton(w.toolbar, n_explorer::back_button));
        QCOMPARE(w.tree->of_selecteditem(), w.tree->of_firsthandle());
        QVERIFY(clickbutton(w.toolbar, n_explorer::forward_button));
        QCOMPARE(w.tree->of_selecteditem(), handle);
        QCOMPARE(w.explorer->ke_closeallmodules(), 1);
        QCOMPARE(w.explorer->of_cleanup(), 1);
        QCOMPARE(w.sheets->of_gettabcount(), 0);
    }
};

ZEMEXP_TEST_MAIN(test_hostile)
#include "test_hostile.moc"
