/*
 * Drives the explorer window's panes through simulated clicks and checks what the user would see:
 * toolbar, history menus, tree, splitter, title bar and status bar. Many tests follow one path:
 * build an explorerwindow, call registerall(), populate the tree from a moduletable, click
 * something, then compare the selection, menu texts or button states. Others build a pane without
 * a window, to show that it works with no explorer bound to it. Tree items are addressed by
 * integer handles, and the tests rely on these matching the ids given to the moduletable.
 */
#include "explorerfixture.h"

#include <zemexp/framework/treenodes_p.h>
#include <zemexp/framework/dropdownbutton_p.h>
#include <zemexp/framework/n_imagelist.h>
#include <zemexp/framework/n_svc_mgr.h>
#include <zemexp/history/n_explorer_navigator.h>

#include <QToolButton>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// Flattens the toolbar to its button ids in order, with "|" for a divider, so one comparison
// covers order, missing buttons and stray dividers.
QStringList ids(u_dwtoolbar& tb)
{
    QStringList l;
    for (const str_dwtoolbarbutton& b : tb.of_getbuttons())
        l << (b.divider ? QStringLiteral("|") : b.id);
    return l;
}

// A toolbar that records what its drop-downs hand on.
class recordingtoolbar : public u_dwtb_explorer {
public:
    void ke_dropdown(const QString& buttonid, const QString& buttontext, const QString& buttondata, int popx,
                     int popy) override
    {
        // Recorded before the base class runs, so the coordinates are the ones handed in. Id 7 at
        // x 30, y 52 becomes "7:30,52".
        got << QStringLiteral("%1:%2,%3").arg(buttonid).arg(popx).arg(popy);
        u_dwtb_explorer::ke_dropdown(buttonid, buttontext, buttondata, popx, popy);
    }
    QStringList got;
};

// A tree of parents and children: A(A1, A2(A21)), B.
void fillnested(moduletable& t)
{
    // The first argument is the parent's id, with 0 for the top level, and the second is the row's
    // own id. Later tests use 4 for A21 and 5 for B as tree handles, so renumbering or reordering
    // these rows breaks them.
    t.add(0, 1, QStringLiteral("A"));
    t.add(1, 2, QStringLiteral("A1"));
    t.add(1, 3, QStringLiteral("A2"));
    t.add(3, 4, QStringLiteral("A21"));
    t.add(0, 5, QStringLiteral("B"));
}

