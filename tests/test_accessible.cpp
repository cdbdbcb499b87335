#include "explorerfixture.h"

#include <zemexp/framework/n_svc_menu.h>
#include <zemexp/framework/sheettabbar_p.h>
#include <zemexp/modules/cmode.h>

#include <QAccessible>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// Every interface under `a` that a screen reader would list, hidden ones left out.
void collect(QAccessibleInterface* a, QList<QAccessibleInterface*>& out)
{
    if (!a || a->state().invisible)
        return;
    out << a;
    for (int i = 0; i < a->childCount(); ++i)
        collect(a->child(i), out);
}

QList<QAccessibleInterface*> everything(QWidget* top)
{
    QList<QAccessibleInterface*> all;
    collect(QAccessible::queryAccessibleInterface(top), all);
    return all;
}

bool interactive(QAccessible::Role r)
{
    return r == QAccessible::PushButton || r == QAccessible::ButtonDropDown || r == QAccessible::ButtonMenu ||
           r == QAccessible::CheckBox || r == QAccessible::PageTab || r == QAccessible::TreeItem ||
           r == QAccessible::ListItem;
}

QAccessibleInterface* treeitem(u_svc_tv* tree, const QString& name)
{
    QAccessibleInterface* t = QAccessible::queryAccessibleInterface(tree);
    for (int i = 0; t && i < t->childCount(); ++i) {
        QAccessibleInterface* c = t->child(i);
        if (c && c->role() == QAccessible::TreeItem && c->text(QAccessible::Name) == name)
            return c;
    }
    return nullptr;
}

// Home, Sales (a folder) with Orders and Invoices, all but Invoices opened.
struct desk {
    desk()
    {
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0, {}, QStringLiteral("HOME"));
        t.add(0, 2, QStringLiteral("Sales"), QStringLiteral("u_explorer_folders"), 2.0, {}, QStringLiteral("FOLDER"));
        t.add(2, 3, QStringLiteral("Orders"), QStringLiteral("u_rec"), 1.0, {}, QStringLiteral("TABLE"));
        t.add(2, 4, QStringLiteral("Invoices"), QStringLiteral("u_rec"), 2.0, {}, QStringLiteral("CHART"));
        w.populate(t);
        for (const char* l : {"Orders", "Sales"})
            QVERIFY(clickitem(w.tree, w.handle(QString::fromLatin1(l))));
        QApplication::processEvents();
    }
    explorerwindow w;
};

} // namespace

