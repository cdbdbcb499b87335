/*
 * Drives a shell of tree, tab strip, toolbar and title bar with simulated user input, and checks
 * that selecting and closing modules keeps these panes and the controller in step. A test builds
 * an openexplorer, scripts the answers its recording modules will give, works a control, then
 * compares tabs, current module, selected node and query counts. The two control helpers turn a
 * row's control name into a check of whether it is usable and into the real click, key or menu
 * choice, so one test body can cover the different ways to close. Scripted answers must be set
 * before the control is worked, and some effects, such as unlocking the tree and deleting a closed
 * module, show only after events are processed.
 */
#include "explorerfixture.h"

#include <zemexp/controller/exploreractions.h>
#include <zemexp/history/n_explorer_navigator.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QTabBar>
#include <QToolButton>

#include <functional>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// An explorer with Home plus the named top-level modules, each opened by a click, in order.
struct openexplorer {
    // The strings become labels of nodes numbered from 2, because Home takes handle 1. With
    // {"Orders", "Reports"} the handles are 2 and 3, and the last label ends up as the current
    // module. An empty list leaves Home alone.
    explicit openexplorer(const QStringList& labels)
    {
        // Panes are registered before the table is filled, so that populating already reaches the
        // tree and the strip.
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        int node = 2;
        for (const QString& l : labels)
            t.add(0, node++, l);
        w.populate(t);
        // After the labels are added, node is one past the last handle, so the loop clicks 2 to
        // node - 1. Home is not clicked; populating opens it. A failing QVERIFY leaves only this
        // constructor, so the test body still runs on, with fewer modules open.
        for (int h = 2; h < node; ++h)
            QVERIFY(clickitem(w.tree, h));
    }
    recordingmodule* m(const QString& label) const { return w.module(label); }
    QStringList tabs() const
    {
        // Reads the strip through the zero-based QTabWidget calls, left to right, so the list
        // shows tab order. That can differ from slot order after a close and a reopen.
        QStringList t;
        for (int i = 0; i < w.sheets->count(); ++i)
            t << w.sheets->tabText(i);
        return t;
    }
    explorerwindow w;
};

// The controls that close the current module, as a user works them.
const QStringList closecontrols{QStringLiteral("toolbar"),          QStringLiteral("action"),
                                QStringLiteral("menu"),             QStringLiteral("ctrl+w"),
                                QStringLiteral("tab close button"), QStringLiteral("middle click"),
                                QStringLiteral("tab menu close"),   QStringLiteral("title glyph"),
                                QStringLiteral("strip command")};

// Whether the user can work `control` on the current module now.
bool closecontrolusable(const explorerwindow& w, const QString& control)
{
    QAction* action = w.explorer->of_getaction(exploreractions::closemodule);
    if (control == QLatin1String("toolbar"))
        return w.toolbar->of_isbuttonenabled(n_explorer::close_button);
    // isHidden looks at the glyph's own hidden state, so the answer does not depend on whether its
    // parents are currently shown.
    if (control == QLatin1String("title glyph"))
        return !w.title->of_glyph()->isHidden();
    if (control == QLatin1String("strip command"))
        return w.sheets->of_menubutton()->isEnabled();
    // These three names work one shared QAction, so its enabled state answers for all of them.
    if (control == QLatin1String("action") || control == QLatin1String("menu") || control == QLatin1String("ctrl+w"))
        return action->isEnabled();
    // Covers the tab's close button, the middle click and the tab menu. A name missing from the
    // branches above lands here too, while useclosecontrol rejects it.
    return w.sheets->tabBar()->isEnabled(); // the tab's own controls
}

