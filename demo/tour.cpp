/*
 * Drives the demo's main window through a fixed series of user actions, checks the outcome of each
 * and saves pictures of it. run() chains the steps and stops at the first that fails. The steps
 * share one window, so open tabs, selection, history and the unsaved edit in Orders carry over
 * from one to the next, and their order matters. Input goes in as synthetic mouse and key events,
 * followed by of_settle() before anything is checked. Message boxes are answered by replaceable
 * prompters; one that no step expects is kept in m_unexpected and fails the next write() or
 * finish().
 */
#include "tour.h"

#include "capture.h"
#include "language.h"
#include "mainwindow.h"
#include "modules/u_home.h"
#include "modules/u_orders.h"
#include "modules/u_quarterlyreport.h"
#include "modules/u_settings.h"
#include "tablewatcher.h"

#include <zemexp/controller/exploreractions.h>
#include <zemexp/controller/n_explorer.h>
#include <zemexp/core/messagebox.h>
#include <zemexp/data/n_svc_ds.h>
#include <zemexp/framework/n_svc_menu.h>
#include <zemexp/framework/treeviewitem.h>
#include <zemexp/framework/u_svc_lv.h>
#include <zemexp/framework/u_svc_st.h>
#include <zemexp/modules/u_explorer_folders.h>
#include <zemexp/modules/u_explorer_invalid.h>
#include <zemexp/panes/u_border_explorer.h>
#include <zemexp/panes/u_dwtb_explorer.h>
#include <zemexp/panes/u_sheets_explorer.h>
#include <zemexp/panes/u_statusbar_explorer.h>
#include <zemexp/panes/u_tv_explorer.h>
#include <zemexp/shell/explorersession.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>
#include <cstdio>

