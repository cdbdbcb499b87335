/*
 * Drives the explorer window with simulated keys, clicks and context menu events and checks that
 * tree, tabs, module and toolbar agree afterwards. All but the keyboard tour start from a fresh
 * desk, whose modules were opened by tree clicks and so have both tabs and a history behind them.
 * Recording modules are told how to answer a close or a tab change and count the close questions
 * they get, so a test can tell a refusal from a request that never arrived. Order matters within a
 * test: each step continues from the selection, focus and history the last one left.
 */
#include "explorerfixture.h"

#include <zemexp/framework/n_imagelist.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/modules/cmode.h>

#include <QAccessible>
#include <QTabBar>
#include <QToolButton>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// Home, A, B, C (C with child C1), all opened in order; C1 not yet.
struct desk {
    desk()
    {
        w.registerall();
        moduletable t;
        // The first argument is the parent's node, 0 for top level, the second the item's own.
        // Nodes 1 to 4 are also the tab numbers once the constructor is done. Home is not clicked
        // below: populate opens it, which is why it has the first tab and is the oldest history
        // entry.
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0, {}, QStringLiteral("HOME"));
        t.add(0, 2, QStringLiteral("A"), QStringLiteral("u_rec"), 2.0, {}, QStringLiteral("TABLE"));
        t.add(0, 3, QStringLiteral("B"), QStringLiteral("u_rec"), 3.0, {}, QStringLiteral("CHART"));
        t.add(0, 4, QStringLiteral("C"), QStringLiteral("u_rec"), 4.0);
        t.add(4, 5, QStringLiteral("C1"), QStringLiteral("u_rec"), 1.0);
        w.populate(t);
        for (const char* l : {"A", "B", "C"})
            QVERIFY(clickitem(w.tree, w.handle(QString::fromLatin1(l))));
    }
    // The label of the tree's selected item is how the tests tell where navigation has arrived.
    QString selected() const { return w.label(w.tree->of_selecteditem()); }
    QStringList tabs() const
    {
        QStringList t;
        // tabText counts from 0, while the sheets' own of_ functions count from 1.
        for (int i = 0; i < w.sheets->count(); ++i)
            t << w.sheets->tabText(i);
        return t;
    }
    // Keys go to whatever has the focus inside the window, as a user's would.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The focus is looked up again for each key, since the key before may have moved it. With
        // no focus widget the window itself gets the key.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get();
        // The cast picks keyClick's Qt::Key overload; a plain int would convert to the char
        // overload and lose the high bits that the arrow and function keys need.
        QTest::keyClick(target, static_cast<Qt::Key>(k), mods);
    }
    explorerwindow w;
};

} // namespace

