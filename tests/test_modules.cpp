/*
 * Drives folder modules, plain modules and modules that throw through an explorer window, then
 * checks that the tree, tab strip, title, status bar and icon list agree. The usual path is to
 * register module classes by name, fill a moduletable that refers to those names, populate the
 * window, click a tree item and inspect the current module. Registrations outlive a single window,
 * while windows and tables are built afresh inside the tests. Where a module is due to throw, the
 * expected log message is announced before the step that triggers it.
 */
#include "explorerfixture.h"

#include <zemexp/core/moduleregistry.h>
#include <zemexp/core/runtimeerror.h>
#include <zemexp/framework/u_svc_lv.h>
#include <zemexp/framework/u_svc_st.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/cmode.h>
#include <zemexp/modules/u_explorer_folders.h>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// A module whose activation fails the way a host module's code might.
class failingmodule : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    // Registered under two names, u_failing for the whole run and u_failingtoo in one data row, so
    // the class name in a report can be told apart from the C++ class name.
    void ke_explorer_activate() override { throw runtimeerror("activation failed"); }
};

// Fails as its tab opens, before the shell has told it its node.
class postopenfailingmodule : public u_explorer {
    Q_OBJECT
public:
    using u_explorer::u_explorer;
    // This throws while the module is being opened rather than activated, so its test expects no
    // module to exist for the node afterwards, unlike the activation failures, where the module
    // stays current.
    void ke_postopen() override { throw runtimeerror("cannot open its database"); }
};

// The same without Q_OBJECT, as the README's example module is written.
class plainfailingmodule : public u_explorer {
public:
    using u_explorer::u_explorer;
    // Without Q_OBJECT the metaobject is inherited, so className() gives the base class. A report
    // built from it would name the wrong module.
    void ke_explorer_activate() override { throw runtimeerror("activation failed"); }
};

// Home; Sales (folder) with Orders, Invoices, Archive (folder, empty) in sort order; Empty (folder).
void fillfolders(moduletable& t)
{
    // In each row the first number is the parent node and the second the node itself; parent 0
    // means top level. The number after the class name is the sort key among siblings.
    const QString folders = QStringLiteral("u_explorer_folders");
    t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 0.0);
    t.add(0, 2, QStringLiteral("Sales"), folders, 1.0, {}, QStringLiteral("FOLDER"), QStringLiteral("FOLDER_OPEN"));
    // Invoices is added before Orders but has the higher sort key, 2.0 against 1.0. A list that
    // followed insertion order would therefore fail the tests that expect Orders first.
    t.add(2, 3, QStringLiteral("Invoices"), QStringLiteral("u_rec"), 2.0, {}, QStringLiteral("DOCUMENT"));
    t.add(2, 4, QStringLiteral("Orders"), QStringLiteral("u_rec"), 1.0, {}, QStringLiteral("TABLE"));
    t.add(2, 5, QStringLiteral("Archive"), folders, 3.0, {}, QStringLiteral("FOLDER"));
    t.add(0, 6, QStringLiteral("Empty"), folders, 2.0);
    t.add(0, 7, QStringLiteral("Broken"), QStringLiteral("u_failing"), 3.0);
}

// The six panes registered and the folder table above shown, its first item selected.
void openfolders(explorerwindow& w)
{
    w.registerall();
    // This table ends with the function while the window lives on. A test that wants to change
    // rows later must keep a table of its own, as the refresh tests do.
    moduletable t;
    fillfolders(t);
    w.populate(t);
}

// Gives null when the current module is of another class, so a caller that is not sure of the
// selection has to check before using the result.
u_explorer_folders* folder(const explorerwindow& w)
{
    return qobject_cast<u_explorer_folders*>(w.explorer->of_getcurrentmodule());
}

