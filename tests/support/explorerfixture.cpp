/*
 * Builds the shell's window with a recording controller, drives its real widgets with mouse and
 * key events, and checks that slots, tabs and tree agree. A test typically creates an
 * explorerwindow, calls registerall() and populate(), acts through helpers such as clickitem() and
 * asks inconsistency() for the verdict. The prompt log and the event log are shared by the whole
 * process, so cleanupwindows() resets them between tests. Slots and tabs are numbered from 1 here,
 * while Qt's tab bar and the menu entries count from 0.
 */
#include "explorerfixture.h"

#include <zemexp/framework/dropdownbutton_p.h>
#include <zemexp/core/moduleregistry.h>
#include <zemexp/framework/n_svc_menu.h>
#include <zemexp/framework/sheettabbar_p.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QTabBar>

namespace zemexp::test {

moduletable::moduletable()
{
    // The definition supplies the columns that add() fills by name, so it has to be set before the
    // first row is inserted.
    ds.of_setdataobject(QStringLiteral("explorer_tree"));
}

int moduletable::add(int parentnode, int node, const QString& label, const QString& classname, const QVariant& sortorder,
                     const QString& tabtext, const QString& picture, const QString& selectedpicture, int expanded)
{
    const int r = ds.insertrow();
    ds.setitem(r, QStringLiteral("parentnode"), double(parentnode));
    ds.setitem(r, QStringLiteral("node"), double(node));
    ds.setitem(r, QStringLiteral("displaytext"), label);
    ds.setitem(r, QStringLiteral("classname"), classname);
    // Null and zero differ: a missing order is stored as null, while 0 is stored as the number
    // 0.0.
    ds.setitem(r, QStringLiteral("sortorder"), sortorder.isNull() ? QVariant() : QVariant(sortorder.toDouble()));
    // Only a null string leaves the column as the new row has it; an empty string that is not null
    // is written. The two picture columns follow the same rule.
    if (!tabtext.isNull())
        ds.setitem(r, QStringLiteral("tabtext"), tabtext);
    if (!picture.isNull())
        ds.setitem(r, QStringLiteral("pictureindex"), picture);
    if (!selectedpicture.isNull())
        ds.setitem(r, QStringLiteral("selectedpictureindex"), selectedpicture);
    ds.setitem(r, QStringLiteral("expanded"), double(expanded));
    return r;
}

void recordingexplorer::ke_moduleopened(const QString& as_classname, const QString& as_title)
{
    // The base runs first, so whatever it logs comes before this entry. Opening Home of class
    // u_rec adds "u_rec/Home" to `opened` and "moduleopened@u_rec" to the event log.
    n_explorer::ke_moduleopened(as_classname, as_title);
    opened.push_back(as_classname + QLatin1Char('/') + as_title);
    eventlog().push_back(QStringLiteral("moduleopened@") + as_classname);
}

void recordingexplorer::ke_closemodule()
{
    // Noted before the base can act and also when the close is refused, so refused attempts count.
    // The entries are QPointers and turn null once their module is deleted.
    closing.emplace_back(of_getclosingmodule());
    if (!refuseclose)
        n_explorer::ke_closemodule();
}

explorerwindow::explorerwindow()
{
    rebuild();
}

void explorerwindow::rebuild()
{
    // The controller goes first, while the panes it may be registered with still exist.
    explorer.reset();
    window.reset();
    // The view gets no controller of its own, leaving the panes free for the recording one that
    // registerall() attaches.
    window = std::make_unique<explorerview>(std::unique_ptr<n_explorer>{});
    explorer = std::make_unique<recordingexplorer>();
    // The QPointers to the old panes became null with the old window, so all six are taken anew.
    tree = window->treeview();
    sheets = window->sheets();
    toolbar = window->toolbar();
    splitter = window->splitter();
    title = window->titlebar();
    status = window->statusbar();
    window->resize(1000, 700);
    window->show();
    window->activateWindow();
    // The answer is dropped on purpose: a platform that does not activate the window must not stop
    // the set-up.
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window.get());
}

explorerwindow::~explorerwindow()
{
    explorer.reset();
    window.reset();
}

void explorerwindow::registerall()
{
    window->of_register(explorer.get());
}

int explorerwindow::populate(const moduletable& table)
{
    explorer->of_setmodules(table.ds);
    return explorer->of_populatemodules();
}

int explorerwindow::handle(const QString& label) const
{
    const int first = tree->of_firsthandle();
    // Relies on handles being consecutive: with a first handle of 5 and three items it tries 5, 6
    // and 7.
    for (int h = first; h < first + tree->of_count(); ++h) {
        treeviewitem item;
        tree->getitem(h, item);
        // The label must match whole or be followed by the marker, so "A" finds "A" with or
        // without its marker but not "A1".
        if (item.Label == label || item.Label.startsWith(label + n_explorer::marker))
            return h;
    }
    return 0;
}

