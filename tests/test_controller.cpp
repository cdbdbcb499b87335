/*
 * Tests the explorer controller through its panes. A typical test builds an explorerwindow,
 * registers the tree, tab strip, toolbar, splitter, title and status bar, fills the tree from a
 * module table and clicks through it; it then checks the panes, the controller's slots and the
 * history against one another. Recording modules write their calls to a shared event log, and
 * message boxes land in a shared list of prompts, so order and counts can be compared as well as
 * end states. Panes must be registered and the table filled before the first click, since filling
 * already selects and opens the first item.
 */
#include "explorerfixture.h"

#include <zemexp/data/dataobjectregistry.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/framework/n_imagelist.h>
#include <zemexp/framework/u_dwtoolbar.h>
#include <zemexp/framework/u_icon.h>
#include <zemexp/framework/u_svc_st.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/cmode.h>
#include <zemexp/modules/u_explorer_invalid.h>

#include <QLabel>
#include <QTabBar>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// The warning is compared literally in fullStripWarnsOnceAndKeepsTheSelection, so a change of
// wording in the controller has to be made here too.
const QString tooMany = QStringLiteral(
    "There are too many open modules. To conserve on memory, please close active modules.");

// A host controller whose module table comes from its own definition.
class hostexplorer : public n_explorer {
public:
    // Passes the definition name straight to the base constructor, which loads the table; the
    // definition must therefore be registered before such an object is created.
    explicit hostexplorer(const QString& definition) : n_explorer(definition) {}
};

// Home, Orders, Customers (with a child), Reports: the usual small table.
void fillsmall(moduletable& t)
{
    // The first argument is the parent node, 0 for the top level, the second the row's own node,
    // the third its label. A first fill hands out handles 1 to 5 in this order, equal to the node
    // ids, which is why tests can pass plain numbers as handles.
    t.add(0, 1, QStringLiteral("Home"));
    t.add(0, 2, QStringLiteral("Orders"));
    t.add(0, 3, QStringLiteral("Customers"));
    // Parent 3 puts Contacts below Customers. It takes handle 4, so Reports is handle 5 although
    // it is the fourth item of the top level.
    t.add(3, 4, QStringLiteral("Contacts"));
    t.add(0, 5, QStringLiteral("Reports"));
}

const moduletable& smalltable()
{
    // Filled on the first call and then shared by the tests, hence the const return. A test that
    // wants to change rows has to build its own table.
    static moduletable t;
    if (t.ds.rowcount() == 0)
        fillsmall(t);
    return t;
}