// Keeps the order of the list, so the result also shows which history entry comes first. An empty
// list gives an empty string.
QString labels(const explorerwindow& w, const std::vector<int>& list)
{
    QStringList l;
    for (const int h : list)
        l << w.label(h);
    return l.join(QLatin1Char(','));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// its namesake. A failing QVERIFY or QCOMPARE returns from the slot at once, so later lines may
// rely on what earlier ones checked.
class test_panes : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:

    // --- toolbar --------------------------------------------------------------------------------

    void defaultToolbar()
    {
        explorerwindow w;
        w.registerall();
        QCOMPARE(ids(*w.toolbar), (QStringList{"1", "2", "3", "|", "5", "|", "7"}));
        struct expect {
            const char* id;
            bool enabled;
            bool dropdown;
            const char* caption; // shown beside the icon, or null
            const char* tooltip;
        };
        const expect rows[] = {{"1", false, true, "Back", "Back"},
                               {"2", false, true, nullptr, "Forward"},
                               {"3", true, false, nullptr, "Up"},
                               {"5", true, false, "Folders", "Show/Hide Folder Pane"},
                               {"7", false, true, nullptr, "Close Module"}};
        for (const expect& r : rows) {
            QToolButton* b = w.toolbar->of_getbutton(QString::fromLatin1(r.id));
            // Stops before a null button is used below, and prints the id so the failing row can
            // be told from the others.
            QVERIFY2(b, r.id);
            QCOMPARE(b->isEnabled(), r.enabled);
            // The cast gives null for a plain tool button, so this catches both a missing
            // drop-down and an unwanted one.
            QCOMPARE(qobject_cast<dropdownbutton*>(b) != nullptr, r.dropdown);
            QCOMPARE(b->toolButtonStyle(), r.caption ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
            if (r.caption)
                QCOMPARE(b->text(), QString::fromLatin1(r.caption));
            // Holding the list in one reference makes begin() and end() belong to the same
            // container. The search result is used without an end check because the id comparison
            // at the top has already proved these ids present.
            const auto& items = w.toolbar->of_getbuttons();
            const auto item = std::find_if(items.begin(), items.end(),
                                           [&](const str_dwtoolbarbutton& x) { return x.id == QLatin1String(r.id); });
            QCOMPARE(item->tooltip, QString::fromLatin1(r.tooltip));
            // Only the start is compared, which leaves room for further text after the tooltip
            // from the button table.
            QVERIFY(b->toolTip().startsWith(QString::fromLatin1(r.tooltip)));
            QVERIFY(!b->icon().isNull());
        }
        QVERIFY(w.toolbar->of_getbutton(QStringLiteral("5"))->isCheckable());
        QVERIFY(w.toolbar->of_isbuttonchecked(QStringLiteral("5")));
        QVERIFY(!w.toolbar->mdiparent());
        QCOMPARE(w.toolbar->toolbardataobject(), QStringLiteral("toolbar_explorer"));
    }

    void switchesRemoveButtonsById_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("folders");
        QTest::addColumn<bool>("close");
        QTest::addColumn<QStringList>("items");
        // Dropping a button must take a divider with it: 1 2 3 | 5 | 7 without 5 becomes 1 2 3 |
        // 7, not two dividers in a row.
        QTest::newRow("no Folders") << "toolbar_explorer" << false << true << QStringList{"1", "2", "3", "|", "7"};
        QTest::newRow("no Close Module") << "toolbar_explorer" << true << false << QStringList{"1", "2", "3", "|", "5"};
        // With both groups gone, no divider may be left dangling after 3.
        QTest::newRow("neither") << "toolbar_explorer" << false << false << QStringList{"1", "2", "3"};
        // This table has no button 5, so the Folders switch makes no difference in the rows that
        // use it.
        QTest::newRow("second table") << "toolbar_explorer2" << true << true << QStringList{"1", "2", "3", "|", "7"};
        QTest::newRow("second table, no Folders")
            << "toolbar_explorer2" << false << true << QStringList{"1", "2", "3", "|", "7"};
        QTest::newRow("second table, no Close Module")
            << "toolbar_explorer2" << true << false << QStringList{"1", "2", "3"};
    }
    void switchesRemoveButtonsById()
    {
        QFETCH(QString, table);
        QFETCH(bool, folders);
        QFETCH(bool, close);
        QFETCH(QStringList, items);
        u_dwtb_explorer tb;
        tb.settoolbardataobject(table);
        tb.setshowfolderbutton(folders);
        tb.setshowclosebutton(close);
        QCOMPARE(ids(tb), items);
        // Changing a switch after the buttons exist rebuilds them.
        tb.setshowfolderbutton(true);
        tb.setshowclosebutton(true);
        // Both switches are now on, so the size depends on the table alone: five buttons and two
        // dividers make 7, four buttons and one divider make 5.
        QCOMPARE(ids(tb).size(), table == QLatin1String("toolbar_explorer") ? 7 : 5);
    }

    void clickBeforeBindingReachesNoController()
    {
        u_dwtb_explorer tb;
        tb.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tb));
        QVERIFY(clickbutton(&tb, n_explorer::up_button));
        QVERIFY(clickbutton(&tb, n_explorer::folder_button));
        QVERIFY(!openmenu());
    }

    void backAndForwardWalkTheHistory()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        for (const char* l : {"A", "B", "C", "D", "E"})
            t.add(0, 1 + (l[0] - 'A'), QString::fromLatin1(l));
        w.populate(t);
        // Starts at 2 because populating already leaves A as the current item; the back menu below
        // lists A although it is never clicked.
        for (int h = 2; h <= 5; ++h)
            QVERIFY(clickitem(w.tree, h));
        n_explorer_navigator* nav = w.explorer->of_getnavigator();
        QVERIFY(clickbutton(w.toolbar, n_explorer::back_button));
        QCOMPARE(w.label(w.tree->of_selecteditem()), QStringLiteral("D"));
        QVERIFY(w.toolbar->of_isbuttonenabled(n_explorer::forward_button));

        QVERIFY(pressarrow(w.toolbar, n_explorer::back_button));
        // The current item D is left out and the nearest entry comes first.
        QCOMPARE(menutexts(openmenu()), (QStringList{"C", "B", "A"}));
        // Entries count from 0, so 1 picks B and jumps back two steps at once. The skipped C and
        // the item just left, D, must then both land in the forward list ahead of E.
        QVERIFY(choosemenuentry(openmenu(), 1));
        QCOMPARE(w.label(w.tree->of_selecteditem()), QStringLiteral("B"));
        QCOMPARE(labels(w, nav->of_getforwardlist()), QStringLiteral("C,D,E"));
        QCOMPARE(labels(w, nav->of_getbacklist()), QStringLiteral("A"));
        QCOMPARE(w.current(), w.module(QStringLiteral("B")));

        QVERIFY(pressarrow(w.toolbar, n_explorer::forward_button));
        QCOMPARE(menutexts(openmenu()), (QStringList{"C", "D", "E"}));
        // Entry 1 of C, D, E is D, which leaves only E ahead. The next plain click on Forward
        // therefore reaches the end and disables the button.
        QVERIFY(choosemenuentry(openmenu(), 1));
        QCOMPARE(w.label(w.tree->of_selecteditem()), QStringLiteral("D"));
        QVERIFY(clickbutton(w.toolbar, n_explorer::forward_button));
        QCOMPARE(w.label(w.tree->of_selecteditem()), QStringLiteral("E"));
        QVERIFY(!w.toolbar->of_isbuttonenabled(n_explorer::forward_button));
    }

    void emptyDropdownsAndOtherButtonsShowNothing()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        fillnested(t);
        w.populate(t);
        const int loads = n_svc_mgr::of_totalloads();
        w.toolbar->of_buttonenable(n_explorer::back_button, true); // let the user press it anyway
        QVERIFY(pressarrow(w.toolbar, n_explorer::back_button));
        QVERIFY(!openmenu());
        for (const QString& id : {n_explorer::up_button, n_explorer::folder_button, QStringLiteral("4")}) {
            // These ids are passed straight to the handler because they offer no arrow to press;
            // "4" is not in the default toolbar.
            w.explorer->ke_toolbar_dropdown(id, {}, {}, 0, 0);
            QVERIFY(!openmenu());
        }
        // The load count was taken after populating, so equality shows that none of the empty
        // drop-downs loaded anything.
        QCOMPARE(n_svc_mgr::of_totalloads(), loads);
    }

    void dismissedMenuChangesNothing()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        fillnested(t);
        w.populate(t);
        // Moving from A to B puts one entry in the back list; without it the menu would not open.
        QVERIFY(clickitem(w.tree, 5));
        QVERIFY(pressarrow(w.toolbar, n_explorer::back_button));
        // Makes sure there is a menu to receive the key press on the next line.
        QVERIFY(openmenu());
        QTest::keyClick(openmenu(), Qt::Key_Escape);
        QCOMPARE(w.tree->of_selecteditem(), 5);
        QCOMPARE(w.explorer->of_getnavigator()->of_getbackcount(), 1);
    }

    void upSelectsTheParent()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        fillnested(t);
        w.populate(t);
        QVERIFY(clickitem(w.tree, 4)); // A21
        QVERIFY(clickbutton(w.toolbar, n_explorer::up_button));
        QCOMPARE(w.tree->of_selecteditem(), 3);
        QVERIFY(clickbutton(w.toolbar, n_explorer::up_button));
        QCOMPARE(w.tree->of_selecteditem(), 1);
        // Remembers the length of the log, so that mid(mark) holds only what the third click adds.
        const int mark = eventlog().size();
        QVERIFY(clickbutton(w.toolbar, n_explorer::up_button)); // top level: nothing happens, nothing is shown
        QCOMPARE(w.tree->of_selecteditem(), 1);
        QCOMPARE(eventlog().mid(mark), QStringList());
        QVERIFY(prompts().requests.empty());
    }

    void foldersHidesAndShowsTheTree()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        fillnested(t);
        w.populate(t);
        QVERIFY(clickbutton(w.toolbar, n_explorer::folder_button));
        QCOMPARE(w.splitter->showpart(), 2);
        QVERIFY(!w.tree->isVisible());
        QVERIFY(!w.toolbar->of_isbuttonchecked(n_explorer::folder_button));
        QVERIFY(clickbutton(w.toolbar, n_explorer::folder_button));
        QCOMPARE(w.splitter->showpart(), 0);
        QVERIFY(w.tree->isVisible());
        QVERIFY(w.toolbar->of_isbuttonchecked(n_explorer::folder_button));
        // Hiding the pane from code, not through the button, must still update the button's
        // checked state.
        w.explorer->of_showtreepane(false);
        QVERIFY(!w.tree->isVisible());
        QVERIFY(!w.toolbar->of_isbuttonchecked(n_explorer::folder_button));
        w.explorer->of_showtreepane(true);
        QVERIFY(w.tree->isVisible());
    }

    void mdiparentMovesTheMenu_data()
    {
        QTest::addColumn<bool>("mdiparent");
        QTest::newRow("plain window") << false;
        QTest::newRow("mdi frame") << true;
    }
    void mdiparentMovesTheMenu()
    {
        QFETCH(bool, mdiparent);
        QWidget window;
        // The window on the stack becomes the parent and deletes the toolbar, so there is no
        // delete here.
        auto* tb = new recordingtoolbar;
        tb->setParent(&window);
        tb->move(30, 40);
        tb->setmdiparent(mdiparent);
        window.resize(500, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Close Module starts disabled, and a disabled button would not react to the press.
        tb->of_buttonenable(n_explorer::close_button, true);
        int x = 0;
        int y = 0;
        tb->of_getmenudropdowncoordinates(n_explorer::close_button, x, y);
        QVERIFY(pressarrow(tb, n_explorer::close_button));
        const QWidget* control = tb->findChild<QToolBar*>();
        const int top = control->mapToGlobal(QPoint(0, 0)).y();
        // Exactly one hand-over is expected. A plain window gets y unchanged; under an MDI frame y
        // is turned around the top of the inner toolbar. With top at 200 and y at 230, the menu
        // gets 200 - 230 + 12 = -18, while x stays the same.
        QCOMPARE(tb->got, QStringList{QStringLiteral("7:%1,%2").arg(x).arg(mdiparent ? top - y + 12 : y)});
    }

    // --- title bar, status bar, splitter ---------------------------------------------------------

    void glyphClosesTheCurrentModuleOnce()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        fillnested(t);
        w.populate(t);
        QVERIFY(clickitem(w.tree, 5));
        recordingmodule* b = w.current();
        // A module answering -1 refuses to close, so it is still there to be asked again by the
        // second click.
        b->closequeryanswer = -1;
        QTest::mouseClick(w.title->of_glyph(), Qt::LeftButton);
        QCOMPARE(b->closequeries, 1);
        b->closequeryanswer = 1;
        QTest::mouseClick(w.title->of_glyph(), Qt::LeftButton);
        QCOMPARE(b->closequeries, 2);
        // B has gone after answering 1, and one tab remains.
        QCOMPARE(w.sheets->of_gettabcount(), 1);
    }

    void unboundPanesAreTheirBases()
    {
        u_border_explorer title;
        title.show();
        QVERIFY(QTest::qWaitForWindowExposed(&title));
        QTest::mouseClick(title.of_glyph(), Qt::LeftButton); // nothing bound, nothing happens
        QCOMPARE(title.headerfontsize(), 11);
        QVERIFY(title.headerbold());
        QCOMPARE(title.themepanelstyle(), 0);
        QCOMPARE(title.imagelist()->name, QStringLiteral("imgcommon16"));
        u_statusbar_explorer status;
        QVERIFY(status.sizegrip());
        QVERIFY(status.anchorlastpanel());
        QCOMPARE(status.of_settext(1, QStringLiteral("x")), 1);
        // Panel 2 does not exist at this point, so setting its text reports -1 instead of 1.
        QCOMPARE(status.of_settext(2, QStringLiteral("x")), -1);
        QCOMPARE(status.of_setlayout(2), 1);
        // The text set earlier has to survive the change of layout.
        QCOMPARE(status.of_gettext(1), QStringLiteral("x"));
        u_splitcontainer_explorer split;
        QCOMPARE(split.showpart(), 0);
        // An unknown split part is refused with -1.
        QCOMPARE(split.of_showsplitpart(7), -1);
        u_tv_explorer tree;
        QVERIFY(tree.trackselect());
        treenodes nodes;
        nodes.append(-1, QStringLiteral("A"), 0, 0, 0, true);
        nodes.append(-1, QStringLiteral("B"), 0, 0, 0, true);
        // The nodes are moved into the tree, so the local list must not be used after this.
        tree.of_setitems(std::move(nodes));
        QCOMPARE(tree.selectitem(1), 1);
        QCOMPARE(tree.selectitem(2), 1);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included here, after the
// class definition.
ZEMEXP_TEST_MAIN(test_panes)
#include "test_panes.moc"