// Works `control` on the current module; `prepare` runs right before the last step (for the tab
// menu: while it is open). False when the control could not be reached.
[[nodiscard]] bool useclosecontrol(explorerwindow& w, const QString& control, const std::function<void()>& prepare = {})
{
    // Strip indexes start at 1 and QTabBar's at 0, so tab 3 is tabRect(2) below. The index is
    // taken before prepare runs and is not looked up again.
    const int tab = w.sheets->of_getindex(w.explorer->of_getcurrentmodule());
    ZX_REQUIRE(tab > 0, "no current module");
    QTabBar* bar = w.sheets->tabBar();
    // Declared outside the branches because the menu opens before prepare and is clicked after it.
    // For other controls it stays empty and is never shown.
    QMenu host; // a host's own menu holding the controller's action
    if (control == QLatin1String("tab menu close")) {
        QContextMenuEvent ev(QContextMenuEvent::Mouse, bar->tabRect(tab - 1).center(),
                             bar->mapToGlobal(bar->tabRect(tab - 1).center()));
        // The event is delivered synchronously, so the tab menu must already be open when the next
        // line looks for it.
        QApplication::sendEvent(bar, &ev);
        ZX_REQUIRE(openmenu() && openmenu()->isVisible(), "no tab menu");
    } else if (control == QLatin1String("menu")) {
        host.addAction(w.explorer->of_getaction(exploreractions::closemodule));
        // popup returns at once, where exec would block here until the menu closed and the click
        // below would never be sent.
        host.popup(w.window->mapToGlobal(QPoint(20, 20)));
        ZX_REQUIRE(QTest::qWaitForWindowExposed(&host), "the host's menu did not open");
    }
    // An empty std::function tests false, so callers with nothing to prepare can leave the
    // argument out.
    if (prepare)
        prepare();
    if (control == QLatin1String("toolbar")) {
        ZX_REQUIRE(clickbutton(w.toolbar, n_explorer::close_button), "no Close Module button");
    } else if (control == QLatin1String("action")) {
        w.explorer->of_getaction(exploreractions::closemodule)->trigger();
    } else if (control == QLatin1String("menu")) {
        QTest::mouseClick(&host, Qt::LeftButton, Qt::NoModifier, host.actionGeometry(host.actions().first()).center());
        host.close(); // a disabled entry leaves it open
    } else if (control == QLatin1String("ctrl+w")) {
        // The key goes to the window and not to a button, so it can only work through the
        // shortcut.
        QTest::keyClick(w.window.get(), Qt::Key_W, Qt::ControlModifier);
    } else if (control == QLatin1String("tab close button")) {
        ZX_REQUIRE(clicktabclosebutton(w.sheets, tab), "no close button");
    } else if (control == QLatin1String("middle click")) {
        ZX_REQUIRE(clicktab(w.sheets, tab, Qt::MiddleButton), "no tab");
    } else if (control == QLatin1String("tab menu close")) {
        ZX_REQUIRE(choosemenuentry(openmenu(), 0), "no Close entry");
    } else if (control == QLatin1String("title glyph")) {
        if (!w.title->of_glyph()->isHidden()) // a hidden glyph cannot be clicked
            QTest::mouseClick(w.title->of_glyph(), Qt::LeftButton);
    } else if (control == QLatin1String("strip command")) {
        QTest::mouseClick(w.sheets->of_menubutton(), Qt::LeftButton);
    } else {
        ZX_REQUIRE(false, "unknown close control");
    }
    // True means the control was reached and worked, not that a module closed. A click on a
    // disabled button and a hidden glyph also end here, so callers judge the result by the query
    // count and the tabs.
    return true;
}

} // namespace