recordingmodule* explorerwindow::module(const QString& label) const
{
    for (int n = 1; n <= explorer->of_getslotcount(); ++n) {
        const str_module* s = explorer->of_getslot(n);
        // A slot whose object is no longer live is passed over, so a closed module is not
        // returned. The cast gives null for a live module of another class.
        if (s->displayname == label && n_explorer::of_islive(s->object))
            return qobject_cast<recordingmodule*>(s->object.data());
    }
    return nullptr;
}

recordingmodule* explorerwindow::current() const
{
    return qobject_cast<recordingmodule*>(explorer->of_getcurrentmodule());
}

QString explorerwindow::label(int h) const
{
    treeviewitem item;
    tree->getitem(h, item);
    return item.Label;
}

// Returns the first disagreement found. The order matters, since later checks use pointers that
// earlier ones have established.
QString inconsistency(const explorerwindow& w)
{
    // Counts slots for each live module, so two slots sharing one module show up as 2 while the
    // map's size still counts that module once.
    std::map<const QObject*, int> slotsof;
    for (int n = 1; n <= w.explorer->of_getslotcount(); ++n) {
        const str_module* s = w.explorer->of_getslot(n);
        if (n_explorer::of_islive(s->object))
            ++slotsof[s->object.data()];
    }
    const int tabs = w.sheets->of_gettabcount();
    if (static_cast<int>(slotsof.size()) != tabs)
        return QStringLiteral("%1 live modules in slots, %2 tabs").arg(slotsof.size()).arg(tabs);
    for (int i = 1; i <= tabs; ++i) {
        const u_base_container* m = w.sheets->of_getobject(i);
        // Looking up a module that no slot holds inserts a count of 0, so both a missing slot and
        // a duplicate fail the comparison with 1.
        if (!m || m->of_isclosed() || slotsof[m] != 1)
            return QStringLiteral("tab %1 holds a module without exactly one slot").arg(i);
    }
    u_explorer* current = w.explorer->of_getcurrentmodule();
    if (tabs == 0)
        return current ? QStringLiteral("a current module without tabs") : QString();
    if (!n_explorer::of_islive(current))
        return QStringLiteral("tabs open but no live current module");
    if (w.sheets->currentWidget() != current)
        return QStringLiteral("the selected tab is not the current module's");
    // The current module is now known to be the selected tab's, and the loop found one slot for
    // each tab's module, so the lookup has a slot to find.
    const str_module* s = w.explorer->of_getslot(w.explorer->of_getobjectindex(current));
    if (s->itemhandle != w.tree->of_selecteditem())
        return QStringLiteral("the selected tree item '%1' is not the current module's '%2'")
            .arg(w.label(w.tree->of_selecteditem()), w.label(s->itemhandle));
    return QString();
}

promptlog& prompts()
{
    static promptlog p;
    return p;
}

void installtestprompter()
{
    // Answers at once without showing a dialog, so no modal loop blocks the test. The answer is
    // read when the box is requested, so a test sets it before the action that prompts.
    messagebox::of_setprompter([](QWidget*, const messageboxrequest& r) {
        prompts().requests.push_back(r);
        return prompts().answer;
    });
}

bool clickitem(u_svc_tv* tree, int handle, Qt::MouseButton button)
{
    const QModelIndex idx = tree->of_index(handle);
    ZX_REQUIRE(idx.isValid(), "no such tree item");
    // Scrolling comes first because the rectangle is measured in the viewport's coordinates, to
    // which the click is also sent. An item under a collapsed parent has no valid rectangle and
    // fails the check below.
    tree->scrollTo(idx);
    const QRect r = tree->visualRect(idx);
    ZX_REQUIRE(r.isValid(), "tree item not visible");
    QTest::mouseClick(tree->viewport(), button, Qt::NoModifier, r.center());
    return true;
}

void doubleclick(QWidget* widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

void keyontree(u_svc_tv* tree, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    tree->setFocus();
    QTest::keyClick(tree, key, modifiers);
}

bool clicktab(u_sheets* sheets, int index, Qt::MouseButton button)
{
    QTabBar* bar = sheets->tabBar();
    ZX_REQUIRE(index >= 1 && index <= bar->count(), "no such tab");
    // The caller's tab 1 is the bar's tab 0, hence the subtraction.
    QTest::mouseClick(bar, button, Qt::NoModifier, bar->tabRect(index - 1).center());
    return true;
}

bool dragtab(u_sheets* sheets, int from, int to)
{
    QTabBar* bar = sheets->tabBar();
    ZX_REQUIRE(from >= 1 && from <= bar->count() && to >= 1 && to <= bar->count(), "no such tab");
    // Both centres are taken before the press, because tabs shift while one is dragged.
    const QPoint start = bar->tabRect(from - 1).center();
    const QPoint end = bar->tabRect(to - 1).center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, start);
    // Eight equal steps, the last exactly on the target: from x = 50 to x = 210 the pointer stops
    // at 70, 90 and so on up to 210. A single jump would not resemble a real drag.
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(bar, start + (end - start) * i / 8);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, end);
    // Lets events queued by the drag run before the caller looks at the new tab order.
    QCoreApplication::processEvents();
    return true;
}