class test_accessible : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:

    // Every control a reader lists says what it does, and no two do it under one name.
    void everyControlNamedForWhatItDoes()
    {
        desk d;
        d.w.sheets->setshowmenubutton(true); // all four close controls at once
        QVERIFY(clickitem(d.w.tree, d.w.handle(QStringLiteral("Orders"))));
        QApplication::processEvents();
        QStringList names;
        for (QAccessibleInterface* a : everything(d.w.window.get())) {
            const QString name = a->text(QAccessible::Name);
            if (interactive(a->role())) {
                QVERIFY2(!name.isEmpty(), a->object() ? a->object()->metaObject()->className() : "an item");
                names << name;
            }
            // A grip reads as an unknown object; the tree's hidden header as the number "1".
            QVERIFY2(a->role() != QAccessible::Grip, qPrintable(name));
            QVERIFY2(name != QStringLiteral("1"), a->object() ? a->object()->metaObject()->className() : "");
        }
        for (const QString& close : {QStringLiteral("Close Module"), QStringLiteral("Close Orders"),
                                     QStringLiteral("Close tab Orders"), QStringLiteral("Close tab Sales"),
                                     QStringLiteral("Close the current tab")})
            QVERIFY2(names.count(close) == 1, qPrintable(close + QStringLiteral(" in ") + names.join(u'|')));
        // The status bar's panel reads as what it says.
        QAccessibleInterface* status = QAccessible::queryAccessibleInterface(d.w.status->of_panel(1));
        QVERIFY(!d.w.status->of_gettext(1).isEmpty());
        QCOMPARE(status->text(QAccessible::Name), d.w.status->of_gettext(1));
        // A reader presses a tab as a user clicks it.
        QAccessibleInterface* salestab = nullptr;
        for (QAccessibleInterface* a : everything(d.w.window.get())) {
            if (a->role() == QAccessible::PageTab && a->text(QAccessible::Name) == QStringLiteral("Sales"))
                salestab = a;
        }
        QVERIFY(salestab && salestab->actionInterface() && !salestab->state().selected);
        salestab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QApplication::processEvents();
        QCOMPARE(d.w.sheets->of_tabbar()->tabText(d.w.sheets->of_tabbar()->currentIndex()), QStringLiteral("Sales"));
        QVERIFY(salestab->state().selected);
        // A renamed tab renames its close button.
        d.w.sheets->of_settabtext(2, QStringLiteral("Bookings"));
        QApplication::processEvents();
        QCOMPARE(d.w.sheets->of_tabbar()->closebutton(1)->accessibleName(), QStringLiteral("Close tab Bookings"));
    }

    void treeItemsTellLevelExpandedAndModified()
    {
        desk d;
        QAccessibleInterface* sales = treeitem(d.w.tree, QStringLiteral("Sales"));
        QVERIFY(sales);
        QVERIFY(sales->state().expandable && sales->state().expanded && sales->state().selected);
        QCOMPARE(sales->text(QAccessible::Description), QStringLiteral("Level 1"));
        QVERIFY(clickitem(d.w.tree, d.w.handle(QStringLiteral("Orders"))));
        d.w.explorer->of_setmode(d.w.current(), cmode::edit);
        // The user sees the marker; the reader hears the label and "modified".
        QCOMPARE(d.w.tree->of_index(d.w.handle(QStringLiteral("Orders"))).data().toString(),
                 QStringLiteral("Orders (*)"));
        QAccessibleInterface* orders = treeitem(d.w.tree, QStringLiteral("Orders"));
        QVERIFY2(orders, "the tree item reads with the edit marker in its name");
        QCOMPARE(orders->text(QAccessible::Description), QStringLiteral("Modified, level 2"));
        QVERIFY(orders->state().selected && !orders->state().expandable);
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(d.w.tree);
        QVERIFY(tree->tableInterface());
        // The hidden header's one column reads by what it holds.
        QCOMPARE(tree->tableInterface()->columnDescription(0), QStringLiteral("Modules"));
    }

    // Tab from the toolbar runs through the panes as they lie on the screen: toolbar, tree, title
    // bar, tabs, tab list, then the module; Shift+Tab walks back.
    void tabOrderFollowsTheVisualOrder_data()
    {
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("buttons as first built") << false;
        QTest::newRow("buttons built again") << true; // a setting changed after the first show
    }
    void tabOrderFollowsTheVisualOrder()
    {
        QFETCH(bool, rebuilt);
        desk d;
        QVERIFY(clickitem(d.w.tree, d.w.handle(QStringLiteral("Orders"))));
        // Something to type into in the module, made after the panes as a module's own widgets are.
        auto* edit = new QLineEdit(d.w.current());
        edit->show();
        if (rebuilt) {
            d.w.toolbar->setshowclosebutton(false);
            d.w.toolbar->setshowclosebutton(true);
            QApplication::processEvents();
        }
        QToolButton* folders = d.w.toolbar->of_getbutton(n_explorer::folder_button);
        // The toolbar's last button Tab stops at (a rebuild leaves Close Module disabled).
        QToolButton* last = nullptr;
        for (const str_dwtoolbarbutton& b : d.w.toolbar->of_getbuttons()) {
            if (b.button && b.button->isEnabled())
                last = b.button;
        }
        QVERIFY(last);
        folders->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), folders);
        QList<QWidget*> visited;
        for (int i = 0; i < 12 && !visited.contains(QApplication::focusWidget()); ++i) {
            visited << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        const auto at = [&](QWidget* w) { return visited.indexOf(w); };
        const qsizetype toolbar = at(last);
        const qsizetype tree = at(d.w.tree);
        const qsizetype glyph = at(d.w.title->of_glyph());
        const qsizetype tabs = at(d.w.sheets->of_tabbar());
        const qsizetype list = at(d.w.sheets->of_tablistbutton());
        QString order;
        for (QWidget* w : visited)
            order += QString::fromLatin1(w->metaObject()->className()) + u'/' + w->accessibleName() + u' ';
        QVERIFY2(toolbar >= 0 && tree > toolbar && glyph > tree && tabs > glyph && list > tabs && at(edit) > list,
                 qPrintable(order));
        // Back from the tree is the toolbar's last button.
        d.w.tree->setFocus(Qt::TabFocusReason);
        QTest::keyClick(d.w.tree, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), last);
    }

    void menuKeyAndShiftF10OpenTheTabMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("asevent"); // as the platform delivers the Menu key: a context menu event
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << false;
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << false;
        QTest::newRow("keyboard context menu event") << 0 << 0 << true;
    }
    void menuKeyAndShiftF10OpenTheTabMenu()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, asevent);
        desk d;
        sheettabbar* bar = d.w.sheets->of_tabbar();
        bar->setFocus(Qt::TabFocusReason);
        QCOMPARE(d.w.sheets->of_getselectedindex(), 3);
        if (asevent) {
            // Wherever the mouse pointer is: the menu is the current tab's.
            QContextMenuEvent ev(QContextMenuEvent::Keyboard, QPoint(-50, -50), bar->mapToGlobal(QPoint(-50, -50)));
            QApplication::sendEvent(bar, &ev);
        } else {
            QTest::keyClick(bar, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
        }
        QMenu* menu = n_svc_menu::of_lastmenu();
        QVERIFY2(menu, "no menu opened");
        QStringList entries;
        for (QAction* a : menu->actions())
            entries << a->text();
        QVERIFY2(entries.mid(0, 3) == QStringList({QStringLiteral("Close"), QStringLiteral("Close Others"),
                                                   QStringLiteral("Close All Modules")}),
                 qPrintable(entries.join(u'|')));
        // Below the current tab, not at the pointer.
        const QRect tab = bar->tabRect(bar->currentIndex());
        QCOMPARE(menu->pos().y(), bar->mapToGlobal(tab.bottomLeft()).y() + 1);
        // Its first entry closes the tab the menu was opened for.
        menu->actions().at(0)->trigger();
        menu->close();
        QApplication::processEvents();
        QCOMPARE(d.w.sheets->of_gettabcount(), 2);
    }

    // The explorer's strip leaves the corner to the tab list; a host may bring the command back.
    void cornerCloseButtonIsOptional()
    {
        desk d;
        QVERIFY(!d.w.sheets->showmenubutton());
        QVERIFY(!d.w.sheets->of_menubutton()->isVisible());
        QVERIFY(d.w.sheets->of_tablistbutton()->isVisible());
        d.w.sheets->setshowmenubutton(true);
        QVERIFY(d.w.sheets->of_menubutton()->isVisible());
        QVERIFY(clicktab(d.w.sheets, 2));
        QTest::mouseClick(d.w.sheets->of_menubutton(), Qt::LeftButton);
        QCOMPARE(d.w.sheets->of_gettabcount(), 2);
    }
};

ZEMEXP_TEST_MAIN(test_accessible)
#include "test_accessible.moc"