namespace {

// What a press and release of the left button at `at` delivers to `target`.
void sendclick(QWidget* target, QPoint at)
{
    // An event carries both positions, the target's own and the screen's, and the two must name
    // the same point. For item views the target has to be the viewport, because that is where they
    // receive mouse input.
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    // The fifth argument is the state after the event: on a release the left button is the cause
    // but is no longer held, hence NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

void sendkey(QWidget* target, int key)
{
    // The event carries no text, only the key code. That is enough for Return and Escape; the
    // steps enter text through QLineEdit::insert() instead.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

// Where the style puts a tool button's drop-down arrow, in the button's coordinates: what a user
// aims at. Empty for a button without one.
QRect arrowrect(const QToolButton* button)
{
    // Fills the option by hand the way the button does for painting, because
    // QToolButton::initStyleOption() is protected. Icon, text, style and features all bear on the
    // geometry, so a field left out could shift the rectangle away from the arrow on screen.
    QStyleOptionToolButton opt;
    opt.initFrom(button);
    opt.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    opt.toolButtonStyle = button->toolButtonStyle();
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    opt.text = button->text();
    opt.arrowType = button->arrowType();
    if (button->autoRaise())
        opt.state |= QStyle::State_AutoRaise;
    if (button->menu())
        opt.features |= QStyleOptionToolButton::HasMenu;
    // Only MenuButtonPopup gives the arrow an area of its own; in the other modes there is nothing
    // separate to aim at, and openbackmenu() takes the empty rectangle as a failure.
    if (button->popupMode() != QToolButton::MenuButtonPopup)
        return {};
    opt.features |= QStyleOptionToolButton::MenuButtonPopup;
    return button->style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButtonMenu, button);
}

// Restores the prompter a step replaced, however the step ends.
class prompterscope {
public:
    // of_setprompter() returns the prompter it replaces, which is kept for the destructor. Scopes
    // may nest, as in toomany() inside run(), as long as they end in reverse order; being local
    // objects, they do.
    explicit prompterscope(zemexp::messagebox::prompter p)
        : m_previous(zemexp::messagebox::of_setprompter(std::move(p)))
    {
    }
    ~prompterscope() { zemexp::messagebox::of_setprompter(std::move(m_previous)); }
    // A copy would put the old prompter back a second time, possibly over a newer one.
    prompterscope(const prompterscope&) = delete;
    prompterscope& operator=(const prompterscope&) = delete;

private:
    zemexp::messagebox::prompter m_previous;
};

// Compared as a prefix, so the warning may go on after this sentence.
const QString toomanytext = QStringLiteral("There are too many open modules.");

} // namespace

demotour::demotour(mainwindow& window, QString directory) : m_window(window), m_directory(std::move(directory)) {}

// Returns a process exit code: 0 when every step passed, 1 otherwise. The strict prompter is in
// place until the function returns, except while a step puts its own over it.
int demotour::run()
{
    // mkpath() also succeeds when the directory is already there, so a tour can be repeated into
    // the same place and replace its pictures.
    if (!QDir().mkpath(m_directory)) {
        std::fprintf(stderr, "zemexp-demo: %s: cannot create the directory\n", qUtf8Printable(m_directory));
        return 1;
    }
    // Any message box the steps do not expect is answered at once and fails the tour.
    const prompterscope strict([this](QWidget*, const zemexp::messageboxrequest& r) {
        // Only the first unexpected box is kept: later ones may merely follow from it, and the
        // first tells more about the cause.
        if (m_unexpected.isEmpty())
            m_unexpected = r.title + QStringLiteral(": ") + r.text;
        // Cancel is chosen only where the box offers it; the answer has to be one the caller can
        // have expected.
        return r.buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
    });
    // The && chain fixes the order and skips the rest after a failure, since later steps build on
    // what earlier ones left: backmenu() needs exactly the history of the first four, and finish()
    // counts on the edit made by editmode(). The picture numbers do not follow this order
    // throughout: tablechanged(), number 14, runs before german(), number 13.
    const bool ok = start() && folder() && editmode() && placeholder() && backmenu() && toomany() && darkpalette() &&
                    righttoleft() && smallwindow() && gomenu() && restarted() && quickopen() && tablechanged() &&
                    german() && smallhome() && historypoint() && finish();
    return ok ? 0 : 1;
}

// The result is always false, so that a check can report and leave its step in one statement.
// m_step must already be set, as it is the first thing each step does.
bool demotour::fail(const QString& why)
{
    std::fprintf(stderr, "zemexp-demo: tour step %s: %s\n", qUtf8Printable(m_step), qUtf8Printable(why));
    return false;
}

// Every picture goes through here, which makes it the common checkpoint for message boxes nobody
// expected. Popups are separate top-level windows, so those that belong in the picture are passed
// along; a null window stands for the main window.
bool demotour::write(const QString& name, const QList<QWidget*>& popups, QWidget* window)
{
    if (!m_unexpected.isEmpty())
        return fail(QStringLiteral("unexpected message box \"%1\"").arg(m_unexpected));
    QString error;
    if (!of_savepng(of_grab(window ? window : &m_window, popups), QDir(m_directory).filePath(name), &error))
        return fail(error);
    std::printf("%s\n", qUtf8Printable(QDir(m_directory).filePath(name)));
    // Output to a pipe or file is buffered in blocks; the flush makes each path appear as soon as
    // its picture exists.
    std::fflush(stdout);
    return true;
}

// Searches the main window's tree and returns the first matching handle, or 0 when there is none.
// Callers test for 0 to learn that an item is absent.
int demotour::handle(const QString& label) const
{
    const zemexp::u_tv_explorer* tree = m_window.explorer()->of_getexplorertreeview();
    // Handles are taken as one unbroken run: with a first handle of 1 and a count of 12 the loop
    // visits 1 to 12.
    for (int h = tree->of_firsthandle(); h < tree->of_firsthandle() + tree->of_count(); ++h) {
        zemexp::treeviewitem item;
        tree->getitem(h, item);
        // A module with unsaved changes has the marker appended to its label. Asking for "Orders"
        // therefore finds it in both states, while a longer label matches only if the marker
        // follows the asked text directly.
        if (item.Label == label || item.Label.startsWith(label + zemexp::n_explorer::marker))
            return h;
    }
    return 0;
}

// Returned as the tree shows it, marker included, so checks on an edited module have to append the
// marker themselves. Empty when no item is selected.
QString demotour::selectedlabel() const
{
    const zemexp::u_tv_explorer* tree = m_window.explorer()->of_getexplorertreeview();
    zemexp::treeviewitem item;
    return tree->getitem(tree->of_selecteditem(), item) == 1 ? item.Label : QString();
}

// The steps pass the result through qobject_cast, which turns a null pointer or a module of
// another class into null alike.
zemexp::u_explorer* demotour::current() const
{
    return m_window.explorer()->of_getcurrentmodule();
}

// True means only that the item was found and clicked. Whether the right module came to the front
// is for the calling step to check.
bool demotour::click(const QString& label)
{
    zemexp::u_tv_explorer* tree = m_window.explorer()->of_getexplorertreeview();
    // An unknown label gives handle 0, which is expected to yield an invalid index and so ends in
    // the error below.
    const QModelIndex index = tree->of_index(handle(label));
    if (!index.isValid())
        return fail(QStringLiteral("the tree has no item \"%1\"").arg(label));
    // Must come before visualRect(): the rectangle is relative to the viewport, and that of an
    // item scrolled out of view lies outside it, where a click would hit nothing.
    tree->scrollTo(index);
    sendclick(tree->viewport(), tree->visualRect(index).center());
    of_settle();
    return true;
}

bool demotour::start()
{
    m_step = QStringLiteral("01-start");
    // The pictures show one size, whatever the screen the tour runs on.
    m_window.resize(1200, 800);
    m_window.show();
    // Longer than the settling after a click, as the first show also has to create, lay out and
    // paint the whole window.
    of_settle(300);
    // The window is expected to open Home by itself; nothing has been clicked yet. This also makes
    // Home the oldest entry in the history that backmenu() checks.
    if (!qobject_cast<u_home*>(current()) || selectedlabel() != QStringLiteral("Home"))
        return fail(QStringLiteral("the home module is not the current module"));
    return write(QStringLiteral("01-start.png"));
}

bool demotour::folder()
{
    m_step = QStringLiteral("02-folder");
    if (!click(QStringLiteral("Sales")))
        return false;
    auto* folders = qobject_cast<zemexp::u_explorer_folders*>(current());
    if (!folders)
        return fail(QStringLiteral("Sales did not open the folder module"));
    // The count comes from the shipped module table. A child added to or removed from Sales there
    // has to be followed here.
    if (folders->lv_1->totalitems() != 3)
        return fail(QStringLiteral("the folder lists %1 items, not Sales' 3 children").arg(folders->lv_1->totalitems()));
    return write(QStringLiteral("02-folder.png"));
}

// Makes the one unsaved edit of the tour and leaves it in place on purpose. backmenu() and
// tablechanged() look for its marker, restarted() for its text, and finish() for the question it
// causes on closing.
bool demotour::editmode()
{
    m_step = QStringLiteral("03-edit-mode");
    if (!click(QStringLiteral("Orders")))
        return false;
    auto* orders = qobject_cast<u_orders*>(current());
    if (!orders)
        return fail(QStringLiteral("Orders did not open the orders module"));

    // Change a status the way a user does: open the cell's editor, type, press Enter.
    QTableWidget* table = orders->of_table();
    // Row and column count from 0, so this is the fifth column of the third row. restarted() reads
    // the same cell, and the two must stay in step.
    QTableWidgetItem* cell = table->item(2, 4);
    table->setCurrentItem(cell);
    table->editItem(cell);
    of_settle();
    // The view creates its editor as a child of the viewport and offers no access to it, so it is
    // searched for. Hidden line edits are passed over, as they cannot be the one just opened.
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : table->viewport()->findChildren<QLineEdit*>()) {
        if (e->isVisible())
            editor = e;
    }
    if (!editor)
        return fail(QStringLiteral("the orders table opened no editor"));
    // With the old text selected, insert() replaces it instead of adding to it.
    editor->selectAll();
    editor->insert(QStringLiteral("Shipped"));
    sendkey(editor, Qt::Key_Return);
    // The delegate does not have to commit within the key event itself, so the event loop runs
    // before the cell is read.
    of_settle();