// Qt Test runs the private slots one by one, and a slot whose name has a _data partner once per
// row of that partner. Tests build their own window on the stack, so modules, locks and scripted
// answers do not carry over from one row to the next.
class test_closing : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:

    // --- tab selection --------------------------------------------------------------------------

    void tabClickSelectsTheModulesNode()
    {
        openexplorer e({QStringLiteral("Orders"), QStringLiteral("Reports")});
        recordingmodule* orders = e.m(QStringLiteral("Orders"));
        // Orders was already activated when it was opened, so the check below compares against
        // this count and not against zero.
        const int activations = orders->activations;
        QVERIFY(clicktab(e.w.sheets, 2));
        QCOMPARE(e.w.sheets->of_getselectedindex(), 2);
        QCOMPARE(e.w.tree->of_selecteditem(), e.w.handle(QStringLiteral("Orders")));
        QCOMPARE(e.w.current(), orders);
        QCOMPARE(orders->activations, activations + 1);
        QCOMPARE(e.w.title->of_getheadertext(), QStringLiteral("Orders"));
        // Home, Orders and Reports were visited before this second visit to Orders, which puts
        // three entries behind the current one.
        QCOMPARE(e.w.explorer->of_getnavigator()->of_getbackcount(), 3);
    }

    void tabClickWorksWithAFullStrip()
    {
        QStringList labels;
        // Starting at 2 makes Mn sit at node n and tab n. The nineteen labels plus Home give the
        // 20 tabs expected below.
        for (int i = 2; i <= 20; ++i)
            labels << QStringLiteral("M%1").arg(i);
        openexplorer e(labels);
        QCOMPARE(e.w.sheets->of_gettabcount(), 20);
        QVERIFY(clicktab(e.w.sheets, 3));
        QCOMPARE(e.w.current(), e.m(QStringLiteral("M3")));
        QCOMPARE(e.w.tree->of_selecteditem(), e.w.handle(QStringLiteral("M3")));
        // Going to a module that already has a tab needs no free place, so the full strip must not
        // lead to a prompt.
        QVERIFY(prompts().requests.empty());
        // The flag of the tab click does not outlive it: a tree click is limited again.
        QVERIFY(clickitem(e.w.tree, e.w.handle(QStringLiteral("M5"))));
        // The refused tree click gives exactly one prompt and leaves M3 in front, as no place is
        // left to open anything.
        QCOMPARE(prompts().requests.size(), size_t(1));
        QCOMPARE(e.w.current(), e.m(QStringLiteral("M3")));
    }

    void vetoingModuleKeepsTabAndNode()
    {
        openexplorer e({QStringLiteral("Orders"), QStringLiteral("Reports")});
        recordingmodule* reports = e.w.current();
        // Makes Reports refuse to be left. The strip must then show tab 3 again although tab 1 was
        // clicked, or it would disagree with the tree and the controller.
        reports->selectionchanginganswer = -1;
        QVERIFY(clicktab(e.w.sheets, 1));
        QCOMPARE(e.w.sheets->of_getselectedindex(), 3);
        QCOMPARE(e.w.tree->of_selecteditem(), e.w.handle(QStringLiteral("Reports")));
        QCOMPARE(e.w.current(), reports);
    }

    void tabOfAModuleTheControllerDoesNotKnow()
    {
        openexplorer e({QStringLiteral("Orders")});
        // The tab is added straight to the strip, so the controller has no slot or node for it.
        // Home and Orders hold tabs 1 and 2, which makes this one tab 3.
        e.w.sheets->of_opentab(QStringLiteral("Foreign"), QStringLiteral("u_rec"), 0);
        const int mark = eventlog().size();
        QVERIFY(clicktab(e.w.sheets, 3));
        QCOMPARE(e.w.sheets->of_getselectedindex(), 3);
        QCOMPARE(e.w.tree->of_selecteditem(), e.w.handle(QStringLiteral("Orders")));
        // Only entries logged after the mark count. Selecting the foreign tab must send no event
        // to the known modules, and the tree stays on Orders.
        QCOMPARE(eventlog().mid(mark), QStringList());
    }

    void tabsStayClickableWhenTheTreeIsRefilled()
    {
        openexplorer e({QStringLiteral("Orders")});
        // Home is brought to the front first, so the refill has to keep a selection that is not
        // simply the last opened tab.
        QVERIFY(clicktab(e.w.sheets, 1));
        e.w.explorer->of_populatemodules(); // new handles: the slots follow their nodes
        QCOMPARE(e.w.sheets->of_getselectedindex(), 1);
        QVERIFY(clicktab(e.w.sheets, 2));
        QCOMPARE(e.w.sheets->of_getselectedindex(), 2);
        QCOMPARE(e.w.tree->of_selecteditem(), e.w.handle(QStringLiteral("Orders")));
    }

    // --- focus and locking ----------------------------------------------------------------------

    void focusCurrentModule()
    {
        explorerwindow w;
        w.registerall();
        // With nothing populated there is no module to focus, which is reported as -1 and not as a
        // failure of the test window.
        QCOMPARE(w.explorer->of_focuscurrentmodule(), -1);
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"));
        w.populate(t);
        // Focus is parked in the tree so that the next call really has to move it; otherwise the
        // focus check could pass without any work done.
        w.tree->setFocus();
        QCOMPARE(w.explorer->of_focuscurrentmodule(), 1);
        QVERIFY(w.current()->focusatgotfocus); // the focus had moved before the event
        QCOMPARE(eventlog().last(), QStringLiteral("gotfocus@1"));
    }

    void lockControls_data()
    {
        QTest::addColumn<bool>("tree");
        QTest::addColumn<bool>("strip");
        QTest::newRow("both") << true << true;
        QTest::newRow("no tree") << false << true;
        QTest::newRow("no strip") << true << false;
    }
    void lockControls()
    {
        QFETCH(bool, tree);
        QFETCH(bool, strip);
        explorerwindow w;
        // Only the panes named by the row are registered, in place of registerall. A pane the
        // controller was not given must stay unlocked, and locking has to cope with its absence.
        if (tree)
            w.explorer->of_registertreeview(w.tree);
        if (strip)
            w.explorer->of_registersheets(w.sheets);
        w.explorer->of_lockcontrols(true);
        QCOMPARE(w.tree->isEnabled(), !tree);
        QCOMPARE(w.sheets->of_islocked(), strip);
        w.explorer->of_lockcontrols(false);
        QVERIFY(w.tree->isEnabled());
        QVERIFY(!w.sheets->of_islocked());
    }

    // --- closing one module ---------------------------------------------------------------------

    void closeModuleAsksThenCloses_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        // Only -1 means refusal. The rows with 0 and 2 pin down that other answers count as
        // consent, so a test for "equals 1" in the close path would fail here.
        QTest::newRow("agrees") << 1 << true;
        QTest::newRow("0 agrees") << 0 << true;
        QTest::newRow("2 agrees") << 2 << true;
        QTest::newRow("refuses") << -1 << false;
    }
    void closeModuleAsksThenCloses()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        openexplorer e({QStringLiteral("Orders"), QStringLiteral("Reports")});
        // Orders goes to the front while Reports sits to its right, so the close has a neighbour
        // to fall back to.
        QVERIFY(clicktab(e.w.sheets, 2));
        // A QPointer turns null when its object is deleted, which the last check of the closing
        // branch relies on.
        QPointer<recordingmodule> orders = e.m(QStringLiteral("Orders"));
        orders->closequeryanswer = answer;
        QVERIFY(clickbutton(e.w.toolbar, n_explorer::close_button));
        QCOMPARE(orders->closequeries, 1);
        QCOMPARE(e.w.sheets->of_gettabcount(), closes ? 2 : 3);
        if (closes) {
            // The neighbour comes to the front and the tree follows it.
            QCOMPARE(e.tabs(), (QStringList{QStringLiteral("Home"), QStringLiteral("Reports")}));
            QCOMPARE(e.w.current(), e.m(QStringLiteral("Reports")));
            QCOMPARE(e.w.tree->of_selecteditem(), e.w.handle(QStringLiteral("Reports")));
            QCOMPARE(e.w.explorer->of_getavailableindex(), 2); // the slot is free at once
            // A closed module is deleted through the event queue, so the pointer stays valid until
            // the deferred deletes are delivered here by name.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!orders);
        } else {
            QCOMPARE(e.w.current(), orders.data());
        }
    }

    void lockedTreeIsUnlockedAfterTheEvent_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("closed") << 1;
        QTest::newRow("refused") << -1;
    }
    void lockedTreeIsUnlockedAfterTheEvent()
    {
        QFETCH(int, answer);
        openexplorer e({QStringLiteral("Orders")});
        e.w.current()->closequeryanswer = answer;
        e.w.explorer->of_lockcontrols(true);
        // Called directly, so no event loop runs between the close and the next checks. That lets
        // the test see the controls still locked before processEvents releases them, for a close
        // and for a refusal alike.
        e.w.explorer->ke_closemodule();
        QVERIFY(!e.w.tree->isEnabled()); // not yet: the unlock runs after this event
        QVERIFY(e.w.sheets->of_islocked());
        QCoreApplication::processEvents();
        QVERIFY(e.w.tree->isEnabled());
        QVERIFY(!e.w.sheets->of_islocked());
        QCOMPARE(e.w.sheets->of_gettabcount(), answer == 1 ? 1 : 2);
    }

    // One path: every control that closes the current module raises ke_closemodule for it, a
    // descendant handling it decides, locked controls close nothing, and a locked tree is unlocked
    // once the close is over.
    void everyCloseControlRaisesCloseModule_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("situation");
        // Crosses the nine controls with four situations, giving 36 rows. A control added to the
        // list is tested in all situations without further changes here.
        for (const QString& c : closecontrols) {
            for (const char* s : {"closes", "descendant keeps it", "controls locked", "tree locked"})
                QTest::newRow(qPrintable(c + QStringLiteral(", ") + QLatin1String(s))) << c << QString::fromLatin1(s);
        }
    }
    void everyCloseControlRaisesCloseModule()
    {
        QFETCH(QString, control);
        QFETCH(QString, situation);
        openexplorer e({QStringLiteral("Orders"), QStringLiteral("Reports")});
        QPointer<recordingmodule> reports = e.w.current();
        e.w.explorer->refuseclose = situation == QLatin1String("descendant keeps it");
        const bool locked = situation == QLatin1String("controls locked");
        const bool treelocked = situation == QLatin1String("tree locked");
        // The lock is set by the callback, after a menu has been opened and just before the last
        // step. This way the rows for menus check that an open menu cannot close a module once the
        // controls are locked.
        QVERIFY(useclosecontrol(e.w, control, [&] {
            if (locked)
                e.w.explorer->of_lockcontrols(true);
            if (treelocked)
                e.w.tree->of_locktree(true);
        }));
        // Locking the tree alone does not stop a close, so that row expects the same result as the
        // plain one plus the unlock.
        const bool closes = situation == QLatin1String("closes") || treelocked;
        if (locked) {
            QVERIFY(!closecontrolusable(e.w, control));
            QVERIFY(e.w.explorer->closing.empty());
        } else {
            // Exactly one entry is expected: a control wired to the close path twice would show up
            // as two.
            QCOMPARE(e.w.explorer->closing.size(), size_t(1));
            QCOMPARE(e.w.explorer->closing.front().data(), reports.data());
        }
        // The module stops counting as live as soon as it is closed, although the object still
        // exists until deferred deletes run. That is why its query count can still be read on the
        // next line.
        QCOMPARE(n_explorer::of_islive(reports), !closes);
        QCOMPARE(reports->closequeries, closes ? 1 : 0);
        QCOMPARE(e.w.sheets->of_gettabcount(), closes ? 2 : 3);
        if (treelocked) {
            QVERIFY(!e.w.tree->isEnabled()); // not yet: the unlock runs after the event
            QCoreApplication::processEvents();
            QVERIFY(e.w.tree->isEnabled());
        }
        QCOMPARE(inconsistency(e.w), QString());
    }

    // For a module whose ke_canclose is false: by default the toolbar's Close Module, its action
    // and the glyph are off, the strip's own controls ask; the host's switch makes every one ask.
    void closeControlsOfAModuleThatCannotSimplyClose_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("askinstead");
        QTest::addColumn<bool>("asks");
        // These are the controls that go dead by default. The strip's own four are left out, so
        // their asks value is true in both rows, and the nine controls give 18 rows.
        const QStringList off{QStringLiteral("toolbar"), QStringLiteral("action"), QStringLiteral("menu"),
                              QStringLiteral("ctrl+w"), QStringLiteral("title glyph")};
        for (const QString& c : closecontrols) {
            QTest::newRow(qPrintable(c)) << c << false << !off.contains(c);
            QTest::newRow(qPrintable(c + QStringLiteral(", asking instead"))) << c << true << true;
        }
    }
    void closeControlsOfAModuleThatCannotSimplyClose()
    {
        QFETCH(QString, control);
        QFETCH(bool, askinstead);
        QFETCH(bool, asks);
        openexplorer e({QStringLiteral("Orders"), QStringLiteral("Reports")});
        e.w.explorer->of_setaskinsteadofdisable(askinstead);
        recordingmodule* reports = e.w.current();
        reports->canclose = false;
        // Refusing first shows that the module was asked while keeping it open, so the same
        // control can be worked a second time at the end.
        reports->closequeryanswer = -1;
        // The canclose flag was changed directly on the module, so the controls have to be told to
        // take up the new state before they are checked.
        e.w.explorer->of_refreshclosestate();
        QCOMPARE(closecontrolusable(e.w, control), asks);
        QVERIFY(useclosecontrol(e.w, control));
        QCOMPARE(reports->closequeries, asks ? 1 : 0);
        QVERIFY(n_explorer::of_islive(reports));
        // The toolbar button, its action and the glyph always agree.
        QCOMPARE(closecontrolusable(e.w, QStringLiteral("action")), closecontrolusable(e.w, QStringLiteral("toolbar")));
        QCOMPARE(closecontrolusable(e.w, QStringLiteral("title glyph")),
                 closecontrolusable(e.w, QStringLiteral("toolbar")));
        if (asks) { // and it closes once it agrees
            // The same control is used again with only the answer changed, which shows that a
            // refusal does not leave the control or the close path stuck.
            reports->closequeryanswer = 1;
            QVERIFY(useclosecontrol(e.w, control));
            QVERIFY(!n_explorer::of_islive(reports));
        }
    }

    // A descendant's ke_closemodule learns which module a tab's close button is for; one behind the
    // module in front is closed, and the lock of the controls is left alone.
    void tabCloseButtonNamesItsModule()
    {
        openexplorer e({QStringLiteral("Orders"), QStringLiteral("Reports")});
        QPointer<recordingmodule> orders = e.m(QStringLiteral("Orders"));
        recordingmodule* reports = e.w.current();
        e.w.tree->of_locktree(true);
        // Tab 2 is Orders while Reports at tab 3 is in front, so a close path that assumed the
        // current module would close the wrong one.
        QVERIFY(clicktabclosebutton(e.w.sheets, 2));
        QCOMPARE(e.w.explorer->closing.size(), size_t(1));
        QCOMPARE(e.w.explorer->closing.front().data(), orders.data());
        QVERIFY(!n_explorer::of_islive(orders));
        QCOMPARE(e.w.explorer->of_getclosingmodule(), reports); // the current module again afterwards
        // Gives a queued unlock the chance to run. The tree must still be disabled afterwards,
        // because closing a module in the background does not release the lock.
        QCoreApplication::processEvents();
        QVERIFY(!e.w.tree->isEnabled());
        QCOMPARE(e.w.current(), reports);
    }

    void closeModuleWithoutACurrentModule()
    {
        explorerwindow w;
        w.registerall();
        w.explorer->of_lockcontrols(true);
        // Closing with no module at all must still end in the unlock, or the user would be left
        // with a tree that stays disabled.
        w.explorer->ke_closemodule();
        QCoreApplication::processEvents();
        QVERIFY(w.tree->isEnabled());
    }

    // The strip's own behaviour, with the one-close-path convention switched off.
    void stripCloseButtonClosesWithoutAskingTheModule()
    {
        openexplorer e({QStringLiteral("Orders"), QStringLiteral("Reports")});
        e.w.sheets->closethroughexplorer = false;
        recordingmodule* orders = e.m(QStringLiteral("Orders"));
        // The refusal is set to show that it plays no part: the module is not asked, so the tab
        // goes anyway.
        orders->closequeryanswer = -1;
        QVERIFY(clicktabclosebutton(e.w.sheets, 2));
        QCOMPARE(orders->closequeries, 0);
        QCOMPARE(e.tabs(), (QStringList{QStringLiteral("Home"), QStringLiteral("Reports")}));
    }

    void unboundStripRefusesEveryClose()
    {
        // This strip stands alone with no explorer attached. Without one a close is refused and
        // both tabs remain.
        u_sheets_explorer strip;
        strip.of_opentab(QStringLiteral("A"), QStringLiteral("u_rec"), 0);
        strip.of_opentab(QStringLiteral("B"), QStringLiteral("u_rec"), 0);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QVERIFY(clicktabclosebutton(&strip, 2));
        QCOMPARE(strip.of_gettabcount(), 2);
        QVERIFY(clicktab(&strip, 2));
        QCOMPARE(strip.of_getselectedindex(), 2); // and changes tabs freely
        QCOMPARE(strip.maxtabs(), 20);
        QVERIFY(!strip.showborder());
        QVERIFY(strip.allowclosetab());
    }

    void stripMenuCommandClosesLikeCloseModule()
    {
        openexplorer e({QStringLiteral("Orders")});
        recordingmodule* orders = e.w.current();
        // A refusal first and consent second, through the same button, show that the command asks
        // the module and follows its answer.
        orders->closequeryanswer = -1;
        QTest::mouseClick(e.w.sheets->of_menubutton(), Qt::LeftButton);
        QCOMPARE(orders->closequeries, 1);
        QCOMPARE(e.w.sheets->of_gettabcount(), 2);
        orders->closequeryanswer = 1;
        QTest::mouseClick(e.w.sheets->of_menubutton(), Qt::LeftButton);
        QCOMPARE(e.w.sheets->of_gettabcount(), 1);
    }

    // --- close all ------------------------------------------------------------------------------

    // Slots 2..6 hold A..E. canclose false for B, D and E; the refusing module is given by the row.
    void closeAll_data()
    {
        QTest::addColumn<QString>("refuser");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("open");
        // Asking runs from the highest slot down. A and C close without a question, so only E, D
        // and B appear in the list.
        QTest::newRow("nobody refuses") << "" << 1 << QStringList{"E", "D", "B"} << QStringList{"Home"};
        // E has gone by the time D refuses. C, B and A come later in the walk and stay open, even
        // those that would have closed without being asked.
        QTest::newRow("D refuses") << "D" << -1 << QStringList{"E", "D"} << QStringList{"Home", "A", "B", "C", "D"};
        QTest::newRow("E refuses at once")
            << "E" << -1 << QStringList{"E"} << QStringList{"Home", "A", "B", "C", "D", "E"};
    }
    void closeAll()
    {
        QFETCH(QString, refuser);
        QFETCH(int, result);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, open);
        openexplorer e(
            {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")});
        QStringList order;
        for (const char* l : {"A", "B", "C", "D", "E"}) {
            recordingmodule* m = e.m(QString::fromLatin1(l));
            // indexOf gives -1 for a letter not in the text, so A and C get true, while B, D and E
            // are found and get false.
            m->canclose = QByteArray("BDE").indexOf(l) < 0;
            m->closequeryanswer = refuser == QLatin1String(l) ? -1 : 1;
            // m and l are captured by value because they change with each turn of the loop and end
            // with it. The references are to locals that outlive the close-all call. A failed
            // check inside returns from the lambda only, so the label is then missing from the
            // order as well.
            m->onclosequery = [&, m, l] {
                QCOMPARE(e.w.sheets->currentWidget(), m); // in front when asked
                QVERIFY(e.w.sheets->updatesEnabled());    // and drawn
                order << QString::fromLatin1(l);
            };
        }
        recordingmodule* home = e.m(QStringLiteral("Home"));
        home->canclose = false;
        // Starts from A, so the modules to be asked are behind it and the close-all has to bring
        // them forward itself.
        QVERIFY(clicktab(e.w.sheets, 2));
        QCOMPARE(e.w.explorer->ke_closeallmodules(), result);
        QCOMPARE(order, asked);
        QCOMPARE(e.tabs(), open);
        QCOMPARE(home->closequeries, 0); // slot 1 is never asked or closed
        QVERIFY(e.w.sheets->updatesEnabled());
        if (result == 1) {
            QCOMPARE(e.w.sheets->of_getselectedindex(), 1);
            QCOMPARE(e.w.current(), home);
        } else {
            QCOMPARE(e.w.sheets->currentWidget(), e.m(refuser)); // the refusing module stays in front
        }
    }

    void closeAllAsksNobodyBehindAVetoingModule()
    {
        openexplorer e({QStringLiteral("A"), QStringLiteral("B")});
        recordingmodule* b = e.m(QStringLiteral("B"));
        b->canclose = false;
        QVERIFY(clicktab(e.w.sheets, 2));
        recordingmodule* a = e.w.current();
        a->selectionchanginganswer = -1; // A holds unsaved input and will not be left
        // B has to come to the front before it can be asked, and A refuses to be left. The whole
        // operation therefore stops with -1 before anything is closed.
        QCOMPARE(e.w.explorer->ke_closeallmodules(), -1);
        QCOMPARE(b->closequeries, 0);
        QCOMPARE(e.tabs(), (QStringList{QStringLiteral("Home"), QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(e.w.current(), a);
        QVERIFY(e.w.sheets->updatesEnabled());
    }

    void closeAllThroughTheCloseButtonsMenu()
    {
        openexplorer e({QStringLiteral("A"), QStringLiteral("B")});
        e.m(QStringLiteral("B"))->canclose = false;
        // B is in the last slot and is asked first, so its refusal also keeps A, which could have
        // closed without a question.
        e.m(QStringLiteral("B"))->closequeryanswer = -1;
        QVERIFY(pressarrow(e.w.toolbar, n_explorer::close_button));
        QMenu* menu = openmenu();
        QCOMPARE(menutexts(menu), QStringList{QStringLiteral("Close All Modules")});
        QVERIFY(choosemenuentry(menu, 0));
        QCOMPARE(e.m(QStringLiteral("B"))->closequeries, 1);
        QCOMPARE(e.tabs(), (QStringList{QStringLiteral("Home"), QStringLiteral("A"), QStringLiteral("B")}));
        e.m(QStringLiteral("B"))->closequeryanswer = 1;
        QVERIFY(pressarrow(e.w.toolbar, n_explorer::close_button));
        QVERIFY(choosemenuentry(openmenu(), 0));
        QCOMPARE(e.tabs(), QStringList{QStringLiteral("Home")});
    }

    // Tab numbers and slot numbers part ways once a middle tab closes and its slot is reused.
    void closeAllFindsTabsThroughTheStrip()
    {
        openexplorer e({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        QVERIFY(clicktab(e.w.sheets, 3));
        QVERIFY(clickbutton(e.w.toolbar, n_explorer::close_button)); // B goes; slot 3 is free
        QCOMPARE(e.tabs(), (QStringList{QStringLiteral("Home"), QStringLiteral("A"), QStringLiteral("C")}));
        QVERIFY(clickitem(e.w.tree, e.w.handle(QStringLiteral("B")))); // reopened: slot 3, last tab
        recordingmodule* d = e.m(QStringLiteral("B"));
        // Slots are now Home 1, A 2, B 3, C 4, while the tabs read Home, A, C, B. Taking slot 4
        // for a tab number would hit B in place of C, so the walk has to look up the tab of the
        // module in the slot.
        QCOMPARE(e.w.explorer->of_getobjectindex(d), 3);
        QCOMPARE(e.w.sheets->of_getindex(d), 4);
        d->canclose = false;
        d->closequeryanswer = -1;
        QPointer<recordingmodule> c = e.m(QStringLiteral("C"));
        QCOMPARE(e.w.explorer->ke_closeallmodules(), -1);
        QCOMPARE(d->closequeries, 1);
        QVERIFY(n_explorer::of_islive(d));
        QVERIFY(!n_explorer::of_islive(c)); // C (slot 4, tab 3) was closed, D was asked and stays
        QCOMPARE(e.tabs(), (QStringList{QStringLiteral("Home"), QStringLiteral("A"), QStringLiteral("B")}));
    }

    void closeAllWithOnlySlotOne()
    {
        openexplorer e({});
        // Nothing beyond slot 1 is open, which counts as success and leaves Home in front.
        QCOMPARE(e.w.explorer->ke_closeallmodules(), 1);
        QCOMPARE(e.tabs(), QStringList{QStringLiteral("Home")});
        QCOMPARE(e.w.sheets->of_getselectedindex(), 1);
    }

    void forcedCloseAsksNobody()
    {
        openexplorer e({QStringLiteral("A"), QStringLiteral("B")});
        // Home is set to refuse as well, because a forced close takes slot 1 too, unlike the
        // ordinary close-all.
        for (const char* l : {"Home", "A", "B"}) {
            e.m(QString::fromLatin1(l))->canclose = false;
            e.m(QString::fromLatin1(l))->closequeryanswer = -1;
        }
        e.w.explorer->of_forceclose();
        // Marked after the modules were opened and the force was switched on, so the empty log
        // below speaks for the close alone.
        const int mark = eventlog().size();
        QCOMPARE(e.w.explorer->ke_closeallmodules(), 1);
        QCOMPARE(e.w.sheets->of_gettabcount(), 0);
        QCOMPARE(eventlog().mid(mark), QStringList());
        QVERIFY(e.w.sheets->updatesEnabled()); // the strip repaints again
        QVERIFY(e.w.explorer->of_isforceclose());
        // Every later close-all is forced too.
        QVERIFY(clickitem(e.w.tree, e.w.handle(QStringLiteral("A"))));
        e.w.current()->closequeryanswer = -1;
        e.w.current()->canclose = false;
        QCOMPARE(e.w.explorer->of_cleanup(), 1);
        QCOMPARE(e.w.sheets->of_gettabcount(), 0);
    }

    void cleanupClosesTheFirstTabToo_data()
    {
        QTest::addColumn<bool>("homecanclose");
        QTest::addColumn<int>("homeanswer");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("tabs");
        // The answer is -1 although Home closes: with canclose true it is not asked, so the
        // refusal has no effect.
        QTest::newRow("home closes simply") << true << -1 << 1 << 0;
        QTest::newRow("home asked, agrees") << false << 1 << 1 << 0;
        // A closes in this row too, and the one tab left is Home, whose refusal becomes the
        // result.
        QTest::newRow("home asked, refuses") << false << -1 << -1 << 1;
    }
    void cleanupClosesTheFirstTabToo()
    {
        QFETCH(bool, homecanclose);
        QFETCH(int, homeanswer);
        QFETCH(int, result);
        QFETCH(int, tabs);
        openexplorer e({QStringLiteral("A")});
        recordingmodule* home = e.m(QStringLiteral("Home"));
        home->canclose = homecanclose;
        home->closequeryanswer = homeanswer;
        QCOMPARE(e.w.explorer->of_cleanup(), result);
        QCOMPARE(e.w.sheets->of_gettabcount(), tabs);
        QCOMPARE(home->closequeries, homecanclose ? 0 : 1);
    }

    void destructorClosesNothing()
    {
        openexplorer e({QStringLiteral("A")});
        QPointer<recordingmodule> a = e.m(QStringLiteral("A"));
        const int mark = eventlog().size();
        // Destroys the controller while the window, strip and modules live on. Both tabs must
        // remain and no module may receive an event from it.
        e.w.explorer.reset();
        QVERIFY(a);
        QCOMPARE(e.w.sheets->of_gettabcount(), 2);
        QCOMPARE(eventlog().mid(mark), QStringList());
        QVERIFY(clicktab(e.w.sheets, 1)); // the panes outlive their controller safely
        QCOMPARE(e.w.sheets->of_getselectedindex(), 1);
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output is included below, where the class
// is already complete.
ZEMEXP_TEST_MAIN(test_closing)
#include "test_closing.moc"
