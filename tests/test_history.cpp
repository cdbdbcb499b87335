/*
 * Checks the Back and Forward lists of n_explorer_navigator at two levels. The small fixture wires
 * one tree straight to one navigator, so selections, steps and menu choices can be driven by
 * direct calls; the shell builds the full explorer window and acts through clicks on its tree,
 * toolbar and menus. In both, items are single letters and a history list is read back as a string
 * with the nearest entry first, so "CBA" means that one step leads to C. A selection made by a
 * step comes back through the tree's selection events, and a mark held by the navigator tells it
 * from an ordinary one.
 */
#include "explorerfixture.h"

#include <zemexp/framework/n_svc_mgr.h>
#include <zemexp/framework/treenodes_p.h>
#include <zemexp/framework/u_svc_tv.h>
#include <zemexp/history/n_explorer_navigator.h>

#include <set>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// The navigator with its lists open for setting up odd states.
class opennavigator : public n_explorer_navigator {
public:
    using n_explorer_navigator::ii_back;
    using n_explorer_navigator::ii_forward;
};

// A tree that reports its selection changes to a navigator, as the controller does, and can be
// told to refuse an item.
class historytree : public u_svc_tv {
public:
    // A return of 1 refuses the new item and 0 lets the selection go on. Only the target is looked
    // at, never the item being left.
    int selectionchanging(int /*oldhandle*/, int newhandle) override { return refused.count(newhandle) ? 1 : 0; }
    int selectionchanged(int oldhandle, int newhandle) override
    {
        // The pointer is still null while the fixture first fills the tree, so nothing that
        // happens then can be booked.
        if (nav)
            nav->of_selectionchanged(oldhandle, newhandle);
        return 0;
    }
    // Not owned; the fixture points it at its own navigator.
    n_explorer_navigator* nav = nullptr;
    std::set<int> refused;
};

// Items "A".."T", all at the top level.
void filltree(u_svc_tv& tree)
{
    treenodes nodes;
    for (char c = 'A'; c <= 'T'; ++c)
        nodes.append(-1, QString(QLatin1Char(c)), 0, 0, 0, true);
    // The tree gives out new handles on a refill, so handles taken before a second call no longer
    // name an item.
    tree.of_setitems(std::move(nodes));
}

struct fixture {
    fixture()
    {
        // Fill and register first, connect the events last: the history then starts empty and the
        // first selection a test makes has no predecessor to book.
        filltree(tree);
        nav.of_register(&tree);
        tree.nav = &nav;
        tree.resize(200, 600);
        tree.show();
    }
    // Relies on the tree numbering the items consecutively in the order they were appended: h('C')
    // is the first handle plus 2. The first handle is asked for on each call, so the result is
    // right after a refill too. Valid for 'A' to 'T' only.
    int h(char c) const { return tree.of_firsthandle() + (c - 'A'); }
    // Selects the letters one after another as ordinary selections. It returns a bool for the
    // caller to wrap in QVERIFY, because QVERIFY inside a helper would leave only the helper and
    // let the test run on.
    [[nodiscard]] bool select(const char* labels)
    {
        for (const char* p = labels; *p; ++p)
            ZX_REQUIRE(tree.selectitem(h(*p)) == 1, "the tree refused a selection");
        return true;
    }
    QString labels(const std::vector<int>& list) const
    {
        QString s;
        for (const int handle : list) {
            treeviewitem item;
            // A handle the tree cannot resolve becomes "?", so a stale entry shows up in a
            // comparison instead of silently shortening the string.
            s += tree.getitem(handle, item) == 1 ? item.Label : QStringLiteral("?");
        }
        return s;
    }
    QString back() const { return labels(nav.of_getbacklist()); }
    QString forward() const { return labels(nav.of_getforwardlist()); }
    QString current() const
    {
        treeviewitem item;
        tree.getitem(tree.of_selecteditem(), item);
        return item.Label;
    }