    // Two things are checked here: the text reached the cell, and the module noticed the change.
    // The tree's marker below is a third, since it shows that the explorer was told as well.
    if (cell->text() != QStringLiteral("Shipped") || !orders->of_isdirty())
        return fail(QStringLiteral("the edit did not reach the orders table"));
    if (selectedlabel() != QStringLiteral("Orders") + zemexp::n_explorer::marker)
        return fail(QStringLiteral("the tree shows \"%1\", not the edit marker").arg(selectedlabel()));
    return write(QStringLiteral("03-edit-mode.png"));
}

bool demotour::placeholder()
{
    m_step = QStringLiteral("04-placeholder");
    if (!click(QStringLiteral("Inventory")))
        return false;
    auto* missing = qobject_cast<zemexp::u_explorer_invalid*>(current());
    if (!missing)
        return fail(QStringLiteral("Inventory did not open the placeholder"));
    // The placeholder has to name the class the table asked for, which is how a user learns what
    // is missing.
    if (missing->st_classname->text() != QStringLiteral("u_inventory_not_installed"))
        return fail(QStringLiteral("the placeholder names \"%1\"").arg(missing->st_classname->text()));
    return write(QStringLiteral("04-placeholder.png"));
}

// Shared by the steps that picture the Back menu. On null the failure has already been reported,
// so callers just return false; otherwise the menu is open and the caller has to close it.
QMenu* demotour::openbackmenu()
{
    zemexp::u_dwtoolbar* toolbar = m_window.explorer()->of_getexplorertoolbar();
    QToolButton* back = toolbar->of_getbutton(zemexp::n_explorer::back_button);
    // The button is checked only below, so a missing one yields an empty rectangle here instead of
    // a null access in arrowrect().
    const QRect arrow = back ? arrowrect(back) : QRect();
    if (!back || !back->isEnabled() || arrow.isEmpty()) {
        fail(QStringLiteral("the Back button is missing, disabled or without its arrow"));
        return nullptr;
    }
    // Only the press: its release belongs to the menu it opens.
    const QPoint at = arrow.center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(back->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(back, &press);
    // The menu is opened in response to the press; letting the event loop run gives it time to
    // appear before it is asked for.
    of_settle();
    QMenu* menu = zemexp::n_svc_menu::of_lastmenu();
    if (!menu)
        fail(QStringLiteral("the Back arrow opened no menu"));
    return menu;
}

// Checks the history as a list, nearest place first. So far the tour went Home, Sales, Orders,
// Inventory; Inventory is current and not listed, which leaves Orders, Sales and Home in that
// order.
bool demotour::backmenu()
{
    m_step = QStringLiteral("05-back-menu");
    QMenu* menu = openbackmenu();
    if (!menu)
        return false;
    QStringList entries;
    for (const QAction* a : menu->actions())
        entries << a->text();
    // Orders carries its marker here too, because the edit of the third step is still unsaved.
    const QStringList expected{QStringLiteral("Orders") + zemexp::n_explorer::marker, QStringLiteral("Sales"),
                               QStringLiteral("Home")};
    if (entries != expected)
        return fail(QStringLiteral("the Back menu lists \"%1\"").arg(entries.join(QStringLiteral("\", \""))));
    // The result is kept rather than returned at once: an open popup would swallow the next step's
    // clicks, so the menu is closed even when the picture failed.
    const bool written = write(QStringLiteral("05-back-menu.png"), {menu});
    menu->close();
    of_settle();
    if (QApplication::activePopupWidget())
        return fail(QStringLiteral("the Back menu did not close"));
    return written;
}

bool demotour::gomenu()
{
    m_step = QStringLiteral("10-go-menu");
    QMenu* go = m_window.of_getmenu(zemexp::exploreractions::menu::go);
    QMenuBar* bar = m_window.menuBar();
    if (!go || !bar)
        return fail(QStringLiteral("the window has no Go menu"));
    // A menu bar has no child widget for each title, so the click goes to the bar itself, at the
    // place it gives to the menu's action.
    sendclick(bar, bar->actionGeometry(go->menuAction()).center());
    of_settle();
    // Compared with this very menu, since some other popup being open would not show that the
    // click worked.
    if (QApplication::activePopupWidget() != go)
        return fail(QStringLiteral("a click on Go opened no menu"));
    QStringList entries;
    for (const QAction* a : go->actions())
        entries << a->text();
    // The ampersands are part of the action texts and mark the access keys. Only two entries are
    // required, so others may be added to the menu freely.
    if (!entries.contains(QStringLiteral("&Back")) || !entries.contains(QStringLiteral("&Up One Level")))
        return fail(QStringLiteral("the Go menu lists \"%1\"").arg(entries.join(QStringLiteral("\", \""))));
    const bool written = write(QStringLiteral("10-go-menu.png"), {go});
    go->close();
    of_settle();
    if (QApplication::activePopupWidget())
        return fail(QStringLiteral("the Go menu did not close"));
    return written;
}

// Opens the remaining modules, lowers the tab limit to the number now open and then asks for one
// more. The outcome must be a single warning and a selection that stays where it was.
bool demotour::toomany()
{
    m_step = QStringLiteral("06-too-many");
    // Every module of the table open; the settings module serves two nodes in one tab.
    const zemexp::u_explorer* settings = nullptr;
    // The order counts twice: Settings has to come before Preferences, which is compared with it,
    // and Quarterly report comes last because the final check expects it to be still selected.
    for (const char* name :
         {"New customer", "System status", "Settings", "Preferences", "Administration", "Quarterly report"}) {
        const QString label = QString::fromUtf8(name);
        if (!click(label))
            return false;
        if (selectedlabel() != label)
            return fail(QStringLiteral("%1 could not be selected").arg(label));
        if (label == QStringLiteral("Settings"))
            settings = current();
        if (label == QStringLiteral("Preferences")) {
            // The same pointer shows that no second object was made, and of_openedfrom() that the
            // shared one was activated again from the new node.
            auto* shared = qobject_cast<u_settings*>(current());
            if (!shared || shared != settings || shared->of_openedfrom() != label)
                return fail(QStringLiteral("Preferences did not bring the one settings module forward"));
        }
    }
    // The strip's limit (20) brought down to what this small table can fill.
    zemexp::u_sheets_explorer* sheets = m_window.explorer()->of_getexplorersheets();
    // Kept so that the later steps get the normal limit back. With, say, 9 tabs open the limit
    // becomes 9, and the strip counts as full without any further modules.
    const int limit = sheets->maxtabs();
    sheets->setmaxtabs(sheets->of_gettabcount());

    int warnings = 0;
    bool written = false;
    {
        // The lambda refers to local variables, so the block ends its life before they are judged
        // and brings back the strict prompter of run().
        const prompterscope grabbing([&](QWidget* parent, const zemexp::messageboxrequest& r) {
            // Another message is recorded just as the strict prompter would do it, so this step
            // does not hide it.
            if (!r.text.startsWith(toomanytext)) {
                m_unexpected = r.title + QStringLiteral(": ") + r.text;
                return QMessageBox::Ok;
            }
            ++warnings;
            // A real box, shown without a modal loop, pictured and closed again.
            QMessageBox box(r.icon, r.title, r.text, r.buttons, parent);
            // exec() would wait for a user; a box that is merely shown lets the code run on to the
            // picture while the explorer still waits for its answer.
            box.setWindowModality(Qt::NonModal);
            box.show();
            of_settle();
            // Subtracting the box's own centre turns the window's centre into a top-left corner: a
            // centre of 600,400 and a box of about 300 by 100 give 450,350. The box is settled
            // first because its size is final only after layout.
            box.move(m_window.mapToGlobal(m_window.rect().center()) - box.rect().center());
            of_settle();
            written = write(QStringLiteral("06-too-many.png"), {&box});
            box.close();
            return QMessageBox::Ok;
        });
        if (!click(QStringLiteral("Home")))
            return false;
    }
    sheets->setmaxtabs(limit);
    of_settle();
    // Exactly one is wanted: none would mean that the limit had no effect, two that the user is
    // told the same thing twice.
    if (warnings != 1)
        return fail(QStringLiteral("%1 too-many-modules warnings instead of one").arg(warnings));
    // The refused click must leave both sides alone, the module in front and the selected tree
    // item.
    if (!qobject_cast<u_quarterlyreport*>(current()) || selectedlabel() != QStringLiteral("Quarterly report"))
        return fail(QStringLiteral("the selection moved although the strip was full"));
    return written;
}

bool demotour::darkpalette()
{
    m_step = QStringLiteral("07-dark-palette");
    QPalette dark;
    const QColor window(45, 45, 48);
    const QColor text(230, 230, 230);
    // Every group, the disabled one too: a disabled button (a tab strip's scroll arrow at its end)
    // would otherwise keep the light palette's face.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(g, QPalette::Window, window);
        dark.setColor(g, QPalette::WindowText, text);
        dark.setColor(g, QPalette::Base, QColor(30, 30, 32));
        dark.setColor(g, QPalette::AlternateBase, QColor(38, 38, 41));
        dark.setColor(g, QPalette::Text, text);
        dark.setColor(g, QPalette::Button, window);
        dark.setColor(g, QPalette::ButtonText, text);
        dark.setColor(g, QPalette::Light, QColor(70, 70, 74));
        dark.setColor(g, QPalette::Midlight, QColor(60, 60, 64));
        dark.setColor(g, QPalette::Mid, QColor(38, 38, 40));
        dark.setColor(g, QPalette::Dark, QColor(25, 25, 27));
        dark.setColor(g, QPalette::Highlight, QColor(42, 130, 218));
        dark.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    // Has to follow the loop, which gave the disabled group the normal text colour as well; this
    // greys it again so that disabled controls can be told apart.
    for (const QPalette::ColorRole r : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(QPalette::Disabled, r, QColor(127, 127, 127));
    // The palette belongs to the whole application, not to this window, so it is saved and put
    // back before the next step takes its picture.
    const QPalette light = QApplication::palette();
    QApplication::setPalette(dark);
    if (!click(QStringLiteral("Inventory")))
        return false;
    // The palette change makes widgets repaint, and the picture must not catch a part of them in
    // the old colours.
    of_settle();
    const bool written = write(QStringLiteral("07-dark-palette.png"));
    // Done before the result of write() is returned, so a failed picture does not skip it.
    QApplication::setPalette(light);
    of_settle();
    return written;
}

// Repeats the Back menu with the layout mirrored and checks its position by number, as a picture
// alone would not fail the tour.
bool demotour::righttoleft()
{
    m_step = QStringLiteral("08-right-to-left");
    // The whole window on the screen, so the menu can open where it belongs.
    const QRect oldgeometry = m_window.geometry();
    const QRect screen = m_window.screen()->availableGeometry();
    m_window.setGeometry(screen);
    // Applies to the whole application. The settling below lets the toolbar move its buttons to
    // the mirrored places before the arrow's position is asked for.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    of_settle();
    QMenu* menu = openbackmenu();
    if (!menu)
        return false;
    const QWidget* back = m_window.explorer()->of_getexplorertoolbar()->of_getbutton(zemexp::n_explorer::back_button);
    // Opened towards the reading direction (its right edge under the button's), inside the screen.
    const int wanted = qMin(back->mapToGlobal(QPoint(back->width(), 0)).x(), screen.right() + 1);
    if (menu->geometry().right() + 1 != wanted || !screen.contains(menu->geometry()))
        return fail(QStringLiteral("the Back menu lies at %1,%2 %3x%4, not under the button")
                        .arg(menu->x())
                        .arg(menu->y())
                        .arg(menu->width())
                        .arg(menu->height()));
    const bool written = write(QStringLiteral("08-right-to-left.png"), {menu});
    menu->close();
    // Direction before geometry, and both before settling, so that the next step starts from the
    // layout and size it had before.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    m_window.setGeometry(oldgeometry);
    of_settle();
    return written;
}

bool demotour::smallwindow()
{
    m_step = QStringLiteral("09-800x600");
    // Taken from the window rather than assumed, so the step also works if start() comes to use
    // another size.
    const QSize old = m_window.size();
    m_window.resize(800, 600);
    // Inventory is open since the fourth step; the click brings it to the front at the small size
    // and scrolls the tree to it if need be.
    if (!click(QStringLiteral("Inventory")))
        return false;
    of_settle();
    const bool written = write(QStringLiteral("09-800x600.png"));
    m_window.resize(old);
    of_settle();
    return written;
}

bool demotour::smallhome()
{
    m_step = QStringLiteral("15-home-800x600");
    const QSize old = m_window.size();
    m_window.resize(800, 600);
    if (!click(QStringLiteral("Home")))
        return false;
    of_settle();
    auto* home = qobject_cast<u_home*>(current());
    // The scroll area is found by type, so the page is expected to have the one meant here come
    // first among its children.
    auto* scroll = home ? home->findChild<QScrollArea*>() : nullptr;
    if (!scroll || !scroll->widget())
        return fail(QStringLiteral("the home page has no scrolling area"));
    // What does not fit is reached by the scroll bar, never cut off.
    const bool fits = scroll->widget()->height() <= scroll->viewport()->height();
    // Content 700 high in a viewport of 500 needs a visible bar; content 450 high passes without
    // one.
    if (!fits && !scroll->verticalScrollBar()->isVisible())
        return fail(QStringLiteral("the home page is cut off without a scroll bar"));
    // Width gets no such allowance: a page that needs sideways scrolling fails even if a scroll
    // bar is there.
    if (scroll->widget()->width() > scroll->viewport()->width())
        return fail(QStringLiteral("the home page is wider than the window"));
    const bool written = write(QStringLiteral("15-home-800x600.png"));
    m_window.resize(old);
    of_settle();
    return written;
}

bool demotour::historypoint()
{
    m_step = QStringLiteral("16-back-menu-point");
    // An order opened in Orders is a place of its own in the history: the user goes elsewhere and
    // finds it in the Back menu.
    if (!click(QStringLiteral("Orders")))
        return false;
    auto* orders = qobject_cast<u_orders*>(current());
    if (!orders)
        return fail(QStringLiteral("Orders did not come to the front"));
    // The item's rectangle is in viewport coordinates, so the events below go to the viewport and
    // not to the table itself.
    QTableWidget* table = orders->of_table();
    const QRect cell = table->visualItemRect(table->item(1, 0));
    const QPoint at = cell.center();
    // A double-click as the window system delivers it: a click, then the second press as a
    // double-click and its release.
    sendclick(table->viewport(), at);
    const QPointF global(table->viewport()->mapToGlobal(at));
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table->viewport(), &twice);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table->viewport(), &release);
    of_settle();
    // Read from the table rather than written out here, so the step does not depend on which
    // orders the demo lists.
    const QString number = table->item(1, 0)->text();
    if (orders->of_openedorder() != number)
        return fail(QStringLiteral("a double-click on order %1 did not open it").arg(number));
    if (!click(QStringLiteral("System status")))
        return false;
    QMenu* menu = openbackmenu();
    if (!menu)
        return false;
    const QString first = menu->actions().isEmpty() ? QString() : menu->actions().constFirst()->text();
    // The entry must have the separator and end in the number: for order 1042, "Orders › 1042"
    // passes and a plain "Orders" does not, as that would lead back to the module only.
    if (!first.contains(QStringLiteral(" \u203a ")) || !first.endsWith(number))
        return fail(QStringLiteral("the Back menu starts with \"%1\", not the order").arg(first));
    const bool written = write(QStringLiteral("16-back-menu-point.png"), {menu});
    menu->close();
    of_settle();
    return written;
}