QStringList since(int from)
{
    // Drops the first from entries. A caller notes eventlog().size() before an action and passes
    // it here, so that what came from opening the window and filling the tree stays out of the
    // comparison.
    return eventlog().mid(from);
}

} // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows for the slot of the
// same name. populateSelectsTheFirstItemAndOpensItsModule compares the log from its first entry,
// and others expect an empty prompt list, so both must start empty for each test.
class test_controller : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:

    // --- registration ---------------------------------------------------------------------------

    void registrationOverloads_data()
    {
        QTest::addColumn<int>("panes");
        // One row for each overload of of_register, named after its number of arguments; that
        // number alone decides which panes are expected later.
        for (int n : {2, 3, 4, 5, 6})
            QTest::newRow(QByteArray::number(n).append(" panes").constData()) << n;
    }
    void registrationOverloads()
    {
        QFETCH(int, panes);
        explorerwindow w;
        n_explorer& e = *w.explorer;
        // The toolbar comes in at four arguments and is placed before the splitter, so the third
        // argument is the splitter with three panes but the toolbar with four. The limits in the
        // checks below (3 splitter, 4 toolbar, 5 title, 6 status bar) follow from this.
        switch (panes) {
        case 2: e.of_register(w.tree, w.sheets); break;
        case 3: e.of_register(w.tree, w.sheets, w.splitter); break;
        case 4: e.of_register(w.tree, w.sheets, w.toolbar, w.splitter); break;
        case 5: e.of_register(w.tree, w.sheets, w.toolbar, w.splitter, w.title); break;
        default: e.of_register(w.tree, w.sheets, w.toolbar, w.splitter, w.title, w.status); break;
        }
        const bool withtoolbar = panes >= 4;
        QCOMPARE(e.of_getexplorertreeview(), w.tree.data());
        QCOMPARE(e.of_getexplorersheets(), w.sheets.data());
        QCOMPARE(e.of_getexplorertoolbar(), withtoolbar ? w.toolbar.data() : nullptr);
        QCOMPARE(e.of_getexplorersplitter(), panes >= 3 ? w.splitter.data() : nullptr);
        QCOMPARE(e.of_getexplorertitle(), panes >= 5 ? w.title.data() : nullptr);
        QCOMPARE(e.of_getexplorerstatusbar(), panes >= 6 ? w.status.data() : nullptr);
        // Registration works in both directions: the controller knows the tree and the strip, and
        // both of them know the controller.
        QCOMPARE(w.tree->of_getexplorer(), &e);
        QCOMPARE(w.sheets->of_getexplorer(), &e);
        QCOMPARE(w.sheets->imagelist(), w.tree->imagelist()); // the strip takes the tree's image list
        // The history is created together with the toolbar. With two or three panes there is none,
        // and selecting an item must work without it.
        QCOMPARE(e.of_getnavigator() != nullptr, withtoolbar);

        // The shell works with whatever was registered.
        QCOMPARE(w.populate(smalltable()), 1);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Orders"))));
        // Home was opened by the fill, and the click adds Orders.
        QCOMPARE(w.sheets->of_gettabcount(), 2);
        QCOMPARE(w.current(), w.module(QStringLiteral("Orders")));
        // A pane that was not registered must stay untouched even though a module has just been
        // activated.
        if (panes < 5)
            QCOMPARE(w.title->of_getheadertext(), QString());
        if (panes < 6)
            QCOMPARE(w.status->of_gettext(1), QString());
    }

    // The history is bound to the tree known when the toolbar is registered. With the toolbar
    // first there is no tree yet, so the history object exists but records nothing.
    void toolbarBeforeTreeMakesAnUnboundHistory()
    {
        explorerwindow w;
        n_explorer& e = *w.explorer;
        // The order of these three calls is what is being tested; tree before toolbar would give a
        // working history.
        e.of_registertoolbar(w.toolbar);
        e.of_registertreeview(w.tree);
        e.of_registersheets(w.sheets);
        w.populate(smalltable());
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Orders"))));
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Reports"))));
        // Two clicks would otherwise have left entries: in toolbarTwiceReplacesTheHistory a single
        // click already gives a count of 1.
        QCOMPARE(e.of_getnavigator()->of_getbackcount(), 0);
        QVERIFY(!w.toolbar->of_isbuttonenabled(n_explorer::back_button));
    }

    // Registering a toolbar a second time starts a new history, even when it is the same toolbar,
    // so the places visited so far are lost.
    void toolbarTwiceReplacesTheHistory()
    {
        explorerwindow w;
        w.registerall();
        w.populate(smalltable());
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Orders"))));
        QCOMPARE(w.explorer->of_getnavigator()->of_getbackcount(), 1);
        // A QPointer turns null when its object is destroyed. No events are processed before the
        // check, so the old history must be gone by the time of_registertoolbar returns.
        QPointer<n_explorer_navigator> first = w.explorer->of_getnavigator();
        w.explorer->of_registertoolbar(w.toolbar);
        QVERIFY(!first);
        QCOMPARE(w.explorer->of_getnavigator()->of_getbackcount(), 0);
        // The new history also gets its limit of ten entries again, not just an empty list.
        QCOMPARE(w.explorer->of_getnavigator()->of_getmaxlist(), 10);
    }

    void folderButtonFollowsTheSplitterAtRegistration_data()
    {
        QTest::addColumn<int>("showpart");
        QTest::addColumn<bool>("checked");
        // The button stands for the tree being visible: part 0 shows tree and modules together,
        // part 2 the modules without the tree.
        QTest::newRow("both parts") << 0 << true;
        QTest::newRow("modules only") << 2 << false;
    }
    void folderButtonFollowsTheSplitterAtRegistration()
    {
        QFETCH(int, showpart);
        QFETCH(bool, checked);
        explorerwindow w;
        // Must come before registerall, because the controller reads the splitter's state when the
        // panes are registered.
        w.splitter->of_showsplitpart(showpart);
        w.registerall();
        QCOMPARE(w.toolbar->of_isbuttonchecked(n_explorer::folder_button), checked);
    }

    // Rebuilds the small table as a registered definition and checks that a derived controller has
    // it right after construction, with no call to of_setmodules.
    void descendantLoadsItsTableAtConstruction()
    {
        moduletable t;
        fillsmall(t);
        tabledefinition def;
        def.name = QStringLiteral("test_host_modules");
        // Columns and rows count from 1, so these loops run up to and including the count.
        for (int c = 1; c <= t.ds.columncount(); ++c)
            def.columns.push_back(*t.ds.column(c));
        for (int r = 1; r <= t.ds.rowcount(); ++r) {
            // The values have to be pushed in the same order as def.columns, since a row carries
            // no column names.
            std::vector<QVariant> row;
            for (int c = 1; c <= t.ds.columncount(); ++c)
                row.push_back(t.ds.getitem(r, c));
            def.rows.push_back(row);
        }
        dataobjectregistry::of_register(def);
        hostexplorer loaded(QStringLiteral("test_host_modules"));
        QVERIFY(loaded.of_getmoduletable());
        QCOMPARE(loaded.of_getmoduletable()->rowcount(), 5);
        // Node 4 was added without a class name, and the table helper fills in u_rec for it.
        QCOMPARE(loaded.of_getclassnamefromnode(4), QStringLiteral("u_rec"));
        // A name made of blanks counts as no definition. Like an unregistered name it leaves the
        // controller without a table rather than with an empty one, and filling the tree then
        // fails with -1.
        hostexplorer blank(QStringLiteral("   "));
        QVERIFY(!blank.of_getmoduletable());
        hostexplorer unknown(QStringLiteral("no_such_definition"));
        QVERIFY(!unknown.of_getmoduletable());
        QCOMPARE(unknown.of_populatemodules(), -1);
    }

    // --- the module table -----------------------------------------------------------------------

    void populateSelectsTheFirstItemAndOpensItsModule()
    {
        explorerwindow w;
        w.registerall();
        QCOMPARE(w.explorer->of_populatemodules(), -1); // no table yet
        QCOMPARE(w.tree->of_count(), 0);
        QCOMPARE(w.populate(smalltable()), 1);
        QCOMPARE(w.tree->of_count(), 5);
        QCOMPARE(w.tree->of_selecteditem(), 1);
        QCOMPARE(w.label(1), QStringLiteral("Home"));
        QCOMPARE(w.sheets->of_gettabcount(), 1);
        QCOMPARE(w.current(), w.module(QStringLiteral("Home")));
        // The number after @ is 0 until initialize has run, so create and postopen can't rely on
        // it. The controller's own moduleopened hook comes between initialize and activate. There
        // is no selectionchanging entry, because no module was in front to be asked.
        QCOMPARE(eventlog(),
                 (QStringList{QStringLiteral("create@0"), QStringLiteral("postopen@0"), QStringLiteral("initialize@1"),
                              QStringLiteral("moduleopened@u_rec"), QStringLiteral("activate@1"),
                              QStringLiteral("overridetitle@1"), QStringLiteral("canclose@1"),
                              QStringLiteral("overridestatusbar@1"), QStringLiteral("getstatustext@1")}));
        // Opening the first module leaves no earlier place to return to, so both history buttons
        // stay off.
        QVERIFY(!w.toolbar->of_isbuttonenabled(n_explorer::back_button));
        QVERIFY(!w.toolbar->of_isbuttonenabled(n_explorer::forward_button));
    }

    void emptyTableSelectsNothing()
    {
        explorerwindow w;
        w.registerall();
        // An empty table is a success and gives 1, while having no table at all gives -1. Callers
        // can tell the two apart.
        QCOMPARE(w.populate(moduletable()), 1);
        QCOMPARE(w.tree->of_count(), 0);
        QCOMPARE(w.tree->of_selecteditem(), 0);
        QCOMPARE(w.sheets->of_gettabcount(), 0);
    }

    void populateAgainRefillsAndSelectsItsOwnFirstItem()
    {
        explorerwindow w;
        w.registerall();
        w.populate(smalltable());
        // Fills the tree a second time from the table the controller already holds.
        QCOMPARE(w.explorer->of_populatemodules(), 1);
        QCOMPARE(w.tree->of_count(), 5);
        // The first fill used handles 1 to 5. Handles are not given out again, so the second fill
        // starts at 6 and a handle kept from before can't reach a new item by accident.
        QCOMPARE(w.tree->of_firsthandle(), 6);
        QCOMPARE(w.tree->of_selecteditem(), 6);
        treeviewitem item;
        QCOMPARE(w.tree->getitem(1, item), -1); // old handles name nothing, never a different item
    }

    void setmodulesTakesACopy()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        fillsmall(t);
        w.explorer->of_setmodules(t.ds);
        // Both changes are made after of_setmodules. If the controller shared the caller's rows,
        // the label would read Changed and the tree would hold four items.
        t.ds.setitem(1, QStringLiteral("displaytext"), QStringLiteral("Changed"));
        t.ds.deleterow(5);
        QCOMPARE(w.explorer->of_populatemodules(), 1);
        QCOMPARE(w.label(1), QStringLiteral("Home"));
        QCOMPARE(w.tree->of_count(), 5);
    }

    void classnameFromNode_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("classname");
        QTest::addColumn<bool>("isnull");
        // Node 7 is on two rows of the table below; the first row wins.
        QTest::newRow("first of two rows with the node") << 7 << "u_first" << false;
        QTest::newRow("no such node") << 99 << "" << false;
        QTest::newRow("node 0 matches an unset node") << 0 << "u_unset" << false;
        // This row exists but has no class, and its null is passed on to the caller. A node that
        // isn't found gives an empty string that is not null.
        QTest::newRow("null class name") << 8 << "" << true;
    }
    void classnameFromNode()
    {
        QFETCH(int, node);
        QFETCH(QString, classname);
        QFETCH(bool, isnull);
        moduletable t;
        t.add(0, 7, QStringLiteral("A"), QStringLiteral("u_first"));
        t.add(0, 7, QStringLiteral("B"), QStringLiteral("u_second"));
        t.add(0, 8, QStringLiteral("C"), QString());
        // The inserted row gets a class name but no node, which is the row that a search for node
        // 0 is expected to hit.
        const int r = t.ds.insertrow();
        t.ds.setitem(r, QStringLiteral("classname"), QStringLiteral("u_unset"));
        // No pane is registered here: looking up a class needs nothing but the table.
        n_explorer e;
        QCOMPARE(e.of_getclassnamefromnode(7), QString()); // no table yet
        QVERIFY(!e.of_getclassnamefromnode(7).isNull());
        e.of_setmodules(t.ds);
        const QString answer = e.of_getclassnamefromnode(node);
        QCOMPARE(answer, classname);
        // A null and an empty QString compare as equal, so the previous line can't tell them apart
        // and null has to be checked on its own.
        QCOMPARE(answer.isNull(), isnull);
    }

    // --- opening and activation -----------------------------------------------------------------

    void eventOrderForANewAndForAnOpenModule()
    {
        explorerwindow w;
        w.registerall();
        w.populate(smalltable());
        int mark = eventlog().size();
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Orders"))));
        // Module 1, in front at the time, is asked first, before the new module is even created. A
        // refusal therefore leaves nothing to undo.
        QCOMPARE(since(mark), (QStringList{QStringLiteral("selectionchanging@1"), QStringLiteral("create@0"),
                                           QStringLiteral("postopen@0"), QStringLiteral("initialize@2"),
                                           QStringLiteral("moduleopened@u_rec"), QStringLiteral("activate@2"),
                                           QStringLiteral("overridetitle@2"), QStringLiteral("canclose@2"),
                                           QStringLiteral("overridestatusbar@2"), QStringLiteral("getstatustext@2")}));
        // The hook's entry joins the class name and the label with a slash.
        QCOMPARE(w.explorer->opened.last(), QStringLiteral("u_rec/Orders"));
        mark = eventlog().size();
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Home"))));
        // Home is already open, so create, postopen, initialize and moduleopened are missing here;
        // activation and the updates of title, close button and status bar run again in the same
        // order.
        QCOMPARE(since(mark), (QStringList{QStringLiteral("selectionchanging@2"), QStringLiteral("activate@1"),
                                           QStringLiteral("overridetitle@1"), QStringLiteral("canclose@1"),
                                           QStringLiteral("overridestatusbar@1"), QStringLiteral("getstatustext@1")}));
        QCOMPARE(w.sheets->of_gettabcount(), 2);
        // Tab indexes count from 1 here, so this is Home, with Orders still open at 2.
        QCOMPARE(w.sheets->of_getselectedindex(), 1);
    }

    void reselectingAnOpenModuleShowsNoOpeningText()
    {
        explorerwindow w;
        w.registerall();
        w.populate(smalltable());
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Orders"))));
        // Set while Orders is in front. The status bar picks it up when Orders is activated the
        // next time, hence the detour over Home.
        w.module(QStringLiteral("Orders"))->statustext = QStringLiteral("12 orders");
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Home"))));
        const int opened = w.explorer->opened.size();
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Orders"))));
        // The hook must not run again for a module that is merely brought back to the front.
        QCOMPARE(w.explorer->opened.size(), opened);
        QCOMPARE(w.status->of_gettext(1), QStringLiteral("12 orders"));
        QCOMPARE(w.explorer->of_getslot(2)->itemhandle, w.handle(QStringLiteral("Orders")));
    }

    void openingShowsTheTabTextInTheStatusBar_data()
    {
        QTest::addColumn<QString>("tabtext");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tab text") << "Order entry"
                                  << "Order entry";
        // An empty tab text falls back to the label, both on the tab and in the opening message.
        QTest::newRow("empty tab text uses the label") << ""
                                                       << "Orders";
    }
    void openingShowsTheTabTextInTheStatusBar()
    {
        QFETCH(QString, tabtext);
        QFETCH(QString, expected);
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        t.add(0, 2, QStringLiteral("Orders"), QStringLiteral("u_rec"), {}, tabtext);
        w.populate(t);
        QString during;
        bool hourglass = false;
        // The message and the hourglass exist only while the module is being opened and are gone
        // when the click returns. The strip changes its current tab in the middle of that, so this
        // handler takes both values at that moment.
        QObject::connect(w.sheets, &QTabWidget::currentChanged, [&] {
            during = w.status->of_gettext(1);
            hourglass = QGuiApplication::overrideCursor() != nullptr;
        });
        QVERIFY(clickitem(w.tree, 2));
        QCOMPARE(during, QStringLiteral("Opening module ") + expected + QStringLiteral("..."));
        QVERIFY(hourglass);
        QCOMPARE(w.sheets->tabText(1), expected);
        // The temporary message has to give way to the module's own text, and the cursor must be
        // restored; one left on Qt's override stack would show over the whole application.
        QCOMPARE(w.status->of_gettext(1), QStringLiteral("Ready"));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void vetoKeepsTheTreeOnItsItem_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("bykey");
        QTest::addColumn<bool>("moves");
        // Of the three answers tried, -1 alone holds the selection; 0 and 2 let it go on. Each is
        // tried by mouse and by keyboard, because the tree receives the two in different ways.
        for (bool key : {false, true}) {
            const char* how = key ? "key" : "click";
            QTest::newRow(QByteArray("-1 by ").append(how).constData()) << -1 << key << false;
            QTest::newRow(QByteArray("0 by ").append(how).constData()) << 0 << key << true;
            QTest::newRow(QByteArray("2 by ").append(how).constData()) << 2 << key << true;
        }
    }
    void vetoKeepsTheTreeOnItsItem()
    {
        QFETCH(int, answer);
        QFETCH(bool, bykey);
        QFETCH(bool, moves);
        explorerwindow w;
        w.registerall();
        w.populate(smalltable());
        recordingmodule* home = w.current();
        home->selectionchanginganswer = answer;
        const int orders = w.handle(QStringLiteral("Orders"));
        // Orders follows Home in the tree, so one press of the down key aims at the same item as
        // the click.
        if (bykey)
            keyontree(w.tree, Qt::Key_Down);
        else
            QVERIFY(clickitem(w.tree, orders));
        QCOMPARE(w.tree->of_selecteditem(), moves ? orders : 1);
        // The handle kept by the tree and Qt's own current index must agree. If one alone were put
        // back after a refusal, the highlight would sit on an item whose module is not in front.
        QCOMPARE(w.tree->currentIndex(), w.tree->of_index(moves ? orders : 1));
        QCOMPARE(w.sheets->of_gettabcount(), moves ? 2 : 1);
        QCOMPARE(w.current() == home, !moves);
        // Asked exactly once in either case: moving the selection back after a refusal must not
        // put the question to the module again.
        QCOMPARE(eventlog().count(QStringLiteral("selectionchanging@1")), 1);
    }

    void fullStripWarnsOnceAndKeepsTheSelection()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        for (int i = 1; i <= 22; ++i)
            t.add(0, i, QStringLiteral("M%1").arg(i));
        w.populate(t);
        // The fill opened item 1 and this loop opens 19 more, which makes 20 tabs, the strip's
        // limit. None of these clicks may warn yet.
        for (int i = 2; i <= 20; ++i)
            QVERIFY(clickitem(w.tree, i));
        QCOMPARE(w.sheets->of_gettabcount(), 20);
        QVERIFY(prompts().requests.empty());
        // With 20 tabs open the warning comes for every selection tried, so item 5 is refused as
        // well although it would need no new tab.
        for (const int target : {21, 5}) { // a new module and one already open
            const auto before = prompts().requests.size();
            QVERIFY(clickitem(w.tree, target));
            // One click, one message box. Moving the tree back to item 20 is a change of selection
            // too and must not warn a second time.
            QCOMPARE(prompts().requests.size(), before + 1);
            const messageboxrequest& r = prompts().requests.back();
            QCOMPARE(r.title, QStringLiteral("Warning"));
            QCOMPARE(r.text, tooMany);
            QCOMPARE(r.icon, QMessageBox::Warning);
            QCOMPARE(r.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(w.tree->of_selecteditem(), 20);
            QCOMPARE(w.sheets->of_gettabcount(), 20);
        }
    }

    void titles_data()
    {
        QTest::addColumn<QString>("moduletitle");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("header");
        QTest::newRow("module title") << "Order entry"
                                      << "Orders"
                                      << "Order entry";
        QTest::newRow("empty title uses the label") << ""
                                                    << "Orders"
                                                    << "Orders";
        // The label is X so that the expected header can't have come from it; the marker was cut
        // from the module's title.
        QTest::newRow("marker cut from the title") << "Orders (*)"
                                                   << "X"
                                                   << "Orders";
        // The two blanks before the marker go along with it and with the text after it: "Orders
        // (*) draft" becomes "Orders".
        QTest::newRow("marker and what follows cut") << "Orders  (*) draft"
                                                     << "X"
                                                     << "Orders";
    }
    void titles()
    {
        QFETCH(QString, moduletitle);
        QFETCH(QString, label);
        QFETCH(QString, header);
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        t.add(0, 2, label);
        w.populate(t);
        QVERIFY(clickitem(w.tree, 2));
        // The title is read on activation, so a change made now shows after leaving the module and
        // coming back.
        w.current()->moduletitle = moduletitle;
        QVERIFY(clickitem(w.tree, 1));
        QVERIFY(clickitem(w.tree, 2));
        QCOMPARE(w.title->of_getheadertext(), header);
        // Changing it once more shows that the title is asked for on each activation and not kept
        // from the first.
        w.current()->moduletitle = QStringLiteral("Changed at run time");
        QVERIFY(clickitem(w.tree, 1));
        QVERIFY(clickitem(w.tree, 2));
        QCOMPARE(w.title->of_getheadertext(), QStringLiteral("Changed at run time"));
    }

    void titleOfALabelInEditModeHasNoMarker()
    {
        explorerwindow w;
        w.registerall();
        w.populate(smalltable());
        // Edit mode writes the marker into the tree's label. The header is taken from that label
        // here, so the marker must be cut on the way or the title would read Home (*).
        w.explorer->of_setmode(w.current(), cmode::edit);
        QCOMPARE(w.label(1), QStringLiteral("Home (*)"));
        QVERIFY(clickitem(w.tree, 2));
        QVERIFY(clickitem(w.tree, 1));
        QCOMPARE(w.title->of_getheadertext(), QStringLiteral("Home"));
    }

    void headerImageFollowsTheSelectedPicture()
    {
        explorerwindow w;
        w.registerall();
        const n_imagelist* list = w.tree->imagelist();
        moduletable t;
        // The last argument names the selected picture, which is what the header image follows.
        // The row for Plain leaves it out.
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), {}, {}, {}, QStringLiteral("HOME"));
        t.add(0, 2, QStringLiteral("Plain"));
        t.add(0, 3, QStringLiteral("Orders"), QStringLiteral("u_rec"), {}, {}, {}, QStringLiteral("TABLE"));
        w.populate(t);
        QCOMPARE(w.title->of_getheaderimage(), QStringLiteral("HOME"));
        QVERIFY(clickitem(w.tree, 2)); // no selected picture: the image stays
        QCOMPARE(w.title->of_getheadertext(), QStringLiteral("Plain"));
        QCOMPARE(w.title->of_getheaderimage(), QStringLiteral("HOME"));
        QVERIFY(clickitem(w.tree, 3));
        QCOMPARE(w.title->of_getheaderimage(), QStringLiteral("TABLE"));
        // A picture number past the end of the list leaves the header image unchanged.
        treeviewitem item;
        w.tree->getitem(2, item);
        // Writes the bad number directly into the item, since a table row names its picture and
        // could not produce it. The image from item 3, TABLE, must survive.
        item.SelectedPictureIndex = list->of_count() + 5;
        w.tree->setitem(2, item);
        QVERIFY(clickitem(w.tree, 2));
        QCOMPARE(w.title->of_getheaderimage(), QStringLiteral("TABLE"));
    }

    void statusBar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("override");
        QTest::addColumn<QString>("shown");
        QTest::newRow("default") << "Ready" << false << "Ready";
        QTest::newRow("module's own text") << "3 orders open" << false << "3 orders open";
        QTest::newRow("module fills the bar itself") << "never asked" << true << "left alone";
    }
    void statusBar()
    {
        QFETCH(QString, text);
        // The word override is a keyword only in certain places of a declaration, so it is allowed
        // as a variable name here.
        QFETCH(bool, override);
        QFETCH(QString, shown);
        explorerwindow w;
        w.registerall();
        w.populate(smalltable());
        QVERIFY(clickitem(w.tree, 2));
        recordingmodule* m = w.current();
        // Both answers are set while Orders is in front and come into play at its next activation.
        m->statustext = text;
        m->overridestatus = override;
        QVERIFY(clickitem(w.tree, 1));
        // Has to follow the click on Home, whose activation writes to the status bar. Layout 3 and
        // this text then show whether activating Orders touched the bar: the default path resets
        // the layout to 1, a module that fills the bar itself leaves both as they are.
        w.status->of_setlayout(3);
        w.status->of_settext(1, QStringLiteral("left alone"));
        const int mark = eventlog().size();
        QVERIFY(clickitem(w.tree, 2));
        QCOMPARE(w.status->of_gettext(1), shown);
        QCOMPARE(w.status->of_getlayout(), override ? 3 : 1);
        // A module that takes over the bar isn't asked for a text at all.
        QCOMPARE(since(mark).contains(QStringLiteral("getstatustext@2")), !override);
    }

    void toolbarAndGlyphFollowTheModule()
    {
        explorerwindow w;
        w.registerall();
        w.populate(smalltable());
        QVERIFY(w.toolbar->of_isbuttonenabled(n_explorer::close_button));
        QVERIFY(w.title->of_isglyphshown());
        QVERIFY(!w.toolbar->of_isbuttonenabled(n_explorer::back_button));
        QVERIFY(clickitem(w.tree, 2));
        QVERIFY(w.toolbar->of_isbuttonenabled(n_explorer::back_button));
        QVERIFY(!w.toolbar->of_isbuttonenabled(n_explorer::forward_button));
        // The answer is read on activation, so the close button and the glyph follow after
        // switching away and back.
        w.current()->canclose = false;
        QVERIFY(clickitem(w.tree, 1));
        QVERIFY(clickitem(w.tree, 2));
        QVERIFY(!w.toolbar->of_isbuttonenabled(n_explorer::close_button));
        QVERIFY(!w.title->of_isglyphshown());
        QVERIFY(w.title->of_glyph()->isHidden());
        // A module whose answer changes while it is in front (it saved its work) says so.
        w.current()->canclose = true;
        w.explorer->of_setmode(w.current(), cmode::normal);
        QVERIFY(!w.toolbar->of_isbuttonenabled(n_explorer::close_button)); // a mode raises nothing
        // Asks the module in front again and updates the button and the glyph without a new
        // activation. Modules whose answer changes while they are open depend on this call.
        w.explorer->of_refreshclosestate();
        QVERIFY(w.toolbar->of_isbuttonenabled(n_explorer::close_button));
        QVERIFY(w.title->of_isglyphshown());
    }

    void staticClassServesEveryNode()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        // For this class one instance serves all nodes, whatever their label or node id, so the
        // second item leads to the same module as the first.
        t.add(0, 2, QStringLiteral("Settings A"), QStringLiteral("u_rec_static"), {}, QStringLiteral("First tab"));
        t.add(0, 3, QStringLiteral("Settings B"), QStringLiteral("u_rec_static"), {}, QStringLiteral("Second tab"));
        w.populate(t);
        QVERIFY(clickitem(w.tree, 2));
        recordingmodule* first = w.current();
        QVERIFY(clickitem(w.tree, 3));
        QCOMPARE(w.current(), first);
        QCOMPARE(w.sheets->of_gettabcount(), 2);
        // The tab text and the node id date from the first opening and stay as they were; the
        // activation count and the slot's item handle follow the second click.
        QCOMPARE(w.sheets->tabText(1), QStringLiteral("First tab"));
        QCOMPARE(first->nodeid(), 2);
        QCOMPARE(first->activations, 2);
        QCOMPARE(w.explorer->of_getslot(2)->itemhandle, 3); // the slot names the item last used
    }

    void markerFollowsASingleInstanceModule()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        t.add(0, 2, QStringLiteral("Settings"), QStringLiteral("u_rec_static"));
        t.add(0, 3, QStringLiteral("Preferences"), QStringLiteral("u_rec_static"));
        w.populate(t);
        QVERIFY(clickitem(w.tree, 2));
        // The mode belongs to the module's slot, not to a tree item. As the slot's item moves from
        // 2 to 3 with the next click, the marker has to move along.
        w.explorer->of_setmode(w.current(), cmode::edit);
        QVERIFY(clickitem(w.tree, 3));
        QCOMPARE(w.label(2), QStringLiteral("Settings")); // only the item that names the module is marked
        QCOMPARE(w.label(3), QStringLiteral("Preferences (*)"));
        w.explorer->of_setmode(w.current(), cmode::normal);
        // Going back to normal clears the marker from item 3, the item the slot names now.
        QCOMPARE(w.label(3), QStringLiteral("Preferences"));
        QCOMPARE(w.label(2), QStringLiteral("Settings"));
    }

    // Apart from single-instance classes, an open module is found by label and class name
    // together; the node id plays no part. Nodes 2 and 3 share one module, while node 4 has the
    // same label but another class.
    void sameLabelAndClassShareOneModule()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        t.add(0, 2, QStringLiteral("Orders"));
        t.add(0, 3, QStringLiteral("Orders"));
        t.add(0, 4, QStringLiteral("Orders"), QStringLiteral("u_rec_other"));
        // Registers the same C++ type under a second name, so the two Orders modules differ in
        // nothing but the registered class name.
        registerModule<recordingmodule>(QStringLiteral("u_rec_other"));
        w.populate(t);
        QVERIFY(clickitem(w.tree, 2));
        recordingmodule* shared = w.current();
        QVERIFY(clickitem(w.tree, 3));
        QCOMPARE(w.current(), shared);
        QVERIFY(clickitem(w.tree, 4));
        QVERIFY(w.current() != shared); // another class: its own module
        // Home, the shared Orders and the Orders of the other class.
        QCOMPARE(w.sheets->of_gettabcount(), 3);
    }

    void placeholderNamesTheMissingClass_data()
    {
        QTest::addColumn<QString>("classname");
        QTest::newRow("unknown class") << "u_not_in_this_application";
        QTest::newRow("empty class name") << "";
    }
    void placeholderNamesTheMissingClass()
    {
        QFETCH(QString, classname);
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        t.add(0, 2, QStringLiteral("Broken"), classname);
        t.add(0, 3, QStringLiteral("Broken too"), QStringLiteral("u_other_missing"));
        w.populate(t);
        QVERIFY(clickitem(w.tree, 2));
        // The cast gives null for a module of any other type, so the check below proves that a
        // placeholder was opened.
        auto* placeholder = qobject_cast<u_explorer_invalid*>(w.explorer->of_getcurrentmodule());
        QVERIFY(placeholder);
        QCOMPARE(placeholder->st_classname->text(), classname);
        QVERIFY(placeholder->st_classname->font().bold());
        QCOMPARE(placeholder->st_1->text(), QStringLiteral("Module not found"));
        QCOMPARE(placeholder->st_2->text(), QStringLiteral("Classname:"));
        QCOMPARE(placeholder->uo_1->imagename(), QStringLiteral("STOP"));
        // Keeping the requested name, not that of the placeholder, lets a later selection find the
        // same placeholder again and keeps placeholders for different classes apart.
        QCOMPARE(w.explorer->of_getslot(2)->classname, classname); // the slot keeps the requested name
        QVERIFY(w.explorer->opened.filter(QStringLiteral("u_explorer_invalid")).isEmpty()); // no hook for it
        QCOMPARE(w.title->of_getheadertext(), QStringLiteral("Broken"));
        QCOMPARE(w.status->of_gettext(1), QStringLiteral("Ready"));
        QVERIFY(w.toolbar->of_isbuttonenabled(n_explorer::close_button));
        // Selecting the item again re-activates the same placeholder.
        QVERIFY(clickitem(w.tree, 1));
        QVERIFY(clickitem(w.tree, 2));
        QCOMPARE(w.explorer->of_getcurrentmodule(), placeholder);
        QVERIFY(clickitem(w.tree, 3));
        auto* other = qobject_cast<u_explorer_invalid*>(w.explorer->of_getcurrentmodule());
        QVERIFY(other && other != placeholder);
        QCOMPARE(other->st_classname->text(), QStringLiteral("u_other_missing"));
        // Home and one placeholder for each of the two missing classes; the return to item 2 added
        // none.
        QCOMPARE(w.sheets->of_gettabcount(), 3);
    }

    void freedSlotIsReusedLowestFirst()
    {
        explorerwindow w;
        w.registerall();
        w.populate(smalltable());
        QVERIFY(clickitem(w.tree, 2)); // Orders: slot 2
        QVERIFY(clickitem(w.tree, 3)); // Customers: slot 3
        QVERIFY(clickitem(w.tree, 5)); // Reports: slot 4
        // The strip closes by tab index, so the index is looked up from the module instead of
        // being taken from the slot number.
        w.sheets->of_closetab(w.sheets->of_getindex(w.module(QStringLiteral("Orders"))));
        QCOMPARE(w.explorer->of_getavailableindex(), 2);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Contacts"))));
        QCOMPARE(w.explorer->of_getobjectindex(w.current()), 2);
        // Contacts went into slot 2, the gap left by Orders, so the number of slots stays at 4
        // instead of growing to 5.
        QCOMPARE(w.explorer->of_getslotcount(), 4);
        QCOMPARE(w.explorer->of_getobjectindex(nullptr), -1);
        // An object that is in no slot gives -1, just as null does, even when it is one of the
        // controller's own panes.
        QCOMPARE(w.explorer->of_getobjectindex(w.tree), -1);
    }

    // --- modes ----------------------------------------------------------------------------------

    void modes()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        t.add(0, 2, QStringLiteral("Orders"));
        w.populate(t);
        QVERIFY(clickitem(w.tree, 2));
        recordingmodule* m = w.current();
        // Compares item 2 and slot 2: label, highlight and recorded mode. A QCOMPARE that fails
        // inside a lambda leaves the lambda only; the test is marked as failed but runs on.
        const auto check = [&](const QString& label, bool cut, int mode) {
            treeviewitem item;
            w.tree->getitem(2, item);
            QCOMPARE(item.Label, label);
            QCOMPARE(item.CutHighlighted, cut);
            QCOMPARE(w.explorer->of_getslot(2)->mode, mode);
        };
        const QString marked = QStringLiteral("Orders (*)");
        w.explorer->of_setmode(m, cmode::edit);
        check(marked, true, 1);
        // Setting the same mode twice must not add a second marker.
        w.explorer->of_setmode(m, cmode::edit);
        check(marked, true, 1);
        w.explorer->of_setmode(m, cmode::iserror);
        check(marked, true, 2);
        w.explorer->of_setmode(m, cmode::normal);
        check(QStringLiteral("Orders"), false, 0);
        // A number with no meaning of its own is recorded as it is and marked like edit or error;
        // of the modes tried, only normal, 0, removes the marker.
        w.explorer->of_setmode(m, 7);
        check(marked, true, 7);
        // Activation applies the recorded mode again, whatever changed the label.
        treeviewitem item;
        w.tree->getitem(2, item);
        item.Label = QStringLiteral("Orders");
        item.CutHighlighted = false;
        // Wipes the marker behind the controller's back, while slot 2 still holds mode 7.
        // Returning to the module must write the marker again from the slot.
        w.tree->setitem(2, item);
        QVERIFY(clickitem(w.tree, 1));
        QVERIFY(clickitem(w.tree, 2));
        check(marked, true, 7);
        // The marker in the middle: everything from it on goes.
        item.Label = QStringLiteral("Orders (*) and more");
        w.tree->setitem(2, item);
        w.explorer->of_setmode(m, cmode::normal);
        check(QStringLiteral("Orders"), false, 0);
        // A module that is not open changes nothing.
        recordingmodule stranger;
        // This module has no slot, so there is no item to mark; the mode call must not fall back
        // on the module in front.
        w.explorer->of_setmode(&stranger, cmode::edit);
        check(QStringLiteral("Orders"), false, 0);
        // A change of mode adds no event to the log in this whole sequence.
        QVERIFY(eventlog().filter(QStringLiteral("modechange")).isEmpty());
    }

    void modeWithoutATreeIsOnlyRecorded()
    {
        explorerwindow w;
        w.registerall();
        w.populate(smalltable());
        recordingmodule* home = w.current();
        // Takes the tree away from the controller while the widget itself lives on, so its labels
        // can still be read below.
        w.explorer->of_registertreeview(nullptr);
        w.explorer->of_setmode(home, cmode::edit);
        // The slot takes the mode even though there is no item to mark.
        QCOMPARE(w.explorer->of_getslot(1)->mode, 1);
        QCOMPARE(w.label(1), QStringLiteral("Home"));
    }

    void reusedSlotStartsNormalAndFindsItsModule()
    {
        explorerwindow w;
        w.registerall();
        w.populate(smalltable());
        QVERIFY(clickitem(w.tree, 2));
        w.explorer->of_setmode(w.current(), cmode::edit);
        QCOMPARE(w.label(2), QStringLiteral("Orders (*)"));
        QVERIFY(clickitem(w.tree, 1));
        // The index names the second tab, Orders, which is closed while Home is in front.
        w.sheets->of_closetab(2); // Orders goes; its slot keeps mode 1, but nothing open is modified now
        QCOMPARE(w.label(2), QStringLiteral("Orders"));
        // Cutting the text is not enough: the highlight shown as an italic font must go with it.
        QVERIFY(!w.tree->of_index(2).data(Qt::FontRole).value<QFont>().italic());
        QVERIFY(clickitem(w.tree, 3)); // Customers takes slot 2
        QCOMPARE(w.explorer->of_getobjectindex(w.current()), 2);
        // Slot 2 still held edit mode from Orders. Unless it is reset on reuse, Customers would
        // open with a marker it never earned.
        QCOMPARE(w.explorer->of_getslot(2)->mode, 0);
        QCOMPARE(w.label(3), QStringLiteral("Customers"));
        // Reopening Orders from its marked label stores the label without the marker...
        QVERIFY(clickitem(w.tree, 2));
        recordingmodule* orders = w.current();
        // Orders now sits in slot 3, as Customers has taken slot 2, so the slot is found through
        // the module instead of by a fixed number.
        QCOMPARE(w.explorer->of_getslot(w.explorer->of_getobjectindex(orders))->displayname, QStringLiteral("Orders"));
        QCOMPARE(w.label(2), QStringLiteral("Orders")); // new module, normal mode
        // ...so the next selection finds the same module.
        QVERIFY(clickitem(w.tree, 1));
        QVERIFY(clickitem(w.tree, 2));
        QCOMPARE(w.current(), orders);
        QCOMPARE(w.sheets->of_gettabcount(), 3);
    }

    // --- mended faults of the activation path ---------------------------------------------------

    void oldItemsResolveAgainstTheTableTheyWereBuiltFrom()
    {
        explorerwindow w;
        w.registerall();
        w.populate(smalltable());
        // The new table uses nodes 1 and 2 again with other classes. Looking up an old item in it
        // would succeed and quietly open the wrong class.
        moduletable other; // row ids 1.. again: the same numbers as the tree's items carry
        other.add(0, 1, QStringLiteral("Elsewhere"), QStringLiteral("u_rec_other"));
        other.add(0, 2, QStringLiteral("Nowhere"), QStringLiteral("u_rec_other"));
        w.explorer->of_setmodules(other.ds); // the tree still shows the old rows
        // The second call would overwrite a copy taken simply from the previous table. The rows
        // behind the tree may be replaced by a fill only, not by another of_setmodules.
        w.explorer->of_setmodules(other.ds); // twice: still the rows the tree was built from
        QVERIFY(clickitem(w.tree, 2));
        QCOMPARE(w.current()->nodeid(), 2);
        QCOMPARE(w.explorer->of_getslot(2)->classname, QStringLiteral("u_rec"));
        // Item 5 has a row in the old table alone, the new one being two rows long, so this answer
        // can't come from the new table.
        QCOMPARE(w.explorer->of_getnodeofitem(5), std::optional<double>(5));
        QCOMPARE(w.explorer->of_getitemofnode(4), 4);
        QCOMPARE(w.explorer->of_getclassnamefromnode(1), QStringLiteral("u_rec_other")); // the new table
        // Filling the tree is the point at which its items change over to the new rows.
        QCOMPARE(w.explorer->of_populatemodules(), 1);
        QCOMPARE(w.explorer->of_getclassofitem(w.tree->of_firsthandle()), QStringLiteral("u_rec_other"));
    }

    void lookupsByNodeId()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        t.add(0, 3, QStringLiteral("Customers"), QStringLiteral("u_rec"), 2.0);
        // The number after the class name is the sort order. Contacts has 2.0 and Leads 1.0, so
        // the children come back as Leads, Contacts, against the order of the rows.
        t.add(3, 4, QStringLiteral("Contacts"), QStringLiteral("u_rec_static"), 2.0);
        t.add(3, 5, QStringLiteral("Leads"), QStringLiteral("u_rec"), 1.0);
        // A second row for node 3. Lookups by node are to keep giving the Customers item.
        t.add(0, 3, QStringLiteral("Second row of node 3"), QStringLiteral("u_rec"), 3.0);
        const int r = t.add(0, 0, QStringLiteral("Fraction"), QStringLiteral("u_fraction"), 4.0);
        // Sets the fractional node afterwards through the data store. Node ids are compared as
        // doubles: 1.5 must be found as 1.5 and not as node 1.
        t.ds.setitem(r, QStringLiteral("node"), 1.5);
        QCOMPARE(w.explorer->of_getitemofnode(1), 0); // nothing built yet
        w.populate(t);
        const int customers = w.handle(QStringLiteral("Customers"));
        QCOMPARE(w.explorer->of_getitemofnode(3), customers); // the first row of the node
        QCOMPARE(w.explorer->of_getitemofnode(1.5), w.handle(QStringLiteral("Fraction")));
        QCOMPARE(w.explorer->of_getitemofnode(99), 0);
        QCOMPARE(w.explorer->of_getnodeofitem(w.handle(QStringLiteral("Fraction"))), std::optional<double>(1.5));
        QCOMPARE(w.explorer->of_getnodeofitem(999), std::nullopt);
        QCOMPARE(w.explorer->of_getclassofitem(w.handle(QStringLiteral("Contacts"))), QStringLiteral("u_rec_static"));
        QVERIFY(w.explorer->of_getclassofitem(999).isNull());
        QCOMPARE(w.explorer->of_getchilditems(customers),
                 (std::vector<int>{w.handle(QStringLiteral("Leads")), w.handle(QStringLiteral("Contacts"))}));
        // Item 0 stands for the top level: Home, Customers, the second row of node 3 and Fraction
        // make four.
        QCOMPARE(w.explorer->of_getchilditems(0).size(), size_t(4));
        QVERIFY(w.explorer->of_getchilditems(999).empty());
        QCOMPARE(w.explorer->of_getmoduleofnode(1), w.current());
        // Customers has an item but has not been opened yet, and the lookup doesn't open it.
        QCOMPARE(w.explorer->of_getmoduleofnode(3), nullptr);
        QVERIFY(clickitem(w.tree, customers));
        QCOMPARE(w.explorer->of_getmoduleofnode(3), w.current());
        // After a rebuild the old handles name nothing.
        const int oldhome = w.handle(QStringLiteral("Home"));
        QCOMPARE(w.explorer->of_populatemodules(), 1);
        QCOMPARE(w.explorer->of_getnodeofitem(oldhome), std::nullopt);
        QCOMPARE(w.explorer->of_getitemofnode(1), w.handle(QStringLiteral("Home")));
    }

    void failingStripRecordsNothing()
    {
        explorerwindow w;
        w.registerall();
        w.populate(smalltable());
        recordingmodule* home = w.current();
        // Home already takes the one tab allowed, so the next attempt is turned down by the strip
        // itself.
        w.sheets->setmaxtabs(1); // the strip refuses the next tab
        QCOMPARE(w.explorer->of_openmodule(2), nullptr);
        QCOMPARE(prompts().requests.size(), size_t(1)); // the strip's limit warns through the controller
        // A module that got no tab must not keep a slot, or a later selection would find it there
        // and try to show something that is on no tab.
        QCOMPARE(w.explorer->of_getslotcount(), 1);
        // Calls the selection handler directly, as if the tree had gone from item 1 to item 2.
        // After the failure Home must still be in front, and the status bar must not be stuck on
        // the opening message.
        w.explorer->ke_tvselectionchanged(1, 2);
        QCOMPARE(w.current(), home);
        QCOMPARE(w.status->of_gettext(1), QStringLiteral("Ready"));
        QCOMPARE(w.sheets->of_gettabcount(), 1);
        prompts().requests.clear();
    }

    // --- faults at the edges, each named after what broke ----------------------------------------

    void labelEndingInBlanksKeepsItsModuleAfterEditMode()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        // The two blanks at the end are part of the label by which the module is found.
        t.add(0, 2, QStringLiteral("Orders  "));
        w.populate(t);
        QVERIFY(clickitem(w.tree, 2));
        recordingmodule* orders = w.current();
        w.explorer->of_setmode(orders, cmode::edit);
        w.explorer->of_setmode(orders, cmode::normal);
        // Removing the marker must leave these blanks alone. If they were trimmed, the label would
        // no longer match the slot and the next click would open a second Orders.
        QCOMPARE(w.label(2), QStringLiteral("Orders  ")); // restored exactly
        QVERIFY(clickitem(w.tree, 1));
        // Tries the way back through the tab first and through the tree after that, since both
        // must lead to the one open module.
        QVERIFY(clicktab(w.sheets, 2));
        QCOMPARE(w.current(), orders);
        QVERIFY(clickitem(w.tree, 1));
        QVERIFY(clickitem(w.tree, 2));
        QCOMPARE(w.current(), orders);
        QCOMPARE(w.sheets->of_gettabcount(), 2); // no hidden copies
    }

    void nullClassNameFindsItsPlaceholderAgain()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        // A null class name is stored in the slot like any other. If null did not match null
        // there, each selection would open one more placeholder and the tab count below would be
        // 3.
        t.add(0, 2, QStringLiteral("Nothing"), QString());
        w.populate(t);
        QVERIFY(clickitem(w.tree, 2));
        u_explorer* placeholder = w.explorer->of_getcurrentmodule();
        QVERIFY(qobject_cast<u_explorer_invalid*>(placeholder));
        QVERIFY(clickitem(w.tree, 1));
        QVERIFY(clickitem(w.tree, 2));
        QCOMPARE(w.explorer->of_getcurrentmodule(), placeholder);
        QCOMPARE(w.sheets->of_gettabcount(), 2);
    }

    void placeholderNamesTheClassOfItsOwnRow()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Real"), QStringLiteral("u_rec"), 1.0);
        // The helper takes a whole number for the node, so 0 is a stand-by until the next line
        // sets the real value.
        const int r = t.add(0, 0, QStringLiteral("Fraction"), QStringLiteral("u_missing"), 2.0);
        t.ds.setitem(r, QStringLiteral("node"), 1.5); // truncates to the node of the row above
        w.populate(t);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Fraction"))));
        auto* placeholder = qobject_cast<u_explorer_invalid*>(w.explorer->of_getcurrentmodule());
        QVERIFY(placeholder);
        // Reading the class by the node cut to a whole number would find node 1 and show u_rec, a
        // class that does exist.
        QCOMPARE(placeholder->st_classname->text(), QStringLiteral("u_missing"));
    }

    void modeSetWhileStartingInAReusedSlotMarksItsOwnItem()
    {
        explorerwindow w;
        w.registerall();
        // The factory builds a module that sets its own mode to edit from within initialize,
        // before its opening is complete.
        moduleregistry::of_register(QStringLiteral("u_startsedited"), [](QWidget* parent) {
            auto* m = new recordingmodule(parent);
            m->misbehaveat = QStringLiteral("initialize");
            // The lambda is stored in the module it points to, so the pointer lasts as long as the
            // lambda does.
            m->misbehaviour = [m] { m->of_getexplorer()->of_setmode(m, cmode::edit); };
            return m;
        });
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        t.add(0, 2, QStringLiteral("Orders"));
        t.add(0, 3, QStringLiteral("Draft"), QStringLiteral("u_startsedited"));
        w.populate(t);
        QVERIFY(clickitem(w.tree, 2));
        w.explorer->of_setmode(w.current(), cmode::edit);
        QVERIFY(clickbutton(w.toolbar, n_explorer::close_button)); // slot 2 is free, its mode was edit
        QVERIFY(clickitem(w.tree, 3));
        QCOMPARE(w.explorer->of_getobjectindex(w.current()), 2);
        // While Draft initializes, slot 2 must already name Draft's item. With the handle left
        // over from Orders the marker would land on Orders.
        QCOMPARE(w.label(2), QStringLiteral("Orders"));
        QCOMPARE(w.label(3), QStringLiteral("Draft") + n_explorer::marker);
    }

    void closingTheLastModuleShowsNothingOpen()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        w.populate(t);
        QVERIFY(clickbutton(w.toolbar, n_explorer::close_button));
        QCOMPARE(w.sheets->of_gettabcount(), 0);
        // With nothing open the tree must have no selection either. Were item 1 still selected,
        // the click below would be no change of selection and Home could not be opened again.
        QCOMPARE(w.tree->of_selecteditem(), 0);
        QCOMPARE(w.explorer->of_getcurrentmodule(), nullptr);
        QCOMPARE(w.title->of_getheadertext(), QString());
        QCOMPARE(w.status->of_gettext(1), QString());
        QVERIFY(!w.toolbar->of_isbuttonenabled(n_explorer::close_button));
        QVERIFY(clickitem(w.tree, 1)); // the item that was selected opens again
        QCOMPARE(w.sheets->of_gettabcount(), 1);
        QCOMPARE(w.title->of_getheadertext(), QStringLiteral("Home"));
        QCOMPARE(inconsistency(w), QString());
    }

    void factoryGivingNoModuleOpensThePlaceholder()
    {
        explorerwindow w;
        w.registerall();
        // This factory succeeds but returns a container that is not an explorer module, a
        // different case from a class name that isn't registered.
        moduleregistry::of_register(QStringLiteral("u_notamodule"),
                                    [](QWidget* parent) { return new u_base_container(parent); });
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        t.add(0, 2, QStringLiteral("Broken"), QStringLiteral("u_notamodule"));
        w.populate(t);
        // Must be set up before the click that causes the warning. Qt Test also fails the test if
        // the announced message doesn't arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("u_notamodule.*placeholder")));
        QVERIFY(clickitem(w.tree, 2));
        QCOMPARE(w.tree->of_selecteditem(), 2);
        QVERIFY(qobject_cast<u_explorer_invalid*>(w.explorer->of_getcurrentmodule()));
        QCOMPARE(w.title->of_getheadertext(), QStringLiteral("Broken"));
        // Moving to a placeholder counts as a step in the history like any other.
        QCOMPARE(w.explorer->of_getnavigator()->of_getbackcount(), 1);
        QCOMPARE(w.sheets->of_gettabcount(), 2);
    }

    void selectionFromInsideAnActivationRunsAfterIt()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        t.add(0, 2, QStringLiteral("Orders"));
        t.add(0, 3, QStringLiteral("Reports"));
        w.populate(t);
        QVERIFY(clickitem(w.tree, 2));
        recordingmodule* orders = w.current();
        QVERIFY(clickitem(w.tree, 1));
        // Selects another item in the middle of the activation of Orders. Handling it at once
        // would switch modules while the title and status bar of Orders are still being set.
        orders->onactivate = [&] { w.tree->selectitem(3); };
        QVERIFY(clickitem(w.tree, 2));
        QCOMPARE(w.current(), orders); // the first selection completes first
        QCOMPARE(inconsistency(w), QString());
        // Delivers the queued selection by hand. This way the state between the two selections can
        // be checked above and the final one below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCOMPARE(w.tree->of_selecteditem(), 3);
        QCOMPARE(w.current()->nodeid(), 3);
        // The newest entry comes first. The modules in front were 1, 2, 1, 2 and then 3, so going
        // back from 3 gives 2, 1, 2, 1; running the inner selection too early would change this
        // order.
        QCOMPARE(w.explorer->of_getnavigator()->of_getbacklist(), (std::vector<int>{2, 1, 2, 1})); // in order
        QCOMPARE(inconsistency(w), QString());
    }

    void toolbarRebuiltFromItsOwnClickKeepsTheClickedButton()
    {
        // A toolbar whose click handler rebuilds the buttons, as a host's might.
        class rebuilding : public u_dwtoolbar {
        public:
            // Runs inside the delivery of the button's click. Rebuilding replaces that very
            // button, so deleting it at once would return into a destroyed object.
            void ke_buttonclicked(const QString&, const QString&, const QString&) override
            {
                n_svc_ds buttons;
                buttons.of_setdataobject(QStringLiteral("toolbar_explorer"));
                of_settoolbarbuttons(buttons);
                ++rebuilt;
            }
            int rebuilt = 0;
        };
        // The toolbar stands alone here, without a controller, so the handler above is the only
        // thing reacting to the click.
        rebuilding bar;
        n_svc_ds buttons;
        buttons.of_setdataobject(QStringLiteral("toolbar_explorer"));
        bar.of_settoolbarbuttons(buttons);
        bar.show();
        QPointer<QToolButton> clicked = bar.of_getbutton(n_explorer::up_button);
        QVERIFY(clicked);
        QVERIFY(clickbutton(&bar, n_explorer::up_button));
        QCOMPARE(bar.rebuilt, 1);
        QVERIFY(clicked); // still there while its click is delivered
        // The old button is removed by a deferred delete, which this call carries out; a QPointer
        // that is null afterwards shows that it isn't leaked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!clicked);
        // A new button with the same name has taken its place.
        QVERIFY(bar.of_getbutton(n_explorer::up_button));
    }

    void handlesBeyondSixteenBits()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        // 40000 lies above 32767, the largest signed 16-bit number. Cut down to 16 bits, the
        // handle would turn into -25536 and name no item.
        for (int i = 1; i <= 40000; ++i)
            t.add(0, i, QStringLiteral("Node %1").arg(i), QStringLiteral("u_rec"), double(i), {}, {}, {}, 0);
        w.populate(t);
        QVERIFY(clickitem(w.tree, 40000));
        recordingmodule* last = w.current();
        QVERIFY(last);
        QCOMPARE(last->nodeid(), 40000);
        QCOMPARE(w.title->of_getheadertext(), QStringLiteral("Node 40000"));
        QCOMPARE(w.explorer->of_getslot(2)->itemhandle, 40000);
        // The sum is 32773, which would become -32763 in 16 bits. It lies just past the limit,
        // where 40000 is well beyond it.
        QVERIFY(clickitem(w.tree, 32768 + 5));
        QCOMPARE(w.current()->nodeid(), 32773);
        // The places visited are 1, 40000 and 32773, so the first step back gives 40000, with its
        // module still open, and the second gives 1. The history must hold the large handles
        // unharmed as well.
        QVERIFY(clickbutton(w.toolbar, n_explorer::back_button));
        QCOMPARE(w.tree->of_selecteditem(), 40000);
        QCOMPARE(w.current(), last);
        QVERIFY(clickbutton(w.toolbar, n_explorer::back_button));
        QCOMPARE(w.tree->of_selecteditem(), 1);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included here, after the full declaration.
ZEMEXP_TEST_MAIN(test_controller)
#include "test_controller.moc"