    // Declared before the navigator and so destroyed after it: the tree registered there exists
    // for the navigator's whole life.
    historytree tree;
    opennavigator nav;
};

// The whole shell over top-level items named by the letters of `items`, the first one selected.
struct shell {
    explicit shell(const char* items)
    {
        w.registerall();
        moduletable t;
        // Node ids follow the letters from 1 on: "AB" gives A id 1 and B id 2.
        int node = 1;
        for (const char* p = items; *p; ++p)
            t.add(0, node++, QString(QLatin1Char(*p)));
        // Since A is selected from here on, the first click on another item already books A.
        w.populate(t);
    }
    QString labels(const std::vector<int>& list) const
    {
        QString s;
        for (const int h : list)
            s += w.label(h);
        return s;
    }
    QString back() const { return labels(w.explorer->of_getnavigator()->of_getbacklist()); }
    QString forward() const { return labels(w.explorer->of_getnavigator()->of_getforwardlist()); }
    QString current() const { return w.label(w.tree->of_selecteditem()); }
    // One user action: a letter clicks that item; "back", "forward", "close" click toolbar buttons,
    // "closeall" chooses Close All Modules from the Close Module button's menu.
    [[nodiscard]] bool act(const QString& step)
    {
        if (step == QLatin1String("back") || step == QLatin1String("forward"))
            return clickbutton(w.toolbar, step == QLatin1String("back") ? n_explorer::back_button
                                                                        : n_explorer::forward_button);
        if (step == QLatin1String("close"))
            return clickbutton(w.toolbar, n_explorer::close_button);
        // Order matters: the arrow must open the menu before openmenu() can find it, and && skips
        // the choice when the press failed.
        if (step == QLatin1String("closeall"))
            return pressarrow(w.toolbar, n_explorer::close_button) && choosemenuentry(openmenu(), 0);
        // Whatever is not one of the words above is taken as an item label.
        return clickitem(w.tree, w.handle(step));
    }
    // "" when no list starts with the item the user is on and Back and Forward are enabled
    // exactly while their lists hold entries.
    QString deadstep() const
    {
        const n_explorer_navigator* nav = w.explorer->of_getnavigator();
        const int on = w.tree->of_selecteditem();
        for (const std::vector<int>* list : {&nav->of_getbacklist(), &nav->of_getforwardlist()}) {
            // The front entry is the one a single step leads to. With nothing selected (handle 0),
            // as after closing the last module, any front entry is a real destination, so the
            // check is skipped.
            if (on != 0 && !list->empty() && list->front() == on)
                return QStringLiteral("a step to %1 would go nowhere").arg(current());
        }
        // Compares both ways: a disabled button over a filled list fails just like an enabled one
        // over an empty list.
        if (w.toolbar->of_isbuttonenabled(n_explorer::back_button) != (nav->of_getbackcount() > 0) ||
            w.toolbar->of_isbuttonenabled(n_explorer::forward_button) != (nav->of_getforwardcount() > 0))
            return QStringLiteral("Back or Forward enabled against its list");
        return {};
    }
    explorerwindow w;
};

} // namespace