// Saves the session, opens a second window from it and compares the two. Tabs, front module and
// the unsaved edit all have to come across.
bool demotour::restarted()
{
    m_step = QStringLiteral("11-restarted");
    if (!click(QStringLiteral("Orders")))
        return false;
    // The session written as the demo writes it, then read by a new window: the restart a user sees.
    QTemporaryDir dir;
    // The directory is deleted with dir. It is declared before the second window and so outlives
    // it.
    const QString path = dir.filePath(QStringLiteral("session.json"));
    if (zemexp::explorersession(m_window.explorer(), path).of_save() != 1)
        return fail(QStringLiteral("the session could not be written"));
    const zemexp::n_svc_ds* table = m_window.explorer()->of_getmoduletable();
    if (!table)
        return fail(QStringLiteral("the window has no module table"));
    mainwindow again(*table);
    again.setGeometry(m_window.geometry());
    // Given before show(), so that the window already has its modules when it is first seen.
    again.of_usesession(path, true);
    again.show();
    of_settle(300);
    // Texts in order, so the comparison covers which modules are open, their sequence and any
    // marker in the tab.
    const auto tabs = [](const mainwindow& w) {
        QStringList texts;
        const zemexp::u_sheets_explorer* sheets = w.explorer()->of_getexplorersheets();
        for (int i = 0; i < sheets->count(); ++i)
            texts << sheets->tabText(i);
        return texts;
    };
    if (tabs(again) != tabs(m_window))
        return fail(QStringLiteral("the new window shows the tabs %1, not %2")
                        .arg(tabs(again).join(QStringLiteral(", ")), tabs(m_window).join(QStringLiteral(", "))));
    // The windows hold different objects, so it is the classes that are compared, through their
    // meta-objects.
    const zemexp::u_explorer* front = again.explorer()->of_getcurrentmodule();
    if (!front || front->metaObject() != current()->metaObject())
        return fail(QStringLiteral("the new window has another module in front"));
    const u_orders* orders = nullptr;
    // Slots count from 1. All are searched because the Orders module need not be the one in front
    // for its edit to matter.
    for (int n = 1; n <= again.explorer()->of_getslotcount(); ++n) {
        if (const auto* o = qobject_cast<const u_orders*>(again.explorer()->of_getslot(n)->object.data()))
            orders = o;
    }
    // Both are needed: the text alone could have come back as if saved, and the flag alone says
    // nothing about what was changed.
    if (!orders || !orders->of_isdirty() || orders->of_table()->item(2, 4)->text() != QStringLiteral("Shipped"))
        return fail(QStringLiteral("the new window lost the edit in Orders"));
    const bool written = write(QStringLiteral("11-restarted.png"), {}, &again);
    // Forced, so that closing does not ask about the restored edit; the question would go to the
    // strict prompter and fail the tour.
    again.explorer()->of_forceclose(); // its edit is still in the first window
    again.close();
    of_settle();
    return written;
}

