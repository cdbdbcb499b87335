/*
 * Checks that the explorer's commands act and enable consistently through toolbar buttons, menu
 * entries, shortcuts and direct triggers, and that view, window and controller connect, load and
 * close as expected. The tests work on three modules, Home, A and A's child A1; filling the tree
 * opens Home, and clicks on tree items then build up the history. The shell struct wraps the
 * fixture's panes for the controller tests, while the others create a real explorerview or
 * explorerwindow. Results are read back from the tree selection, the tabs and the button states,
 * and fields of recordingmodule make a module refuse to close.
 */
#include "explorerfixture.h"

#include <zemexp/controller/exploreractions.h>
#include <zemexp/shell/explorerwindow.h>

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// Tries of_count() handles from of_firsthandle() on, so it relies on handles being consecutive.
// The first matching label wins, and 0 means not found.
int handleof(const u_tv_explorer* tree, const QString& label)
{
    const int first = tree->of_firsthandle();
    for (int h = first; h < first + tree->of_count(); ++h) {
        treeviewitem item;
        tree->getitem(h, item);
        if (item.Label == label)
            return h;
    }
    return 0;
}

// QFile closes when it goes out of scope, so the content is written out before the caller reads
// it. If the file can't be opened, the path is returned all the same.
QString writefile(const QTemporaryDir& dir, const char* name, const QByteArray& content)
{
    QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

// The fixture's panes with Home, A and A1 (A's child) shown, Home selected.
struct shell {
    // registerall() comes first because the rows name their module class by string, such as
    // "u_rec", and filling the tree already opens Home.
    shell()
    {
        w.registerall();
        w.populate(threemodules());
    }
    QAction* action(const QString& name) const { return w.explorer->of_getaction(name); }
    QString selected() const { return w.label(w.tree->of_selecteditem()); }
    // Keys go to the focused widget, as real typing does, and to the window when nothing has
    // focus. A test that cares which pane receives a key sets the focus first.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get();
        QTest::keyClick(target, k, mods);
    }
    // Every action that mirrors a button agrees with it; "" when they all do.
    QString outofstep() const
    {
        for (const exploreractions::command& c : exploreractions::of_commands()) {
            // Skips commands that don't take their enabled state from a button, so buttonid is
            // looked up only where a button is expected.
            if (c.enabled != exploreractions::enabling::button)
                continue;
            QToolButton* b = w.toolbar->of_getbutton(c.buttonid);
            const QAction* a = action(c.name);
            // The checked state counts only for checkable commands. Returning the name makes a
            // failed QCOMPARE show which command disagrees.
            if (b->isEnabled() != a->isEnabled() || (c.checkable && b->isChecked() != a->isChecked()))
                return c.name;
        }
        return {};
    }
    // Both namespaces opened by the using directives have an explorerwindow, so the name must be
    // qualified here and wherever a test wants the real window.
    zemexp::test::explorerwindow w;
};

// Opens `title` on the window's menu bar and chooses `entry`, the way the mouse does.
bool choosefrommenubar(QMainWindow& window, const QString& title, const QString& entry)
{
    // Texts must match exactly, ampersands included. True means that the entry was found and
    // clicked, not that its action ran: a disabled entry is clicked all the same, so callers check
    // the effect themselves.
    QMenuBar* bar = window.menuBar();
    for (QAction* m : bar->actions()) {
        if (m->text() != title)
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(m).center());
        // The click must have opened this very menu; without the comparison, some other popup
        // could be searched instead.
        QMenu* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup || popup != m->menu())
            return false;
        for (QAction* a : popup->actions()) {
            if (a->text() == entry) {
                QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->actionGeometry(a).center());
                return true;
            }
        }
        // The entry wasn't found: close the popup so that it doesn't take the input of later
        // steps.
        popup->close();
    }
    return false;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. Q_OBJECT in a .cpp file is the reason the .moc file is included after the