class test_history : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function and each data row, so no row starts
    // with windows left by the one before.
    void init() { testinit(); }
    void cleanup() { cleanupwindows(); }

    void workedExample()
    {
        fixture f;
        f.nav.of_setmaxlist(9);
        QVERIFY(f.select("ABCDE"));
        // Five selections give four bookings, since A had nothing before it.
        QCOMPARE(f.back(), QStringLiteral("DCBA"));
        QCOMPARE(f.forward(), QString());

        // A step back takes D off Back and puts E, the item left, at the front of Forward.
        f.nav.ke_back();
        QCOMPARE(f.current(), QStringLiteral("D"));
        QCOMPARE(f.back(), QStringLiteral("CBA"));
        QCOMPARE(f.forward(), QStringLiteral("E"));
        QCOMPARE(f.nav.of_getbackcount(), 3);
        QCOMPARE(f.nav.of_getforwardcount(), 1);

        // The call returns while the menu is still open, which is why the test can inspect it and
        // choose afterwards.
        f.nav.of_popmenuback(10, 10);
        QMenu* menu = openmenu();
        QCOMPARE(menutexts(menu), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
        // Index 1 is B, two steps away. The item left and the one jumped over go to Forward in
        // turn: E, then DE, then CDE.
        QVERIFY(choosemenuentry(menu, 1));
        QCOMPARE(f.current(), QStringLiteral("B"));
        QCOMPARE(f.forward(), QStringLiteral("CDE"));
        QCOMPARE(f.back(), QStringLiteral("A"));

        f.nav.of_popmenuforward(10, 10);
        // Index 1 of CDE is D, so B and C move to Back: A, then BA, then CBA.
        QVERIFY(choosemenuentry(openmenu(), 1));
        QCOMPARE(f.current(), QStringLiteral("D"));
        QCOMPARE(f.back(), QStringLiteral("CBA"));
        QCOMPARE(f.forward(), QStringLiteral("E"));

        // An ordinary selection books D and empties Forward, whatever steps came before.
        QVERIFY(f.select("F"));
        QCOMPARE(f.back(), QStringLiteral("DCBA"));
        QCOMPARE(f.forward(), QString());
        // An empty string means that no step is still waiting for its selection.
        QCOMPARE(f.nav.of_getnav(), QString());
    }

    void limits_data()
    {
        QTest::addColumn<int>("maxlist");
        QTest::addColumn<QString>("selections");
        QTest::addColumn<QString>("back");
        // Eleven selections book ten items, A to J. A limit of 9 drops the oldest, A; the next
        // row's limit of 10 just holds them all.
        QTest::newRow("eleven items, limit 9") << 9 << "ABCDEFGHIJK"
                                               << "JIHGFEDCB";
        QTest::newRow("eleven items, limit 10") << 10 << "ABCDEFGHIJK"
                                                << "JIHGFEDCBA";
        QTest::newRow("limit 0") << 0 << "ABCD"
                                 << "";
        // A is both the current item and an entry further down; only the place nearest to the user
        // matters for a dead step, so the older A stays.
        QTest::newRow("duplicates stay") << 9 << "ABA"
                                         << "BA";
        QTest::newRow("first selection books nothing") << 9 << "A"
                                                       << "";
    }
    void limits()
    {
        QFETCH(int, maxlist);
        QFETCH(QString, selections);
        QFETCH(QString, back);
        fixture f;
        f.nav.of_setmaxlist(maxlist);
        QVERIFY(f.select(selections.toLatin1().constData()));
        QCOMPARE(f.back(), back);
        QCOMPARE(f.nav.of_getforwardcount(), 0);
    }

    void loweredLimitAppliesAtTheNextOrdinarySelection()
    {
        fixture f;
        QVERIFY(f.select("ABCDEF"));
        QCOMPARE(f.back(), QStringLiteral("EDCBA"));
        f.nav.of_setmaxlist(3);
        // Lowering the limit trims nothing by itself. The next selection books F, making FEDCBA,
        // and only then is the list cut to its three nearest entries.
        QCOMPARE(f.back(), QStringLiteral("EDCBA"));
        QVERIFY(f.select("G"));
        QCOMPARE(f.back(), QStringLiteral("FED"));
    }

    void ordinarySelectionAfterBackEmptiesForward()
    {
        fixture f;
        QVERIFY(f.select("ABC"));
        f.nav.ke_back();
        QCOMPARE(f.forward(), QStringLiteral("C"));
        QVERIFY(f.select("D"));
        QCOMPARE(f.forward(), QString());
        // The step back left B current with A behind it, so choosing D books B in front of A. C is
        // lost with the Forward list.
        QCOMPARE(f.back(), QStringLiteral("BA"));
    }

    // A step that asks for no selection, or whose selection is refused, must not leave its mark:
    // otherwise the user's next ordinary selection is booked as that step.
    void unconsumedMarkIsCleared_data()
    {
        QTest::addColumn<bool>("emptylist");
        QTest::newRow("back with an empty list") << true;
        QTest::newRow("back refused by the tree") << false;
    }
    void unconsumedMarkIsCleared()
    {
        QFETCH(bool, emptylist);
        fixture f;
        if (emptylist) {
            // A single selection leaves Back empty, so the step has no target to ask the tree for.
            QVERIFY(f.select("A"));
        } else {
            QVERIFY(f.select("ABC"));
            // B is the nearest Back entry when the user is on C, so this refuses exactly the
            // selection the step asks for.
            f.tree.refused.insert(f.h('B'));
        }
        const QString backbefore = f.back();
        f.nav.ke_back();
        QCOMPARE(f.back(), backbefore);
        QCOMPARE(f.nav.of_getforwardcount(), 0);
        QCOMPARE(f.nav.of_getnav(), QString());
        f.tree.refused.clear();
        // The real probe: a leftover mark would book this selection as a step back and put the
        // item left into Forward. Booked normally, C goes in front of BA, or A into the empty
        // list.
        QVERIFY(f.select("D"));
        QCOMPARE(f.back(), emptylist ? QStringLiteral("A") : QStringLiteral("CBA"));
        QCOMPARE(f.nav.of_getforwardcount(), 0);
    }

    void oldItemTheTreeCannotFindIsNotBooked()
    {
        fixture f;
        QVERIFY(f.select("AB"));
        const int stale = f.tree.of_selecteditem();
        filltree(f.tree); // new handles: the old ones name nothing now
        // Reports the change to the navigator directly, with a handle the refilled tree does not
        // know as the item left. Booking it would add an entry that leads nowhere; 0 stands for no
        // item and must not get in either.
        f.nav.of_selectionchanged(stale, f.h('C'));
        for (const int entry : f.nav.of_getbacklist())
            QVERIFY(entry != 0);
        QCOMPARE(f.nav.of_getbackcount(), 1); // only A's old entry from before
    }

    void menuEntriesNearestFirstWithPositions()
    {
        fixture f;
        QVERIFY(f.select("ABCD"));
        f.nav.of_popmenuback(5, 5);
        QMenu* menu = openmenu();
        QVERIFY(menu);
        QCOMPARE(menutexts(menu), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
        menu->close();
    }

    void emptyListShowsNoMenuAndLoadsNoService()
    {
        fixture f;
        QVERIFY(f.select("AB"));
        // Comparing the load counter before and after shows that the empty list is noticed before
        // any service is loaded for a menu.
        const int loads = n_svc_mgr::of_totalloads();
        f.nav.of_popmenuforward(5, 5);
        QVERIFY(!openmenu());
        QCOMPARE(n_svc_mgr::of_totalloads(), loads);
    }

    void dismissedMenuChangesNothing()
    {
        fixture f;
        QVERIFY(f.select("ABC"));
        f.nav.of_popmenuback(5, 5);
        QMenu* menu = openmenu();
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        QVERIFY(!openmenu());
        QCOMPARE(f.back(), QStringLiteral("BA"));
        QCOMPARE(f.current(), QStringLiteral("C"));
        QCOMPARE(f.nav.of_getnav(), QString());
    }

    void entryOneEqualsOneStep_data()
    {
        QTest::addColumn<bool>("back");
        QTest::newRow("back menu") << true;
        QTest::newRow("forward menu") << false;
    }
    void entryOneEqualsOneStep()
    {
        QFETCH(bool, back);
        fixture stepped;
        fixture jumped;
        // Both fixtures reach the same state: on B, with A in Back and CD in Forward. One then
        // takes a single step and the other picks the first menu entry, and all three results must
        // match.
        for (fixture* f : {&stepped, &jumped}) {
            QVERIFY(f->select("ABCD"));
            f->nav.ke_back();
            f->nav.ke_back();
        }
        if (back) {
            stepped.nav.ke_back();
            jumped.nav.of_popmenuback(0, 0);
        } else {
            stepped.nav.ke_forward();
            jumped.nav.of_popmenuforward(0, 0);
        }
        QVERIFY(choosemenuentry(openmenu(), 0));
        QCOMPARE(jumped.current(), stepped.current());
        QCOMPARE(jumped.back(), stepped.back());
        QCOMPARE(jumped.forward(), stepped.forward());
    }

    void tenthEntryIsReadBackAsTen()
    {
        fixture f;
        // Twelve selections make eleven entries, so the limit has to be raised to keep them all.
        f.nav.of_setmaxlist(12);
        QVERIFY(f.select("ABCDEFGHIJKL"));
        f.nav.of_popmenuback(0, 0);
        QMenu* menu = openmenu();
        QCOMPARE(menu->actions().size(), 11);
        // Index 9 of KJIHGFEDCBA is B, entry number ten. Reading only the first digit of "10"
        // would take entry one, K.
        QVERIFY(choosemenuentry(menu, 9));
        QCOMPARE(f.current(), QStringLiteral("B"));
        QCOMPARE(f.back(), QStringLiteral("A"));
        QCOMPARE(f.forward(), QStringLiteral("CDEFGHIJKL"));
    }

    void entryChosenAfterTheListsChangedSelectsTheItemItShowed()
    {
        fixture f;
        QVERIFY(f.select("ABCD"));
        f.nav.of_popmenuback(0, 0); // C, B, A
        QMenu* menu = openmenu();
        QCOMPARE(menu->actions().size(), 3);
        menu->close();
        f.nav.ke_back();                           // at C now: Back is B, A
        // B was second when the menu was shown but is first now; taking position 2 of the present
        // list would wrongly select A.
        f.nav.ke_menutrigger(QStringLiteral("2")); // the entry showed B, now first in the list
        QCOMPARE(f.current(), QStringLiteral("B"));
        QCOMPARE(f.back(), QStringLiteral("A"));
        QCOMPARE(f.forward(), QStringLiteral("CD"));
        // C now stands in Forward. The choice is ignored and leaves no mark, so a later ordinary
        // selection is not mistaken for a step.
        f.nav.ke_menutrigger(QStringLiteral("1")); // showed C: no longer in the Back list
        QCOMPARE(f.current(), QStringLiteral("B"));
        QCOMPARE(f.nav.of_getnav(), QString());
        f.nav.ke_menutrigger(QStringLiteral("9")); // no such entry
        QCOMPARE(f.current(), QStringLiteral("B"));
        QCOMPARE(f.nav.of_getnav(), QString());
    }

    // An item listed twice is two entries: each jumps to its own place.
    void duplicateMenuEntryJumpsToItsOwnPosition_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("forward");
        // The entry column counts from 1. The list is ABA with the user on C, so entry 3 passes A
        // and B on the way: Forward grows from C to AC to BAC.
        QTest::newRow("first A") << 1 << "A" << "BA" << "C";
        QTest::newRow("B") << 2 << "B" << "A" << "AC";
        QTest::newRow("second A") << 3 << "A" << "" << "BAC";
    }
    void duplicateMenuEntryJumpsToItsOwnPosition()
    {
        QFETCH(int, entry);
        QFETCH(QString, current);
        QFETCH(QString, back);
        QFETCH(QString, forward);
        shell s("ABC");
        for (const char* step : {"B", "A", "C"})
            QVERIFY(s.act(QString::fromLatin1(step)));
        // A is current from the start, so the clicks on B, A and C book A, B and A. Two captions
        // are then equal, and only the position tells the entries apart.
        QCOMPARE(s.back(), QStringLiteral("ABA"));
        QVERIFY(pressarrow(s.w.toolbar, n_explorer::back_button));
        QMenu* menu = openmenu();
        QCOMPARE(menutexts(menu), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}));
        QVERIFY(choosemenuentry(menu, entry - 1));
        QCOMPARE(s.current(), current);
        QCOMPARE(s.back(), back);
        QCOMPARE(s.forward(), forward);
        QCOMPARE(s.deadstep(), QString());
    }

    // Closing is no tree selection: the lists change only by bookings, and no booking leaves a
    // step that goes nowhere.
    void closingKeepsTheHistory_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("forward");
        QTest::newRow("closing the last module keeps Forward") << "B back closeall close" << "" << "" << "B";
        // Nothing is selected when the step is taken, so there is no item left to book and Back
        // stays empty.
        QTest::newRow("Forward after closing the last module") << "B back closeall close forward" << "B" << ""
                                                               << "";
        // Ending on B with A behind it shows that Back held BA once both modules were closed.
        QTest::newRow("Back after closing the last module") << "B close close back" << "B" << "A" << "";
        // Clicking the nearest entry with nothing selected takes it out of Back. Left at the
        // front, it would be a step to the item the user is already on.
        QTest::newRow("the nearest Back entry clicked after closing") << "B close close B" << "B" << "A" << "";
        // An ordinary click empties Forward even when nothing was selected before it, and books
        // nothing.
        QTest::newRow("an item clicked again after closing it") << "B back closeall close A" << "A" << "" << "";
    }
    void closingKeepsTheHistory()
    {
        QFETCH(QString, steps);
        QFETCH(QString, current);
        QFETCH(QString, back);
        QFETCH(QString, forward);
        shell s("AB");
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            QVERIFY(s.act(step));
            // Checked after every step and not just at the end, so a dead step that a later action
            // would hide still fails, with the name of the step that caused it.
            QVERIFY2(s.deadstep().isEmpty(), qPrintable(step + QStringLiteral(": ") + s.deadstep()));
        }
        QCOMPARE(s.current(), current);
        QCOMPARE(s.back(), back);
        QCOMPARE(s.forward(), forward);
        QCOMPARE(inconsistency(s.w), QString());
    }

    // The activation books the step before it asks the module for its status text.
    void statusTextSeesTheStepBooked()
    {
        shell s("AB");
        QVERIFY(s.act(QStringLiteral("B")));
        recordingmodule* a = s.w.module(QStringLiteral("A"));
        QString seen;
        a->misbehaveat = QStringLiteral("getstatustext");
        // Reads the lists and buttons from inside the module's own call, in the middle of the Back
        // step. The expected "|B forward" means an empty Back list, B in Forward and only the
        // Forward button enabled.
        a->misbehaviour = [&] {
            seen = s.back() + QLatin1Char('|') + s.forward() +
                   (s.w.toolbar->of_isbuttonenabled(n_explorer::back_button) ? QStringLiteral(" back") : QString()) +
                   (s.w.toolbar->of_isbuttonenabled(n_explorer::forward_button) ? QStringLiteral(" forward")
                                                                                 : QString());
        };
        QVERIFY(s.act(QStringLiteral("back")));
        QCOMPARE(seen, QStringLiteral("|B forward"));
        QCOMPARE(s.w.status->of_gettext(1), QStringLiteral("Ready"));
    }

    void unknownEntryGetsAnEmptyCaption()
    {
        fixture f;
        // Written straight into the list, past the booking that would keep an unknown handle out.
        // The menu still shows a blank entry for it, so B keeps its place as the third.
        f.nav.ii_back = {f.h('A'), 999999, f.h('B')};
        f.nav.of_popmenuback(0, 0);
        QCOMPARE(menutexts(openmenu()), (QStringList{QStringLiteral("A"), QString(), QStringLiteral("B")}));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included after it.
ZEMEXP_TEST_MAIN(test_history)
#include "test_history.moc"