// Reads the labels through the list's own 1-based getitem, not through the Qt model, so it reports
// what the list answers to code. What is displayed can differ and is compared separately where
// that matters.
QStringList iconlabels(const u_explorer_folders* f)
{
    QStringList l;
    for (int i = 1; i <= f->lv_1->totalitems(); ++i) {
        listviewitem item;
        f->lv_1->getitem(i, item);
        l << item.Label;
    }
    return l;
}

// The index is 1-based like getitem, while model rows start at 0: index 3 becomes row 2. The
// result only says that the input was sent; what the icon opened is for the caller to check.
[[nodiscard]] bool activateicon(u_explorer_folders* f, int index, bool bykey)
{
    u_svc_lv* lv = f->lv_1;
    QCoreApplication::processEvents(); // the list lays its items out from the event loop
    const QModelIndex idx = lv->model()->index(index - 1, 0);
    const QRect r = lv->visualRect(idx);
    // A double-click goes to a point, so the icon's centre has to lie within the visible part of
    // the list. An icon scrolled out of view would not receive it.
    ZX_REQUIRE(lv->viewport()->rect().contains(r.center()), "icon not shown");
    const QPoint at = r.center();
    if (bykey) {
        // Return acts on the current item, so the icon is made current first; the mouse path needs
        // no such step because the click itself picks the icon.
        lv->setCurrentIndex(idx);
        lv->setFocus();
        QTest::keyClick(lv, Qt::Key_Return);
    } else {
        doubleclick(lv->viewport(), at);
    }
    return true;
}

} // namespace