class test_desktop : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:

    // Up counts as a history step of its own: after C1, Alt+Up to C, one Alt+Left leads back to C1
    // and not further back.
    void historyAndUpShortcuts()
    {
        desk d;
        QVERIFY(clickitem(d.w.tree, d.w.handle(QStringLiteral("C1"))));
        d.w.tree->setFocus();
        d.key(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(d.selected(), QStringLiteral("C"));
        d.key(Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(d.selected(), QStringLiteral("C1"));
        d.key(Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(d.selected(), QStringLiteral("C"));
        // From inside a module too: the shortcuts belong to the window.
        d.w.current()->setFocus();
        d.key(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(d.selected(), QStringLiteral("C1"));
    }

    // The three clicks land on different widgets, module, tree and title, yet walk one shared
    // history: C back to B, back to A, forward to B.
    void mouseBackAndForwardButtons()
    {
        desk d;
        QWidget* module = d.w.current();
        QTest::mouseClick(module, Qt::BackButton);
        QCOMPARE(d.selected(), QStringLiteral("B"));
        QTest::mouseClick(d.w.tree->viewport(), Qt::BackButton);
        QCOMPARE(d.selected(), QStringLiteral("A"));
        QTest::mouseClick(d.w.title, Qt::ForwardButton);
        QCOMPARE(d.selected(), QStringLiteral("B"));
    }

    void ctrlTabGoesThroughTheTabProtocol()
    {
        desk d;
        d.w.tree->setFocus();
        d.key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(d.w.sheets->of_getselectedindex(), 1); // wraps around
        QCOMPARE(d.selected(), QStringLiteral("Home"));
        // Backwards from Home, tab 1, wraps to C, tab 4.
        d.key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(d.selected(), QStringLiteral("C"));
        d.w.current()->selectionchanginganswer = -1; // a vetoing module keeps its tab
        d.key(Qt::Key_Tab, Qt::ControlModifier);
        // Without the veto the key would wrap to tab 1. Tab and tree selection are both checked
        // because a refusal must leave neither of them moved.
        QCOMPARE(d.w.sheets->of_getselectedindex(), 4);
        QCOMPARE(d.selected(), QStringLiteral("C"));
    }

    void ctrlWClosesLikeTheCloseModuleButton()
    {
        desk d;
        recordingmodule* c = d.w.current();
        // -1 refuses the close and 1 allows it. The refused key still counts as one question, and
        // all 4 tabs stay.
        c->closequeryanswer = -1;
        d.key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(c->closequeries, 1);
        QCOMPARE(d.w.sheets->of_gettabcount(), 4);
        c->closequeryanswer = 1;
        d.key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(d.w.sheets->of_gettabcount(), 3);
        // A module that cannot simply close: disabled like the toolbar button, unless the host
        // asks instead of disabling.
        recordingmodule* b = d.w.current();
        b->canclose = false;
        b->closequeryanswer = -1;
        // Going to A and back activates B anew with canclose false; after that the close button is
        // found disabled.
        QVERIFY(clickitem(d.w.tree, d.w.handle(QStringLiteral("A"))));
        QVERIFY(clickitem(d.w.tree, d.w.handle(QStringLiteral("B"))));
        QVERIFY(!d.w.toolbar->of_isbuttonenabled(n_explorer::close_button));
        d.key(Qt::Key_W, Qt::ControlModifier);
        // Zero questions: the key is stopped by the disabled state before it reaches the module,
        // so the -1 answer plays no part here.
        QCOMPARE(b->closequeries, 0);
        // Takes effect on the current module at once, with no second trip to A. The close is then
        // offered and B decides: the first key is refused, the second closes B and leaves Home and
        // A.
        d.w.explorer->of_setaskinsteadofdisable(true);
        QVERIFY(d.w.toolbar->of_isbuttonenabled(n_explorer::close_button));
        d.key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(b->closequeries, 1);
        QVERIFY(n_explorer::of_islive(b));
        b->closequeryanswer = 1;
        d.key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(b->closequeries, 2);
        QVERIFY(!n_explorer::of_islive(b));
        QCOMPARE(d.w.sheets->of_gettabcount(), 2);
    }

    // The round is tree, tab bar, module, tree; Shift+F6 runs it backwards, so from the tree it
    // lands in the module.
    void f6CyclesTheFocus()
    {
        desk d;
        d.w.tree->setFocus();
        d.key(Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), d.w.sheets->tabBar());
        d.key(Qt::Key_F6);
        QVERIFY(d.w.current()->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == d.w.current());
        // 4 is both C's node and its tab number. The entry must be the last one, so nothing may be
        // logged after the module gets the focus.
        QCOMPARE(eventlog().last(), QStringLiteral("gotfocus@4"));
        d.key(Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), d.w.tree.data());
        d.key(Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY(d.w.current()->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == d.w.current());
    }

    void altDownOpensTheHistoryMenu()
    {
        desk d;
        QToolButton* back = d.w.toolbar->of_getbutton(n_explorer::back_button);
        back->setFocus();
        QTest::keyClick(back, Qt::Key_Down, Qt::AltModifier);
        QMenu* menu = openmenu();
        // Nearest step first: C is current and not listed. Entry 1 is therefore A, whose picture
        // in the table is TABLE.
        QCOMPARE(menutexts(menu), (QStringList{"B", "A", "Home"}));
        // The entries carry the items' pictures.
        const n_imagelist* list = d.w.tree->imagelist();
        QCOMPARE(menu->actions().at(1)->icon().cacheKey(), list->of_geticon(QStringLiteral("TABLE")).cacheKey());
        // Two null icons have equal cache keys, so the comparison above would also hold if neither
        // picture had been found.
        QVERIFY(!menu->actions().at(1)->icon().isNull());
        menu->close();
    }

    void tooltipsShowTheShortcut()
    {
        desk d;
        QCOMPARE(d.w.toolbar->of_getbutton(n_explorer::back_button)->toolTip(), QStringLiteral("Back (Alt+Left)"));
        QCOMPARE(d.w.toolbar->of_getbutton(n_explorer::close_button)->toolTip(),
                 QStringLiteral("Close Module (Ctrl+W)"));
        QCOMPARE(d.w.toolbar->of_getbutton(n_explorer::folder_button)->toolTip(),
                 QStringLiteral("Show/Hide Folder Pane"));
    }

    // The switch covers keys, mouse buttons and the shortcut text in the tooltips. Switched on
    // again, one Alt+Left goes from C to B, so the ignored inputs left the history untouched.
    void shortcutsCanBeSwitchedOff()
    {
        desk d;
        d.w.explorer->of_setshortcutsenabled(false);
        d.w.tree->setFocus();
        d.key(Qt::Key_Left, Qt::AltModifier);
        QTest::mouseClick(d.w.current(), Qt::BackButton);
        QCOMPARE(d.selected(), QStringLiteral("C"));
        QCOMPARE(d.w.toolbar->of_getbutton(n_explorer::back_button)->toolTip(), QStringLiteral("Back"));
        d.w.explorer->of_setshortcutsenabled(true);
        d.key(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(d.selected(), QStringLiteral("B"));
    }

    // Every way to close ends in the controller's protocol: a refusing module stays open.
    void everyClosePathAsksTheModule_data()
    {
        QTest::addColumn<QString>("path");
        for (const char* p :
             {"close button", "middle click", "ctrl+w", "title glyph", "toolbar", "strip menu command", "close all",
              "tab menu close", "tab menu close others", "tab menu close all", "window close"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }
    void everyClosePathAsksTheModule()
    {
        QFETCH(QString, path);
        desk d;
        recordingmodule* b = d.w.module(QStringLiteral("B"));
        // B refuses every close and also says it cannot simply close. Paths that a disabled close
        // button would block set canclose back to true below and go to A and back, so that the
        // question gets as far as B.
        b->closequeryanswer = -1;
        b->canclose = false;
        QVERIFY(clicktab(d.w.sheets, 3));
        QCOMPARE(d.w.current(), b);
        const int tab = 3;
        QTabBar* bar = d.w.sheets->tabBar();
        if (path == QLatin1String("close button")) {
            QVERIFY(clicktabclosebutton(d.w.sheets, tab));
        } else if (path == QLatin1String("middle click")) {
            QVERIFY(clicktab(d.w.sheets, tab, Qt::MiddleButton));
        } else if (path == QLatin1String("ctrl+w")) {
            // Disabled, like the toolbar button, for a module that cannot simply close.
            b->canclose = true;
            QVERIFY(clickitem(d.w.tree, d.w.handle(QStringLiteral("A"))));
            QVERIFY(clickitem(d.w.tree, d.w.handle(QStringLiteral("B"))));
            d.key(Qt::Key_W, Qt::ControlModifier);
        } else if (path == QLatin1String("title glyph")) {
            b->canclose = true;
            QVERIFY(clickitem(d.w.tree, d.w.handle(QStringLiteral("A"))));
            QVERIFY(clickitem(d.w.tree, d.w.handle(QStringLiteral("B"))));
            QTest::mouseClick(d.w.title->of_glyph(), Qt::LeftButton);
        } else if (path == QLatin1String("toolbar")) {
            b->canclose = true;
            QVERIFY(clickitem(d.w.tree, d.w.handle(QStringLiteral("A"))));
            QVERIFY(clickitem(d.w.tree, d.w.handle(QStringLiteral("B"))));
            QVERIFY(clickbutton(d.w.toolbar, n_explorer::close_button));
        } else if (path == QLatin1String("strip menu command")) {
            // canclose stays false here, and the click must still put the question to B.
            QTest::mouseClick(d.w.sheets->of_menubutton(), Qt::LeftButton);
        } else if (path == QLatin1String("close all")) {
            QVERIFY(clicktab(d.w.sheets, 1));
            // Home is current now, not B. The button is enabled by hand so that its arrow can be
            // pressed whatever state Home left it in.
            d.w.toolbar->of_buttonenable(n_explorer::close_button, true);
            QVERIFY(pressarrow(d.w.toolbar, n_explorer::close_button));
            QVERIFY(choosemenuentry(openmenu(), 0));
        } else if (path.startsWith(QLatin1String("tab menu"))) {
            // Home is made current so that the menu has to act on the tab under the mouse and not
            // on the current one.
            QVERIFY(clicktab(d.w.sheets, 1));
            const int entry = path.endsWith(QLatin1String("close"))    ? 0
                              : path.endsWith(QLatin1String("others")) ? 1
                                                                       : 2;
            // "Close Others" spares the clicked tab, so it is opened on A, tab 2, to have B among
            // the others. The bar counts from 0, hence on - 1: A's rectangle is tabRect(1).
            const int on = entry == 1 ? 2 : tab; // "Close Others" from A's tab
            QContextMenuEvent ev(QContextMenuEvent::Mouse, bar->tabRect(on - 1).center(),
                                 bar->mapToGlobal(bar->tabRect(on - 1).center()));
            // sendEvent returns once the bar has handled the event, so the menu can be looked up
            // right away.
            QApplication::sendEvent(bar, &ev);
            QMenu* menu = openmenu();
            QCOMPARE(menutexts(menu), (QStringList{"Close", "Close Others", "Close All Modules"}));
            QVERIFY(choosemenuentry(menu, entry));
        } else {
            d.w.window->close(); // the host's own close: of_cleanup, as the demo does
            QCOMPARE(d.w.explorer->of_cleanup(), -1);
        }
        // Must come before the lines that read b: when it fails, the test returns and a destroyed
        // module is not touched.
        QVERIFY2(n_explorer::of_islive(b), "a module that refused was closed");
        // Guards against a path that passes by doing nothing: B has to have been asked. More than
        // one question is accepted.
        QVERIFY(b->closequeries >= 1);
        QCOMPARE(d.w.sheets->of_getindex(b) > 0, true);
    }

    void closeOthersLeavesTheClickedModule()
    {
        desk d;
        QTabBar* bar = d.w.sheets->tabBar();
        recordingmodule* a = d.w.module(QStringLiteral("A"));
        // tabRect(1) is A's tab while C is current, so A must become current as well as survive.
        QContextMenuEvent ev(QContextMenuEvent::Mouse, bar->tabRect(1).center(),
                             bar->mapToGlobal(bar->tabRect(1).center()));
        QApplication::sendEvent(bar, &ev);
        QVERIFY(choosemenuentry(openmenu(), 1));
        QCOMPARE(d.tabs(), QStringList{QStringLiteral("A")});
        QCOMPARE(d.w.current(), a);
        QCOMPARE(d.selected(), QStringLiteral("A"));
    }

    void tabMenuCanBeSwitchedOff()
    {
        desk d;
        d.w.sheets->tabcontextmenu = false;
        QTabBar* bar = d.w.sheets->tabBar();
        QContextMenuEvent ev(QContextMenuEvent::Mouse, bar->tabRect(1).center(),
                             bar->mapToGlobal(bar->tabRect(1).center()));
        QApplication::sendEvent(bar, &ev);
        QVERIFY(!openmenu());
    }

    void accessibleNamesAndModifiedItems()
    {
        desk d;
        // The panes have different types; naming the element type lets each convert to QWidget*.
        for (QWidget* pane : std::initializer_list<QWidget*>{d.w.tree, d.w.sheets, d.w.toolbar, d.w.title, d.w.status})
            QVERIFY2(!pane->accessibleName().isEmpty(), pane->metaObject()->className());
        for (const QString& id : {n_explorer::back_button, n_explorer::forward_button, n_explorer::up_button,
                                  n_explorer::folder_button, n_explorer::close_button}) {
            QToolButton* b = d.w.toolbar->of_getbutton(id);
            QVERIFY(!b->accessibleName().isEmpty());
            QVERIFY(!b->accessibleDescription().isEmpty());
        }
        // Edit mode is what makes C count as modified; level 1 is a top-level item.
        d.w.explorer->of_setmode(d.w.current(), cmode::edit);
        const QModelIndex idx = d.w.tree->of_index(d.w.handle(QStringLiteral("C")));
        QCOMPARE(idx.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Modified, level 1"));
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(d.w.tree);
        QVERIFY(tree);
        QCOMPARE(tree->text(QAccessible::Name), d.w.tree->accessibleName());
    }

    // The whole shell with the keyboard alone.
    void keyboardOnlyTour()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        t.add(0, 2, QStringLiteral("Sales"), QStringLiteral("u_explorer_folders"), 2.0);
        t.add(2, 3, QStringLiteral("Orders"), QStringLiteral("u_rec"), 1.0);
        t.add(2, 4, QStringLiteral("Invoices"), QStringLiteral("u_rec"), 2.0);
        w.populate(t);
        // Unlike desk's key, this one has no fallback to the window: every step must leave some
        // widget with the focus for the next key.
        const auto key = [](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(k), m);
        };
        w.tree->setFocus();
        key(Qt::Key_Down); // Sales: the folder lists its children; the focus stays in the tree
        QCOMPARE(w.label(w.tree->of_selecteditem()), QStringLiteral("Sales"));
        QCOMPARE(QApplication::focusWidget(), w.tree.data());
        key(Qt::Key_Return); // into the folder
        // Lets pending events run before the focus is read.
        QCoreApplication::processEvents();
        QVERIFY(w.explorer->of_getcurrentmodule()->isAncestorOf(QApplication::focusWidget()));
        key(Qt::Key_End); // the last icon of the list: Invoices
        key(Qt::Key_Return);
        QCOMPARE(w.label(w.tree->of_selecteditem()), QStringLiteral("Invoices"));
        key(Qt::Key_Left, Qt::AltModifier); // back to the folder
        QCOMPARE(w.label(w.tree->of_selecteditem()), QStringLiteral("Sales"));
        key(Qt::Key_Backspace); // up from the folder: Sales is top-level, stays
        key(Qt::Key_F6);        // to the tree
        key(Qt::Key_Up);
        QCOMPARE(w.label(w.tree->of_selecteditem()), QStringLiteral("Home"));
        key(Qt::Key_Tab, Qt::ControlModifier);
        // The tabs are Home, Sales and Invoices, in the order they were opened; Orders was never
        // opened and has none. From Home the key goes to 2, then to Invoices, and closing that
        // leaves 2.
        QCOMPARE(w.sheets->of_getselectedindex(), 2);
        key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w.label(w.tree->of_selecteditem()), QStringLiteral("Invoices"));
        key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(w.sheets->of_gettabcount(), 2);
        // F6 visits tree, tabs and module and comes back round.
        const auto stop = [&] {
            QWidget* f = QApplication::focusWidget();
            if (f == w.tree)
                return QStringLiteral("tree");
            if (f == w.sheets->tabBar())
                return QStringLiteral("tabs");
            return w.explorer->of_getcurrentmodule()->isAncestorOf(f) || f == w.explorer->of_getcurrentmodule()
                       ? QStringLiteral("module")
                       : QStringLiteral("elsewhere");
        };
        QStringList visited;
        for (int i = 0; i < 4; ++i) {
            key(Qt::Key_F6);
            visited << stop();
        }
        QVERIFY(visited.contains(QStringLiteral("tree")) && visited.contains(QStringLiteral("tabs")) &&
                visited.contains(QStringLiteral("module")));
        // With three different stops among four entries and the fourth equal to the first, the
        // first three presses must have visited tree, tabs and module once each, leaving no room
        // for "elsewhere".
        QCOMPARE(visited[3], visited[0]);
    }
};

// The .moc include has to follow because the Q_OBJECT class is defined in this source file and not
// in a header.
ZEMEXP_TEST_MAIN(test_desktop)
#include "test_desktop.moc"