bool demotour::quickopen()
{
    m_step = QStringLiteral("12-quick-open");
    // What Ctrl+K runs; then the query typed one key at a time.
    QAction* action = m_window.explorer()->of_getaction(zemexp::exploreractions::quickopen);
    if (!action)
        return fail(QStringLiteral("the explorer has no quick-open action"));
    action->trigger();
    // The parts are found by object name, and the palette as the parent of its line edit. Renaming
    // or regrouping them in the palette breaks this step, though not the feature.
    auto* edit = m_window.findChild<QLineEdit*>(QStringLiteral("quickopenedit"));
    QWidget* palette = edit ? edit->parentWidget() : nullptr;
    auto* list = palette ? palette->findChild<QListView*>(QStringLiteral("quickopenlist")) : nullptr;
    if (!list || !list->model() || !palette->isVisible())
        return fail(QStringLiteral("the quick-open palette did not open"));
    for (const QChar c : QStringLiteral("set"))
        edit->insert(QString(c));
    of_settle();
    // The row count is checked first, so an empty list is reported as a failure and never read
    // from.
    if (list->model()->rowCount() == 0 || list->model()->index(0, 0).data().toString() != QStringLiteral("Settings"))
        return fail(QStringLiteral("typing \"set\" did not list Settings first"));
    const bool written = write(QStringLiteral("12-quick-open.png"));
    // Escape goes to the line edit, which is where the keyboard focus of a user typing a query
    // would be.
    sendkey(edit, Qt::Key_Escape);
    of_settle();
    if (palette->isVisible())
        return fail(QStringLiteral("Esc did not close the palette"));
    return written;
}