class test_modules : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the test functions, so tables in several tests can name these
    // two classes. The other failing classes are registered by the tests that use them.
    void initTestCase()
    {
        registerModule<failingmodule>(QStringLiteral("u_failing"));
        registerModule<u_explorer>(QStringLiteral("u_explorer"));
    }

    void folderListsItsChildrenInTreeOrder()
    {
        explorerwindow w;
        openfolders(w);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Sales"))));
        u_explorer_folders* f = folder(w);
        QVERIFY(f);
        QVERIFY(f->staticclass);
        QCOMPARE(iconlabels(f), (QStringList{"Orders", "Invoices", "Archive"}));
        listviewitem first;
        f->lv_1->getitem(1, first);
        treeviewitem orders;
        w.tree->getitem(w.handle(QStringLiteral("Orders")), orders);
        // The icon must use the same picture as the child's tree item. Two missing pictures would
        // also compare equal, which is why the index is then required to be above 0.
        QCOMPARE(first.PictureIndex, orders.PictureIndex);
        QVERIFY(first.PictureIndex > 0);
        // Data holds the child's tree handle, which ties an icon to its tree item. A rebuilt tree
        // has new handles, so the list has to be filled again after a refresh.
        QCOMPARE(first.Data, qint64(orders.ItemHandle));
        QCOMPARE(w.status->of_gettext(1), QStringLiteral("3 Item(s)"));
        QCOMPARE(f->lv_1->viewMode(), QListView::IconMode);
        QCOMPARE(f->lv_1->of_columns(), QStringList{QStringLiteral("Modules")});
        QVERIFY(!w.toolbar->of_isbuttonenabled(n_explorer::close_button)); // a folder cannot simply close
        QVERIFY(!w.title->of_isglyphshown());
        QVERIFY(f->lv_1->hasFocus());
        // The notice is behind the list while it has items.
        QVERIFY(f->childAt(f->st_label->geometry().center()) != f->st_label);
    }

    // The icons follow the tree while the folder is shown: a child's label changed in the tree, or
    // the module table refreshed (the tree rebuilt under new handles). What the list shows, what
    // it answers and what its icons open must be the tree's as it is now.
    void shownFolderFollowsTheTree_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::newRow("a child's label set in the tree") << false;
        QTest::newRow("the module table refreshed") << true;
    }
    void shownFolderFollowsTheTree()
    {
        QFETCH(bool, refresh);
        explorerwindow w;
        w.registerall();
        // The table stays in scope here because the refresh case edits its rows and hands them to
        // the explorer a second time.
        moduletable t;
        fillfolders(t);
        w.populate(t);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Sales"))));
        u_explorer_folders* f = folder(w);
        QVERIFY(f);
        QApplication::processEvents();
        if (refresh) {
            // Invoices renamed and a fourth child added, both in the host's table.
            for (int r = 1; r <= t.ds.rowcount(); ++r) {
                // Rows are matched by node number, not by label or position, and the number is
                // read as a floating-point value, hence 3.0 for Invoices.
                if (t.ds.getitemnumber(r, QStringLiteral("node")) == 3.0)
                    t.ds.setitem(r, QStringLiteral("displaytext"), QStringLiteral("Bills"));
            }
            t.add(2, 8, QStringLiteral("Quotes"), QStringLiteral("u_rec"), 4.0);
            w.explorer->of_setmodules(t.ds);
            QCOMPARE(w.explorer->of_refreshmodules(), 1);
        } else {
            treeviewitem item;
            // The item is read, changed in one field and written back whole, so its picture and
            // other fields keep their values.
            QCOMPARE(w.tree->getitem(w.handle(QStringLiteral("Invoices")), item), 1);
            item.Label = QStringLiteral("Bills");
            QCOMPARE(w.tree->setitem(item.ItemHandle, item), 1);
        }
        QApplication::processEvents();
        // The same module object must still be current: a refresh refills the folder that is shown
        // instead of opening another one.
        QCOMPARE(folder(w), f);
        // Quotes has sort key 4.0, after Archive's 3.0, so it comes last. Bills keeps the second
        // place that Invoices had.
        const QStringList expected = refresh ? QStringList{"Orders", "Bills", "Archive", "Quotes"}
                                             : QStringList{"Orders", "Bills", "Archive"};
        QCOMPARE(iconlabels(f), expected);
        QStringList shown;
        // The Qt model is read as well as getitem, since one could be up to date while the other
        // still held the old label. The accessible text is what a screen reader is given.
        for (int r = 0; r < f->lv_1->model()->rowCount(); ++r)
            shown << f->lv_1->model()->index(r, 0).data(Qt::AccessibleTextRole).toString();
        QCOMPARE(shown, expected);
        // The list's Bills icon opens the tree's Bills.
        QVERIFY(activateicon(f, 2, false));
        // The handle is looked up again by label, because one taken before a refresh would belong
        // to the old tree.
        QCOMPARE(w.tree->of_selecteditem(), w.handle(QStringLiteral("Bills")));
        QCOMPARE(w.current(), w.module(QStringLiteral("Bills")));
    }

    void emptyFolderShowsNoItems()
    {
        explorerwindow w;
        openfolders(w);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Empty"))));
        u_explorer_folders* f = folder(w);
        QCOMPARE(f->lv_1->totalitems(), 0);
        QCOMPARE(f->st_label->text(), QStringLiteral("No Items"));
        // childAt returns the topmost visible child at a point, so this shows that the notice is
        // neither hidden nor covered by the list.
        QCOMPARE(f->childAt(f->st_label->geometry().center()), f->st_label);
        QCOMPARE(w.status->of_gettext(1), QStringLiteral("0 Item(s)"));
    }

    // The notice shows exactly while the listed folder is empty: behind icons nobody sees it, but it
    // would be painted under them and read out by a screen reader. Folders are clicked in turn, and
    // with `emptied` the first one's children then leave the module table (a refresh).
    void noticeShowsOnlyInAnEmptyFolder_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("items") << QStringList{"Sales"} << false;
        QTest::newRow("empty") << QStringList{"Empty"} << false;
        QTest::newRow("items, then empty") << QStringList{"Sales", "Empty"} << false;
        QTest::newRow("empty, then items") << QStringList{"Empty", "Sales"} << false;
        QTest::newRow("empty, items, an empty child") << QStringList{"Empty", "Sales", "Archive"} << false;
        QTest::newRow("items, then the children removed") << QStringList{"Sales"} << true;
    }
    void noticeShowsOnlyInAnEmptyFolder()
    {
        QFETCH(QStringList, clicks);
        QFETCH(bool, emptied);
        explorerwindow w;
        w.registerall();
        moduletable t;
        fillfolders(t);
        w.populate(t);
        // Takes the expected number of icons and derives the notice's state from it. Visibility
        // and the topmost child are tested separately, because a notice lying behind the list
        // still counts as visible.
        const auto check = [&w](int items) {
            u_explorer_folders* f = folder(w);
            QVERIFY(f);
            QCOMPARE(f->lv_1->totalitems(), items);
            QCOMPARE(f->st_label->isVisible(), items == 0);
            QCOMPARE(f->childAt(f->st_label->geometry().center()) == f->st_label, items == 0);
        };
        for (const QString& label : clicks) {
            QVERIFY(clickitem(w.tree, w.handle(label)));
            // Sales has three children; Empty and Archive, the other labels used, have none.
            check(label == QStringLiteral("Sales") ? 3 : 0);
        }
        if (emptied) {
            // Rows are deleted from the last to the first. Going upwards, the row after a deleted
            // one would move into its place and be skipped, leaving some of the children of Sales
            // in the table.
            for (int r = t.ds.rowcount(); r >= 1; --r) {
                if (t.ds.getitemnumber(r, QStringLiteral("parentnode")) == 2.0)
                    t.ds.deleterow(r);
            }
            w.explorer->of_setmodules(t.ds);
            QCOMPARE(w.explorer->of_refreshmodules(), 1);
            QApplication::processEvents();
            check(0);
        }
    }

    void childInEditModeShowsItsMarker()
    {
        explorerwindow w;
        openfolders(w);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Orders"))));
        // The mode is set on the current module, so Orders has to be opened first. Going back to
        // Sales then fills the list again, with the marker added to the label.
        w.explorer->of_setmode(w.current(), cmode::edit);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Sales"))));
        QCOMPARE(iconlabels(folder(w)).first(), QStringLiteral("Orders (*)"));
    }

    void activatingAnIconSelectsTheChild_data()
    {
        QTest::addColumn<bool>("bykey");
        QTest::newRow("double-click") << false;
        QTest::newRow("Enter") << true;
    }
    void activatingAnIconSelectsTheChild()
    {
        QFETCH(bool, bykey);
        explorerwindow w;
        openfolders(w);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Sales"))));
        u_explorer_folders* f = folder(w);
        QVERIFY(activateicon(f, 3, bykey)); // Archive, itself a folder: the same module refills
        QCOMPARE(w.tree->of_selecteditem(), w.handle(QStringLiteral("Archive")));
        QCOMPARE(folder(w), f);
        QCOMPARE(f->lv_1->totalitems(), 0);
        // The two tabs are Home and the folder module. Sales and Archive share the second, so
        // moving between folders adds no tab.
        QCOMPARE(w.sheets->of_gettabcount(), 2);
        QCOMPARE(w.sheets->tabText(1), QStringLiteral("Sales")); // the tab text stays the first node's
        QVERIFY(!QWidget::mouseGrabber());
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Sales"))));
        // Orders is not a folder, so this time the icon leads to a different module, and the
        // current module has to be the one opened for Orders.
        QVERIFY(activateicon(f, 1, bykey));
        QCOMPARE(w.tree->of_selecteditem(), w.handle(QStringLiteral("Orders")));
        QCOMPARE(w.current(), w.module(QStringLiteral("Orders")));
    }

    void backspaceGoesUp()
    {
        explorerwindow w;
        openfolders(w);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Archive"))));
        u_explorer_folders* f = folder(w);
        // The pointer stays good across the key press because Archive and Sales are shown by the
        // same module, which is only refilled.
        QTest::keyClick(f->lv_1, Qt::Key_Backspace);
        QCOMPARE(w.tree->of_selecteditem(), w.handle(QStringLiteral("Sales")));
        QCOMPARE(iconlabels(f).size(), 3);
        QTest::keyClick(f->lv_1, Qt::Key_Backspace); // top level: stays
        QCOMPARE(w.tree->of_selecteditem(), w.handle(QStringLiteral("Sales")));
    }

    void fullStripWarnsAndReleasesTheMouse()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        fillfolders(t);
        // The fillers take nodes 100 to 117 and sort keys from 10.0 up, clear of the rows already
        // in the table.
        for (int i = 0; i < 18; ++i)
            t.add(0, 100 + i, QStringLiteral("Filler %1").arg(i), QStringLiteral("u_rec"), 10.0 + i);
        w.populate(t);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Sales"))));
        for (int i = 0; i < 18; ++i)
            QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Filler %1").arg(i))));
        // Home, the folder module and 18 fillers make 20 tabs. Orders has not been opened yet, so
        // its icon would need a twenty-first.
        QCOMPARE(w.sheets->of_gettabcount(), 20);
        // The folder module was opened second, right after Home, so its tab is number 2. Returning
        // by the tab makes it current again with Sales still listed.
        QVERIFY(clicktab(w.sheets, 2));
        u_explorer_folders* f = folder(w);
        // Starts as true so that the check below fails if the prompt never appears and the
        // recorder never runs.
        bool grabbedwhileasked = true;
        {
            // The grab has to be read while the prompt is up, since it could be gone by the time
            // the activation returns. The recorder also stores the request itself, because it
            // stands in for the usual prompter and the count below relies on it.
            const messagebox::prompterscope recorder([&](QWidget*, const messageboxrequest& r) {
                grabbedwhileasked = QWidget::mouseGrabber() != nullptr; // the user could not click OK
                prompts().requests.push_back(r);
                return QMessageBox::Ok;
            });
            QVERIFY(activateicon(f, 1, false));
        }
        QVERIFY(!grabbedwhileasked);
        QCOMPARE(prompts().requests.size(), size_t(1));
        // The refused child must not stay selected: the tree is back on Sales and the folder still
        // lists its three icons.
        QCOMPARE(w.tree->of_selecteditem(), w.handle(QStringLiteral("Sales")));
        QCOMPARE(iconlabels(f).size(), 3);
        QVERIFY(!QWidget::mouseGrabber());
    }

    void errorsOfAModuleSelectedFromAFolderStopAtTheShell()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        fillfolders(t);
        // Hangs a failing child under Empty, so that folder now lists exactly one icon and index 1
        // is certain to be the failing module.
        t.add(6, 8, QStringLiteral("Fails"), QStringLiteral("u_failing"));
        w.populate(t);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Empty"))));
        u_explorer_folders* f = folder(w);
        QCOMPARE(iconlabels(f), QStringList{QStringLiteral("Fails")});
        // Announced before the activation because Qt Test matches messages as they arrive. It also
        // fails the test if the message never comes, so this checks the report as well as
        // silencing it.
        QTest::ignoreMessage(QtCriticalMsg,
                             "zemexp: module u_failing (node 8) threw from ke_explorer_activate: activation failed");
        QVERIFY(activateicon(f, 1, false)); // the failing module's activation throws inside the selection
        // The selection completed: tree, current module, title and history agree.
        const int fails = w.handle(QStringLiteral("Fails"));
        QCOMPARE(w.tree->of_selecteditem(), fails);
        // Goes from the current module to its slot and compares the tree handle stored there, so
        // the explorer's own record is checked besides the tree's selection.
        QCOMPARE(w.explorer->of_getslot(w.explorer->of_getobjectindex(w.explorer->of_getcurrentmodule()))->itemhandle,
                 fails);
        QCOMPARE(w.sheets->currentWidget(), w.explorer->of_getcurrentmodule());
        QCOMPARE(w.title->of_getheadertext(), QStringLiteral("Fails"));
        // The node just left stands at the front of the back list, so Back would return to Empty
        // even though the activation failed.
        QCOMPARE(w.explorer->of_getnavigator()->of_getbacklist().front(), w.handle(QStringLiteral("Empty")));
        QVERIFY(!QWidget::mouseGrabber());
    }

    void anyExceptionOfAModuleStopsAtTheShell()
    {
        explorerwindow w;
        openfolders(w);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Sales"))));
        u_explorer_folders* f = folder(w);
        // Orders is visited first so that its module exists and can be given a throwing handler.
        // Going back to Sales then makes the icon's activation a real change of selection.
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Orders"))));
        recordingmodule* orders = w.current();
        // A standard exception instead of the library's runtimeerror, to show that the shell does
        // not stop only its own type.
        orders->onactivate = [] { throw std::logic_error("not a runtime error"); };
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Sales"))));
        QTest::ignoreMessage(QtCriticalMsg, "zemexp: module u_rec (node 4) threw from "
                                            "ke_explorer_activate: not a runtime error");
        // Called directly, not through a mouse event, so an exception that got past the shell
        // would surface in this test function and not inside Qt's event dispatch.
        f->lv_itemactivate(1); // nothing escapes
        QCOMPARE(w.current(), orders);
        QCOMPARE(w.tree->of_selecteditem(), w.handle(QStringLiteral("Orders")));
        QVERIFY(!QWidget::mouseGrabber());
    }

    // The report names the class the module table asked for, not what the runtime calls it.
    void exceptionNamesTheClassTheTableAskedFor_data()
    {
        QTest::addColumn<QString>("classname");
        QTest::addColumn<bool>("plain");
        QTest::newRow("a class without Q_OBJECT") << "u_plainfailing" << true;
        QTest::newRow("a class registered under another name") << "u_failingtoo" << false;
    }
    void exceptionNamesTheClassTheTableAskedFor()
    {
        QFETCH(QString, classname);
        QFETCH(bool, plain);
        // The two cases reach a misleading class name differently: the plain class has no
        // metaobject of its own, while the other has one whose name differs from the registered
        // name.
        if (plain)
            registerModule<plainfailingmodule>(classname);
        else
            registerModule<failingmodule>(classname);
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        t.add(0, 2, QStringLiteral("Fails"), classname);
        w.populate(t);
        const QString report =
            QStringLiteral("zemexp: module %1 (node 2) threw from ke_explorer_activate: activation failed").arg(classname);
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(report));
        // clickitem takes a tree handle, not a node. In this two-row table Fails has handle 2 as
        // well as node 2, and the check after the click confirms that its module became current
        // despite the exception.
        QVERIFY(clickitem(w.tree, 2));
        QCOMPARE(w.explorer->of_getcurrentmodule()->nodeid(), 2);
    }

    // An exception from the strip's ke_postopen names the node the module was opened for, as every
    // other event's report does; nothing is opened.
    void postopenExceptionNamesTheNode()
    {
        registerModule<postopenfailingmodule>(QStringLiteral("u_postopenfails"));
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        // Node 7 is used although this is only the second row, so a report that gave a row
        // position instead of the node would not match.
        t.add(0, 7, QStringLiteral("Fails"), QStringLiteral("u_postopenfails"));
        w.populate(t);
        // The click's own result is ignored, as the module is not going to open. The test rests on
        // the message and on no module being found for the node.
        QTest::ignoreMessage(
            QtCriticalMsg, "zemexp: module u_postopenfails (node 7) threw from ke_postopen: cannot open its database");
        (void)clickitem(w.tree, w.handle(QStringLiteral("Fails")));
        QCOMPARE(w.explorer->of_getmoduleofnode(7), nullptr);
    }

    // Walking the tree with the keys keeps the focus in the tree, folders included; Enter, a
    // click, Shift+F6 or a selection by code (the Back button) hand it to the folder's list.
    void folderTakesTheFocusUnlessTheUserWalksTheTree_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("inlist");
        QTest::newRow("Down onto the folder") << "down" << false;
        QTest::newRow("typing the folder's name") << "type" << false;
        QTest::newRow("Down, then Enter") << "down enter" << true;
        QTest::newRow("Down, then Shift+F6") << "down shift+f6" << true;
        QTest::newRow("a click on its item") << "click" << true;
        QTest::newRow("selected by code") << "code" << true;
        QTest::newRow("the Back button") << "down orders back" << true;
    }
    void folderTakesTheFocusUnlessTheUserWalksTheTree()
    {
        QFETCH(QString, how);
        QFETCH(bool, inlist);
        explorerwindow w;
        openfolders(w);
        w.tree->setFocus();
        const int sales = w.handle(QStringLiteral("Sales"));
        // Runs the words of the row one after another. For "down orders back", Down selects Sales,
        // a click moves on to Orders and the Back button returns to Sales, so each row ends on
        // Sales.
        for (const QString& step : how.split(QLatin1Char(' '))) {
            // Looked up anew for every step because an earlier one may have moved the focus. Keys
            // sent to a fixed widget would hide a folder that had taken the focus too early.
            QWidget* focus = QApplication::focusWidget();
            if (step == QLatin1String("down"))
                QTest::keyClick(focus, Qt::Key_Down);
            else if (step == QLatin1String("type"))
                QTest::keyClicks(focus, QStringLiteral("Sa"));
            else if (step == QLatin1String("enter"))
                QTest::keyClick(focus, Qt::Key_Return);
            else if (step == QLatin1String("shift+f6"))
                QTest::keyClick(focus, Qt::Key_F6, Qt::ShiftModifier);
            else if (step == QLatin1String("click"))
                QVERIFY(clickitem(w.tree, sales));
            else if (step == QLatin1String("code"))
                QCOMPARE(w.tree->selectitem(sales), 1);
            else if (step == QLatin1String("orders"))
                QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Orders"))));
            else if (step == QLatin1String("back"))
                QVERIFY(clickbutton(w.toolbar, n_explorer::back_button));
            QCoreApplication::processEvents(); // as before the user's next key
        }
        QCOMPARE(w.tree->of_selecteditem(), sales);
        u_explorer_folders* f = folder(w);
        QVERIFY(f);
        // The folder must be filled in every case, including those where the focus stays in the
        // tree.
        QCOMPARE(iconlabels(f).size(), 3);
        QCOMPARE(QApplication::focusWidget(), inlist ? static_cast<QWidget*>(f->lv_1) : w.tree.data());
    }

    // Six presses from the top: every one moves the tree's selection, across folders and out again.
    void keysWalkTheTreeAcrossFolders()
    {
        explorerwindow w;
        openfolders(w);
        w.tree->setFocus();
        QStringList walked;
        // Five presses of Down go from Home to Empty, and one of Up makes the sixth. A further
        // Down would reach Broken, whose activation throws.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            walked << w.label(w.tree->of_selecteditem());
            // If a folder took the focus on being selected, the next Down would go to its list and
            // the walk through the tree would stop there.
            QCOMPARE(QApplication::focusWidget(), w.tree.data());
        }
        QCOMPARE(walked, (QStringList{QStringLiteral("Sales"), QStringLiteral("Orders"), QStringLiteral("Invoices"),
                                      QStringLiteral("Archive"), QStringLiteral("Empty")}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(w.label(w.tree->of_selecteditem()), QStringLiteral("Archive"));
    }

    void closeAllClosesTheFolderModule()
    {
        explorerwindow w;
        openfolders(w);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Sales"))));
        QCOMPARE(w.explorer->ke_closeallmodules(), 1);
        // Only Home's tab is left; the folder module is closed like an ordinary one, although its
        // close button is disabled.
        QCOMPARE(w.sheets->of_gettabcount(), 1);
    }

    void folderWithoutATreeListsNothing()
    {
        u_explorer_folders f;
        // An explorer with no window or tree around it, so the folder has nowhere to read children
        // from. It must report zero items and ignore the activation of an icon that does not
        // exist.
        n_explorer bare;
        f.of_register(&bare, 1);
        f.ke_explorer_activate();
        QCOMPARE(f.lv_1->totalitems(), 0);
        QCOMPARE(f.ke_getstatustext(), QStringLiteral("0 Item(s)"));
        QCOMPARE(f.lv_itemactivate(1), 0L);
        // Never registered with an explorer, so activation and Backspace have to cope without one.
        u_explorer_folders unbound;
        unbound.ke_explorer_activate();
        QCOMPARE(unbound.lv_key(Qt::Key_Backspace, 0), 0L);
    }

    void moduleThatOverridesNothing()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        t.add(0, 2, QStringLiteral("Plain"), QStringLiteral("u_explorer"));
        w.populate(t);
        QVERIFY(clickitem(w.tree, 2));
        u_explorer* plain = w.explorer->of_getcurrentmodule();
        QCOMPARE(QByteArray(plain->metaObject()->className()), QByteArray("zemexp::u_explorer"));
        // boundedTo takes the smaller value in each direction, so this holds when the module is at
        // most 1687 by 960. A size of 1200 by 700 passes; one 1800 wide fails.
        QCOMPARE(plain->size(), QSize(1687, 960).boundedTo(plain->size()));
        QCOMPARE(w.title->of_getheadertext(), QStringLiteral("Plain"));
        QCOMPARE(w.status->of_gettext(1), QStringLiteral("Ready"));
        QVERIFY(w.toolbar->of_isbuttonenabled(n_explorer::close_button));
        QVERIFY(clickitem(w.tree, 1));
        QCOMPARE(w.tree->of_selecteditem(), 1); // it never keeps the selection
        QCOMPARE(w.explorer->ke_closeallmodules(), 1);
        QCOMPARE(w.sheets->of_gettabcount(), 1);
        // The contract's defaults.
        u_explorer m;
        // This object is neither registered nor shown, so the answers come from the base class
        // alone. Host modules that override only some handlers rely on these values for the rest.
        QVERIFY(m.ke_canclose());
        QCOMPARE(m.ke_explorer_closequery(), 1);
        QCOMPARE(m.ke_explorer_selectionchanging(), 1);
        QCOMPARE(m.ke_getstatustext(), QStringLiteral("Ready"));
        QCOMPARE(m.ke_overridetitle(), QString());
        QVERIFY(!m.ke_overridestatusbar(nullptr));
        QCOMPARE(m.ke_key(Qt::Key_A, 0), 0L);
        QVERIFY(m.ke_query_canclose());
        // Outside a window nothing has resized the module, so it has the full default size, where
        // the one in the tab strip could only be held to an upper limit.
        QCOMPARE(m.size(), QSize(1687, 960));
    }

    void registerAgainRunsInitializeAgain()
    {
        recordingmodule m;
        n_explorer a;
        n_explorer b;
        m.of_register(&a, 3);
        m.of_register(&b, 4);
        // The second registration replaces the first: node and explorer are both those of the
        // later call. The log below shows that initialize ran once for each, with the node of that
        // call.
        QCOMPARE(m.nodeid(), 4);
        QCOMPARE(m.of_getexplorer(), &b);
        QCOMPARE(eventlog().filter(QStringLiteral("initialize")), (QStringList{"initialize@3", "initialize@4"}));
    }
};

// The moc output is included after this because the Q_OBJECT classes are defined in a source file,
// not a header; without it their metaobjects would be undefined at link time.
ZEMEXP_TEST_MAIN(test_modules)
#include "test_modules.moc"