// class.
class test_actions : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:

    void viewLaysOutAndRegistersThePanes()
    {
        explorerview view;
        // 1 is the success answer; viewWithoutControllerRegistersLater shows the -1 given when
        // there is no controller.
        QCOMPARE(view.of_setmodules(threemodules().ds), 1);
        view.resize(1000, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // Toolbar on top, tree beside title over tabs, status bar at the bottom.
        const auto top = [&](QWidget* w) { return w->mapTo(&view, QPoint(0, 0)).y(); };
        QVERIFY(top(view.toolbar()) < top(view.splitter()));
        QVERIFY(top(view.splitter()) < top(view.statusbar()));
        // QRect::bottom() is top + height - 1, so a bar flush with the lower edge of a view 700
        // pixels high ends at 699.
        QCOMPARE(view.statusbar()->geometry().bottom(), view.height() - 1);
        QVERIFY(top(view.titlebar()) < top(view.sheets()));
        QVERIFY(view.treeview()->width() < view.sheets()->width());
        QCOMPARE(view.treeview()->width(), explorerview::initialtreewidth);

        // A wider window widens the modules only.
        const int tree = view.treeview()->width();
        const int modules = view.sheets()->width();
        view.resize(1400, 700);
        // Growing from 1000 to 1400 gives 400 extra pixels, and all of them must go to the sheets.
        // The layout may settle after resize() returns, hence the retry; the tree's width is
        // compared only after that.
        QTRY_COMPARE(view.sheets()->width(), modules + 400);
        QCOMPARE(view.treeview()->width(), tree);

        // Registered: a click on an item opens its module, the toolbar drives the history.
        QCOMPARE(view.sheets()->count(), 1);
        // A1 becomes the second tab, after the Home tab that filling the tree opened. Back then
        // selects index 0.
        QVERIFY(clickitem(view.treeview(), handleof(view.treeview(), QStringLiteral("A1"))));
        QCOMPARE(view.sheets()->count(), 2);
        QCOMPARE(view.titlebar()->of_getheadertext(), QStringLiteral("A1"));
        QVERIFY(clickbutton(view.toolbar(), n_explorer::back_button));
        QCOMPARE(view.sheets()->currentIndex(), 0);
        QVERIFY(clickbutton(view.toolbar(), n_explorer::up_button)); // Home is top level: stays
        QCOMPARE(view.sheets()->currentIndex(), 0);
    }

    void viewOwnsTheHostsController()
    {
        auto owned = std::make_unique<recordingexplorer>();
        // Keeps watching the controller after its ownership moves to the view, and turns null when
        // the object is destroyed.
        QPointer<recordingexplorer> controller = owned.get();
        {
            // The view lives only in this block, so the isNull() check after it shows that the
            // view destroys the controller it was given.
            explorerview view(std::move(owned));
            QCOMPARE(view.of_getexplorer(), controller.data());
            QCOMPARE(controller->of_getexplorertoolbar(), view.toolbar());
            QCOMPARE(controller->of_getexplorerstatusbar(), view.statusbar());
            view.of_setmodules(threemodules().ds);
            // Only Home opens by itself; A and A1 wait until they are selected.
            QCOMPARE(controller->opened, QStringList{QStringLiteral("u_rec/Home")});
        }
        QVERIFY(controller.isNull());
    }

    void viewWithoutControllerRegistersLater()
    {
        // A null controller is accepted: of_setmodules() answers -1 until of_register() supplies
        // one, then the same call succeeds and opens the first tab.
        explorerview view(std::unique_ptr<n_explorer>{});
        QCOMPARE(view.of_getexplorer(), nullptr);
        QCOMPARE(view.of_setmodules(threemodules().ds), -1);
        // Lives on the stack, so the view can't be its owner. Declared after the view, it is
        // destroyed before it.
        n_explorer outside;
        view.of_register(&outside);
        QCOMPARE(outside.of_getexplorersheets(), view.sheets());
        QCOMPARE(view.of_setmodules(threemodules().ds), 1);
        QCOMPARE(view.sheets()->count(), 1);
    }

    void loadModulesFromFile_data()
    {
        // The items column is the tree's count after the load: 2 for the two rows in the file, but
        // 3 for each failure, because the test first fills the tree with threemodules(). Empty
        // content selects a path that is never written.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("items");
        QTest::newRow("rows") << QByteArray(R"([{"parentnode": 0, "node": 1, "displaytext": "Home",
                                                 "classname": "u_rec", "sortorder": 1, "expanded": 1},
                                                {"parentnode": 1, "node": 2, "displaytext": "Orders",
                                                 "classname": "u_rec", "sortorder": 1, "expanded": 1}])")
                              << 1 << 2;
        // Valid JSON, but with an object at the top level where an array is needed.
        QTest::newRow("not an array") << QByteArray(R"({"parentnode": 0, "node": 1})") << -1 << 3;
        QTest::newRow("broken") << QByteArray("[{") << -1 << 3;
        QTest::newRow("missing file") << QByteArray() << -1 << 3;
    }
    void loadModulesFromFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, answer);
        QFETCH(int, items);
        QTemporaryDir dir;
        const QString path = content.isEmpty() ? dir.filePath(QStringLiteral("none.json"))
                                               : writefile(dir, "modules.json", content);
        explorerview view;
        view.of_setmodules(threemodules().ds);
        QString error;
        QCOMPARE(view.of_loadmodules(path, &error), answer);
        QCOMPARE(view.treeview()->of_count(), items); // a failed load leaves the tree as it was
        // Error text and answer must agree: empty on 1, filled on -1, and then naming the file
        // that failed.
        QCOMPARE(error.isEmpty(), answer == 1);
        if (answer != 1)
            QVERIFY2(error.contains(QFileInfo(path).fileName()), qPrintable(error));
    }

    void windowKeepsOpenWhileAModuleRefusesToClose()
    {
        zemexp::explorerwindow window;
        window.view()->of_setmodules(threemodules().ds);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(clickitem(window.view()->treeview(), handleof(window.view()->treeview(), QStringLiteral("A"))));
        auto* a = qobject_cast<recordingmodule*>(window.explorer()->of_getcurrentmodule());
        QVERIFY(a);
        // With canclose false the shell has to ask the module, and -1 is the answer that refuses.
        // One refusal must keep the whole window open, and the count shows that a single close()
        // asks A just once.
        a->canclose = false;
        a->closequeryanswer = -1;
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(a->closequeries, 1);
        a->closequeryanswer = 1;
        // canclose is still false, so the changed answer alone lets the window close, and no tab
        // is left behind.
        QVERIFY(window.close());
        QCOMPARE(window.view()->sheets()->count(), 0);
    }

    void actionsCarryTextIconAndShortcut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("button");
        QTest::newRow("back") << exploreractions::back << "Back (Alt+Left)" << n_explorer::back_button;
        QTest::newRow("forward") << exploreractions::forward << "Forward (Alt+Right)" << n_explorer::forward_button;
        QTest::newRow("up") << exploreractions::up << "Up (Alt+Up)" << n_explorer::up_button;
        QTest::newRow("folders") << exploreractions::folders << "Show/Hide Folder Pane" << n_explorer::folder_button;
        QTest::newRow("close module") << exploreractions::closemodule << "Close Module (Ctrl+W)"
                                      << n_explorer::close_button;
        // This command has no toolbar button, so its empty id skips the button check below. It has
        // no shortcut either, so no key follows the text in the tooltip.
        QTest::newRow("close all") << exploreractions::closeallmodules << "Close All Modules" << QString();
    }
    void actionsCarryTextIconAndShortcut()
    {
        QFETCH(QString, name);
        QFETCH(QString, tooltip);
        QFETCH(QString, button);
        shell s;
        QAction* a = s.action(name);
        QVERIFY(a);
        QCOMPARE(a->toolTip(), tooltip);
        QVERIFY(!a->icon().isNull());
        QVERIFY(!a->text().isEmpty());
        if (!button.isEmpty()) // the button's tooltip hint comes from the same row
            QCOMPARE(s.w.toolbar->of_getbutton(button)->toolTip(), tooltip);
        QCOMPARE(s.w.explorer->of_getaction(QStringLiteral("no such")), nullptr);
    }

    void actionStatesFollowTheButtons()
    {
        shell s;
        QCOMPARE(s.outofstep(), QString());
        QVERIFY(!s.action(exploreractions::back)->isEnabled());
        QVERIFY(!s.action(exploreractions::up)->isEnabled()); // Home is top level
        QVERIFY(s.action(exploreractions::folders)->isChecked());
        // Going from Home straight to A1 gives Back somewhere to return to, and A1's parent A
        // gives Up a target.
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("A1"))));
        QCOMPARE(s.outofstep(), QString());
        QVERIFY(s.action(exploreractions::back)->isEnabled());
        QVERIFY(s.action(exploreractions::up)->isEnabled());
        // Home is current again and A1 now lies ahead in the history, which enables Forward.
        QVERIFY(clickbutton(s.w.toolbar, n_explorer::back_button));
        QCOMPARE(s.outofstep(), QString());
        QVERIFY(s.action(exploreractions::forward)->isEnabled());
        QVERIFY(clickbutton(s.w.toolbar, n_explorer::folder_button));
        QCOMPARE(s.outofstep(), QString());
        QVERIFY(!s.action(exploreractions::folders)->isChecked());
        s.action(exploreractions::folders)->trigger(); // and back through the action
        QCOMPARE(s.outofstep(), QString());
        QVERIFY(s.w.toolbar->of_isbuttonchecked(n_explorer::folder_button));
        // showpart() is 0 while both panes show; menuBarEntriesDriveTheShell sees 2 once the
        // folder pane is hidden.
        QCOMPARE(s.w.splitter->showpart(), 0);

        // Close Module is the button's state: disabled by a module that cannot simply close, unless
        // the host asks instead of disabling.
        QAction* close = s.action(exploreractions::closemodule);
        // The current module is Home again. canclose is a plain field that notifies nobody, so the
        // controller must be told to refresh before the button can change.
        s.w.current()->canclose = false;
        s.w.explorer->of_refreshclosestate();
        QVERIFY(!s.w.toolbar->of_isbuttonenabled(n_explorer::close_button));
        QVERIFY(!close->isEnabled());
        // No refresh call follows, so the setter itself must bring the button and the action up to
        // date.
        s.w.explorer->of_setaskinsteadofdisable(true);
        QVERIFY(s.w.toolbar->of_isbuttonenabled(n_explorer::close_button));
        QVERIFY(close->isEnabled());
        // Home still has canclose false, but its closequeryanswer is 1, so of_cleanup() may close
        // it and answers 1. With no tab left, both close commands must be disabled.
        QCOMPARE(s.w.explorer->of_cleanup(), 1);
        QCOMPARE(s.w.sheets->of_gettabcount(), 0);
        QVERIFY(!close->isEnabled());
        QVERIFY(!s.action(exploreractions::closeallmodules)->isEnabled());
    }

    void upIsDisabledAtTheTopLevel_data()
    {
        QTest::addColumn<bool>("disable");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("afteraltup");
        // With disable set, Up follows the item's level; switched off, it stays enabled even at
        // the top. The last column is A in every row, because Alt+Up from A goes nowhere and from
        // A1 goes to its parent.
        QTest::newRow("top level") << true << "A" << false << "A";
        QTest::newRow("child") << true << "A1" << true << "A";
        QTest::newRow("switched off, top level") << false << "A" << true << "A";
        QTest::newRow("switched off, child") << false << "A1" << true << "A";
    }
    void upIsDisabledAtTheTopLevel()
    {
        QFETCH(bool, disable);
        QFETCH(QString, item);
        QFETCH(bool, enabled);
        QFETCH(QString, afteraltup);
        shell s;
        s.w.explorer->of_setdisableupattoplevel(disable);
        QVERIFY(clickitem(s.w.tree, s.w.handle(item)));
        QCOMPARE(s.w.toolbar->of_isbuttonenabled(n_explorer::up_button), enabled);
        QCOMPARE(s.action(exploreractions::up)->isEnabled(), enabled);
        s.w.tree->setFocus();
        s.key(Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(s.selected(), afteraltup);
        s.w.explorer->of_uponefolder(); // the call itself never goes past the top
        QCOMPARE(s.selected(), QStringLiteral("A"));
    }

    void shortcutsOffLeaveTheActionsWorking()
    {
        shell s;
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("A1"))));
        s.w.explorer->of_setshortcutsenabled(false);
        QAction* back = s.action(exploreractions::back);
        // Switching shortcuts off removes the key from the action and the hint from both tooltips,
        // but must not disable the action itself.
        QVERIFY(back->shortcut().isEmpty());
        QCOMPARE(back->toolTip(), QStringLiteral("Back"));
        QCOMPARE(s.w.toolbar->of_getbutton(n_explorer::back_button)->toolTip(), QStringLiteral("Back"));
        s.w.tree->setFocus();
        s.key(Qt::Key_W, Qt::ControlModifier);
        // Home and A1 are both still open, so Ctrl+W closed nothing.
        QCOMPARE(s.w.sheets->of_gettabcount(), 2);
        back->trigger(); // a host's menu entry still works
        QCOMPARE(s.selected(), QStringLiteral("Home"));
        s.w.explorer->of_setshortcutsenabled(true);
        QCOMPARE(back->toolTip(), QStringLiteral("Back (Alt+Left)"));
        // The Back trigger left A1 ahead in the history, so the restored Alt+Right returns to it.
        s.key(Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(s.selected(), QStringLiteral("A1"));
    }

    void menuBarEntriesDriveTheShell()
    {
        zemexp::explorerwindow window;
        window.of_createmenus();
        window.of_createmenus(); // once only
        // File, View and Go, once each; building them a second time would have given six.
        QCOMPARE(window.menuBar()->actions().size(), 3);
        window.view()->of_setmodules(threemodules().ds);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        u_tv_explorer* tree = window.view()->treeview();
        const auto selected = [&] {
            treeviewitem item;
            tree->getitem(tree->of_selecteditem(), item);
            return item.Label;
        };
        QVERIFY(clickitem(tree, handleof(tree, QStringLiteral("A1"))));
        // The history starts as Home, A1, and Up adds A. Back then returns to A1 and Forward to A,
        // which shows that Up is recorded as a visit just like a click.
        QVERIFY(choosefrommenubar(window, QStringLiteral("&Go"), QStringLiteral("&Up One Level")));
        QCOMPARE(selected(), QStringLiteral("A"));
        QVERIFY(choosefrommenubar(window, QStringLiteral("&Go"), QStringLiteral("&Back")));
        QCOMPARE(selected(), QStringLiteral("A1"));
        QVERIFY(choosefrommenubar(window, QStringLiteral("&Go"), QStringLiteral("&Forward")));
        QCOMPARE(selected(), QStringLiteral("A"));
        QVERIFY(choosefrommenubar(window, QStringLiteral("&View"), QStringLiteral("&Folders")));
        QCOMPARE(window.view()->splitter()->showpart(), 2);
        QVERIFY(!window.view()->toolbar()->of_isbuttonchecked(n_explorer::folder_button));
        QVERIFY(choosefrommenubar(window, QStringLiteral("&View"), QStringLiteral("&Folders")));
        QCOMPARE(window.view()->splitter()->showpart(), 0);

        // Close Module asks a module that cannot simply close.
        auto* a = qobject_cast<recordingmodule*>(window.explorer()->of_getcurrentmodule());
        a->canclose = false;
        // A is current after Forward. Its -1 refuses, so the menu entry asks once and the module
        // stays alive.
        a->closequeryanswer = -1;
        QVERIFY(choosefrommenubar(window, QStringLiteral("&File"), QStringLiteral("&Close Module")));
        QCOMPARE(a->closequeries, 1);
        QVERIFY(n_explorer::of_islive(a));
        a->closequeryanswer = 1;
        QVERIFY(choosefrommenubar(window, QStringLiteral("&File"), QStringLiteral("Close &All Modules")));
        // The pointer may refer to a deleted module by now, so it is only passed to of_islive()
        // and no field is read through it.
        QVERIFY(!n_explorer::of_islive(a));
        QCOMPARE(window.view()->sheets()->of_gettabcount(), 1);
    }

    // A disabled command's key does nothing, and the tab strip answers plain arrows only: with a
    // modifier it must not step past the controller's question.
    void modifiedArrowsOnTheTabStripDoNothing()
    {
        shell s;
        QVERIFY(clickitem(s.w.tree, s.w.handle(QStringLiteral("A"))));
        QVERIFY(!s.action(exploreractions::forward)->isEnabled());
        // The strip gets the focus because it is the widget that could use the arrow keys for
        // itself.
        s.w.sheets->tabBar()->setFocus();
        s.key(Qt::Key_Left, Qt::AltModifier); // Back: through the history
        QCOMPARE(s.selected(), QStringLiteral("Home"));
        s.key(Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(s.selected(), QStringLiteral("A"));
        s.key(Qt::Key_Right, Qt::AltModifier); // Forward is disabled now
        QCOMPARE(s.selected(), QStringLiteral("A"));
        // A strip that handled the key itself would switch the page without the controller, and
        // the shown page would no longer be the current module.
        QCOMPARE(s.w.sheets->currentWidget(), s.w.explorer->of_getcurrentmodule());
        s.w.explorer->of_setshortcutsenabled(false); // the keys reach the strip itself
        s.key(Qt::Key_Left, Qt::AltModifier);
        s.key(Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(s.selected(), QStringLiteral("A"));
        QCOMPARE(s.w.sheets->currentWidget(), s.w.explorer->of_getcurrentmodule());
    }

    void actionsWithThePanesGone()
    {
        shell s;
        QAction* close = s.action(exploreractions::closemodule);
        QAction* next = s.action(exploreractions::nexttab);
        QAction* up = s.action(exploreractions::up);
        // Tabs and tree go first while the controller and its actions live on, the order in which
        // a command could meet a pane that no longer exists.
        delete s.w.sheets.data();
        delete s.w.tree.data();
        // No result is compared for these triggers: they pass if each one copes with the absent
        // panes without crashing.
        close->trigger();
        next->trigger();
        up->trigger();
        s.action(exploreractions::folders)->trigger();
        QPointer<QAction> gone = close;
        // The plain close pointer dangles after this, so only the QPointer is checked.
        s.w.explorer.reset(); // the actions go with their controller
        QVERIFY(gone.isNull());
    }
};

ZEMEXP_TEST_MAIN(test_actions)
#include "test_actions.moc"