bool demotour::german()
{
    m_step = QStringLiteral("13-german");
    // A second window, built after the German translations were installed, on the same table.
    const zemexp::n_svc_ds* table = m_window.explorer()->of_getmoduletable();
    if (!table)
        return fail(QStringLiteral("the window has no module table"));
    // A default QLocale is a copy of the one in force now, so it has to be taken before the German
    // one is installed.
    const QLocale before;
    of_installdemotranslations(QLocale(QLocale::German, QLocale::Germany));
    bool written = false;
    {
        // The inner block destroys this window before the translations are switched back, so it
        // never lives through a change of language.
        mainwindow german(*table);
        german.resize(1200, 800);
        german.show();
        of_settle(300);
        // The demo's own table in German too: the tree, the tab and the title name the orders so.
        const QString orders = QStringLiteral("Aufträge");
        zemexp::u_tv_explorer* tree = german.explorer()->of_getexplorertreeview();
        // The same walk as in handle(), repeated here because that one looks only in the main
        // window's tree.
        for (int h = tree->of_firsthandle(); h < tree->of_firsthandle() + tree->of_count(); ++h) {
            zemexp::treeviewitem item;
            if (tree->getitem(h, item) == 1 && item.Label == orders)
                sendclick(tree->viewport(), tree->visualRect(tree->of_index(h)).center());
        }
        of_settle();
        auto* front = qobject_cast<u_orders*>(german.explorer()->of_getcurrentmodule());
        const zemexp::u_sheets_explorer* sheets = german.explorer()->of_getexplorersheets();
        const QString status = front ? front->ke_getstatustext() : QString();
        // Amounts with the German separators.
        const QString amount = front ? front->of_table()->item(0, 3)->text() : QString();
        // A chain instead of early returns: whichever check fails, written stays false and control
        // still reaches the code that closes the window and restores the language.
        if (!front || sheets->tabText(sheets->currentIndex()) != orders)
            fail(QStringLiteral("the German window shows no tab \"%1\"").arg(orders));
        else if (!status.contains(orders))
            fail(QStringLiteral("the German window's status bar says \"%1\"").arg(status));
        else if (amount != QStringLiteral("1.240,00"))
            fail(QStringLiteral("the German window writes an amount \"%1\"").arg(amount));
        else
            written = write(QStringLiteral("13-german.png"), {}, &german);
        german.explorer()->of_forceclose();
        german.close();
        of_settle();
    }
    // Removed first and then installed anew, in this order, so that the German texts do not stay
    // behind the ones put back.
    of_removedemotranslations(before);
    of_installdemotranslations(before); // the language the tour started in
    return written;
}