bool clicktabclosebutton(u_sheets* sheets, int index)
{
    // The tab's other side may hold its modified mark.
    QWidget* button = sheets->of_tabbar()->closebutton(index - 1);
    ZX_REQUIRE(button, "tab has no close button");
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

bool clickbutton(u_dwtoolbar* toolbar, const QString& id)
{
    QToolButton* b = toolbar->of_getbutton(id);
    ZX_REQUIRE(b, "no such toolbar button");
    QPoint at = b->rect().center();
    // Half-way to the arrow's left edge, to stay off the arrow: if it begins at x = 28, the click
    // lands at 14.
    if (auto* dd = qobject_cast<dropdownbutton*>(b))
        at = QPoint(dd->of_arrowrect().left() / 2, b->height() / 2);
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

bool pressarrow(u_dwtoolbar* toolbar, const QString& id)
{
    // The cast of a null pointer is null, so the one check covers both an unknown button and a
    // button without an arrow.
    auto* dd = qobject_cast<dropdownbutton*>(toolbar->of_getbutton(id));
    ZX_REQUIRE(dd, "button has no drop-down arrow");
    QTest::mouseClick(dd, Qt::LeftButton, Qt::NoModifier, dd->of_arrowrect().center());
    return true;
}

QMenu* openmenu()
{
    return n_svc_menu::of_lastmenu();
}

QStringList menutexts(QMenu* menu)
{
    QStringList texts;
    if (menu) {
        // Separators are actions too and are listed, so positions in this list are the same as the
        // indexes choosemenuentry() takes.
        for (QAction* a : menu->actions())
            texts.push_back(a->text());
    }
    return texts;
}

bool choosemenuentry(QMenu* menu, int index)
{
    ZX_REQUIRE(menu, "no menu open");
    const QList<QAction*> actions = menu->actions();
    ZX_REQUIRE(index >= 0 && index < actions.size(), "no such menu entry");
    const QRect r = menu->actionGeometry(actions[index]);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, r.center());
    return true;
}

namespace {
QtMessageHandler previoushandler = nullptr;

// Drops only messages that equal a listed text in full and passes the others to the handler
// installed before it, so the dropped ones never reach the check that fails a test on warnings.
void filteringhandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const QStringList platformnoise{QStringLiteral("This plugin does not support raise()"),
                                           QStringLiteral("This plugin does not support grabbing the keyboard"),
                                           QStringLiteral("This plugin does not support grabbing the mouse"),
                                           QStringLiteral("This plugin does not support propagateSizeHints()")};
    if (platformnoise.contains(message))
        return;
    if (previoushandler)
        previoushandler(type, context, message);
}
} // namespace

void testinit()
{
    static bool installed = false;
    // A second installation would store this filter as its own predecessor, and each message would
    // then call it without end.
    if (!installed) {
        previoushandler = qInstallMessageHandler(filteringhandler);
        installed = true;
    }
    // Set again for each test, because QtTest forgets these patterns when a test function ends.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void shelltestcase::init()
{
    testinit();
    // The snapshot lets cleanup() tell classes registered by the test from those that were there
    // before.
    m_classnames = moduleregistry::of_classnames();
}

void shelltestcase::cleanup()
{
    // Everything is cleaned up before anything is compared, so one failure cannot spill into the
    // next test.
    const QString left = leftovers();
    // The state was read above because this call wipes the very things leftovers() reports.
    cleanupwindows();
    for (const QString& name : moduleregistry::of_classnames()) {
        if (!m_classnames.contains(name))
            moduleregistry::of_unregister(name);
    }
    // Stays last: a failing QCOMPARE returns from the function at once and would skip any cleaning
    // after it.
    QCOMPARE(left, QString());
}

void cleanupwindows()
{
    // Popups can be nested, as a submenu over its menu, so they are closed until none is active.
    // Override cursors are stacked as well and get the same treatment below.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWidget* grabber = QWidget::keyboardGrabber())
        grabber->releaseKeyboard();
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    for (QWidget* w : QApplication::topLevelWidgets())
        w->deleteLater();
    // Deferred deletions are sent explicitly because processEvents() alone does not carry them out
    // here. The second round takes those queued while the events in between ran.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The logs are cleared after the windows are gone, so entries written during their destruction
    // do not reach the next test.
    prompts().requests.clear();
    prompts().answer = QMessageBox::Ok;
    eventlog().clear();
}

QString leftovers()
{
    // Only looks and changes nothing. Several findings are joined, as in "popup open, override
    // cursor set", and an empty list gives the empty string that cleanup() expects.
    QStringList left;
    if (QWidget::mouseGrabber())
        left << QStringLiteral("mouse grabbed by ") +
                    QString::fromLatin1(QWidget::mouseGrabber()->metaObject()->className());
    if (QWidget::keyboardGrabber())
        left << QStringLiteral("keyboard grabbed");
    if (QApplication::activePopupWidget())
        left << QStringLiteral("popup open");
    if (QApplication::activeModalWidget())
        left << QStringLiteral("modal open");
    if (QGuiApplication::overrideCursor())
        left << QStringLiteral("override cursor set");
    return left.join(QStringLiteral(", "));
}

} // namespace zemexp::test