namespace {
// True only if every byte was accepted. Truncating leaves no tail of a longer earlier version, and
// the file is closed on return, before the watcher's delay can run out.
bool writefile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Lets the event loop run until `done` holds, at most a few seconds.
bool waitfor(const std::function<bool()>& done)
{
    // The condition is tested before any waiting, then about every 50 ms for up to 5 seconds. The
    // last test after the loop catches a change that arrived in the final slice. Settling rather
    // than sleeping matters, since the watcher's signals and timer need the event loop.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        of_settle(50);
    return done();
}
} // namespace

// Edits a watched table file three times: a valid change, a broken one and the return to the
// shipped text. The last is part of the job, as later steps use the main window's table and its
// labels again.
bool demotour::tablechanged()
{
    m_step = QStringLiteral("14-table-changed");
    // Orders still holds the edit of step 03; it is in front and marked when the table changes.
    if (!click(QStringLiteral("Orders")))
        return false;
    QFile original(QStringLiteral(ZEMEXP_DEMO_MODULES));
    if (!original.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(original.fileName()));
    const QByteArray shipped = original.readAll();
    // A copy the tour may edit, watched the way the demo watches its --modules file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("modules.json"));
    if (!writefile(path, shipped))
        return fail(QStringLiteral("cannot write %1").arg(path));
    // Declared after dir and so destroyed first; the removal of the directory is then no longer
    // watched.
    tablewatcher watcher(m_window.explorer(), path,
                         [path](zemexp::n_svc_ds& table, QString* why) { return table.of_importjsonfile(path, why); });
    // Counted before the change, to show afterwards that the refresh neither closed nor opened a
    // module.
    const int tabs = m_window.explorer()->of_getexplorersheets()->of_gettabcount();

    // An administrator adds a module under Sales and renames the quarterly report.
    QJsonArray rows = QJsonDocument::fromJson(shipped).array();
    for (QJsonValueRef row : rows) {
        // toObject() returns a copy, so the changed object has to be assigned back to the row to
        // reach the array.
        QJsonObject o = row.toObject();
        if (o.value(QStringLiteral("displaytext")).toString() == QStringLiteral("Quarterly report")) {
            o.insert(QStringLiteral("displaytext"), QStringLiteral("Quarterly and yearly reports"));
            row = o;
        }
    }
    // The class is not registered. That does not matter here, because the step only looks for the
    // label in the tree and never opens the module.
    rows.append(QJsonObject{{QStringLiteral("parentnode"), 2},
                            {QStringLiteral("node"), 29},
                            {QStringLiteral("displaytext"), QStringLiteral("Deliveries")},
                            {QStringLiteral("classname"), QStringLiteral("u_deliveries_not_installed")},
                            {QStringLiteral("sortorder"), 40},
                            {QStringLiteral("pictureindex"), QStringLiteral("DOCUMENT")},
                            {QStringLiteral("selectedpictureindex"), QStringLiteral("DOCUMENT")},
                            {QStringLiteral("expanded"), 0}});
    if (!writefile(path, QJsonDocument(rows).toJson()))
        return fail(QStringLiteral("cannot write %1").arg(path));
    // The reload comes through the file watcher and its settling timer, so it cannot be expected
    // right after the write.
    if (!waitfor([this] { return handle(QStringLiteral("Deliveries")) > 0; }))
        return fail(QStringLiteral("the edited table did not reach the tree"));
    if (!qobject_cast<u_orders*>(current()) || selectedlabel() != QStringLiteral("Orders") + zemexp::n_explorer::marker)
        return fail(QStringLiteral("Orders is not in front with its edit marker after the refresh"));
    // Finding the new label shows that an existing row was updated too, not just that a row was
    // added.
    if (m_window.explorer()->of_getexplorersheets()->of_gettabcount() != tabs ||
        handle(QStringLiteral("Quarterly and yearly reports")) == 0)
        return fail(QStringLiteral("the refresh did not keep the open modules or missed the new label"));
    if (!write(QStringLiteral("14-table-changed.png")))
        return false;

    // A broken save leaves the running table as it is and says why in the status bar.
    bool failed = false;
    // Connected only now, so that the flag can be set by nothing but the broken file written next.
    QObject::connect(&watcher, &tablewatcher::failed, [&] { failed = true; });
    // The text ends inside an object and cannot be parsed, as if a save had been cut short.
    if (!writefile(path, QByteArrayLiteral("[ {\"node\": ")) || !waitfor([&] { return failed; }))
        return fail(QStringLiteral("a broken table file was not reported"));
    const QString status = m_window.explorer()->of_getexplorerstatusbar()->of_gettext(1);
    // Deliveries has to be there still: the tree keeps the last table that loaded, not the shipped
    // one.
    if (!status.contains(watcher.of_lasterror()) || handle(QStringLiteral("Deliveries")) == 0)
        return fail(QStringLiteral("a broken file changed the tree or said nothing (\"%1\")").arg(status));
    // Back to the shipped table for the steps that follow.
    if (!writefile(path, shipped) || !waitfor([this] { return handle(QStringLiteral("Deliveries")) == 0; }))
        return fail(QStringLiteral("the shipped table did not come back"));
    return true;
}

bool demotour::finish()
{
    m_step = QStringLiteral("finish");
    // Closing asks Orders about its edit: they are thrown away.
    int asked = 0;
    // Stands in for the strict prompter while the window closes, so the expected question is
    // counted here and does not land in m_unexpected.
    const prompterscope discard([&](QWidget*, const zemexp::messageboxrequest& r) {
        ++asked;
        return r.buttons.testFlag(QMessageBox::Discard) ? QMessageBox::Discard : QMessageBox::Ok;
    });
    m_window.close();
    of_settle();
    // A window that vetoes its close event stays visible, which is what a wrong answer to the
    // question would lead to.
    if (m_window.isVisible())
        return fail(QStringLiteral("the window refused to close"));
    // Orders is the only module with an edit. None would mean that the edit was lost without a
    // word, more that a question is repeated or another module thinks it was changed.
    if (asked != 1)
        return fail(QStringLiteral("closing asked %1 questions instead of one (Orders)").arg(asked));
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return fail(QStringLiteral("a modal window or popup is still open"));
    // This step takes no picture, so nothing else would report a box that came up after the last
    // write().
    if (!m_unexpected.isEmpty())
        return fail(QStringLiteral("unexpected message box \"%1\"").arg(m_unexpected));
    return true;
}
